// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <functional>
#include <memory>
#include <string>

// The interface between TimeUpSound and the sound module (ulmetra-sound.so). The module holds
// everything that plays sound (Qt Multimedia, libsndfile and through them the sound server's
// client library) and is loaded at the first time-up that needs it, so a program that never
// plays a sound never maps any of it.
namespace ulmetra::sound {

// One sound started by the module. It is decoded and then plays on by itself; destroying it ends
// the decoding if it is still under way (the killed decoder ends in the background, without a
// wait; only at exit does the module wait a bounded time for it), stops the sound if it is still
// playing and closes the output device.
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

// Called from the event loop when a sound that start() accepted cannot be played after all, with
// why not in UTF-8 (may be empty when nobody knows): once, for any failure before the sound begins
// to play and for an exception thrown inside the module at any time. A sound that the output
// device stops once it plays (the sound server went away) just ends, without a call. By then the
// playback has let go of its decoder.
using LateFailure = std::function<void(const std::string &error)>;

class SoundModule
{
public:
    // Checks at once that the sound file at path (relative to the current directory when
    // relative) can be opened, then returns. The file is decoded by the decoder program at the
    // absolute path decoderPath, within a bound in time, while the event loop runs on; then the
    // default output device is opened and the sound starts. What fails after start() has
    // returned is reported through failed, as LateFailure says.
    virtual PlaybackStart start(const std::string &path, const std::string &decoderPath,
                                LateFailure failed)
        = 0;

protected:
    // The module owns its one instance for as long as it stays loaded, which is until exit.
    ~SoundModule() = default;
};

// The module's only exported symbol. sound/CMakeLists.txt names it after the program's
// version, so a module from another build fails to resolve instead of being called with the
// wrong layout.
inline constexpr char SoundModuleEntryName[] = ULMETRA_SOUND_MODULE_ENTRY_NAME;
using SoundModuleEntry = SoundModule *(*)();

}  // namespace ulmetra::sound
