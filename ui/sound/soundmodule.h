// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <memory>
#include <string>

// The interface between TimeUpSound and the sound module (ulmetra-sound.so). The module holds
// everything that plays sound (Qt Multimedia, libsndfile and through them the sound server's
// client library) and is loaded at the first time-up that needs it, so a program that never
// plays a sound never maps any of it.
namespace ulmetra::ui::sound {

// One sound started by the module. It plays on by itself; destroying it stops the sound if it is
// still playing and closes the output device.
class Playback
{
public:
    virtual ~Playback() = default;
};

struct PlaybackStart
{
    std::unique_ptr<Playback> playback;  // null when the sound could not be started
    std::string error;                   // why not, in UTF-8; may be empty when nobody knows
};

class SoundModule
{
public:
    // Decodes the sound file at path (relative to the current directory when relative), opens
    // the default output device and starts playing; returns at once.
    virtual PlaybackStart start(const std::string &path) = 0;

protected:
    // The module owns its one instance for as long as it stays loaded, which is until exit.
    ~SoundModule() = default;
};

// The module's only exported symbol. ui/sound/CMakeLists.txt names it after the program's
// version, so a module from another build fails to resolve instead of being called with the
// wrong layout.
inline constexpr char SoundModuleEntryName[] = ULMETRA_SOUND_MODULE_ENTRY_NAME;
using SoundModuleEntry = SoundModule *(*)();

}  // namespace ulmetra::ui::sound
