// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "controls.h"

#include <QStringList>

#include <memory>

class QLibrary;

namespace ulmetra::ui {

namespace sound {
class Playback;
class SoundModule;
}  // namespace sound

// Plays "timeup.wav" from the current directory at each time-up.
//
// The playing itself lives in the sound module (see soundmodule.h), loaded on the first play(),
// so that start-up maps nothing of the sound stack. The module is looked for only at fixed
// absolute places: the install location relative to the program's own folder, then, for a
// program that runs from the build tree, the module's folder in that build tree. Never the
// current directory or a path taken from the environment.
class TimeUpSound : public core::SoundPlayer
{
public:
    TimeUpSound();
    // Looks for the module at these absolute file paths instead, in order (none: the default
    // places).
    explicit TimeUpSound(QStringList modulePaths);
    ~TimeUpSound() override;
    TimeUpSound(const TimeUpSound &) = delete;
    TimeUpSound &operator=(const TimeUpSound &) = delete;

    // Closes an earlier playback, opens the file and starts playing; throws core::Error with a
    // description when the file cannot be opened or played.
    void play() override;

    // Where the default constructor looks for the module, in order.
    static QStringList defaultModulePaths();

private:
    sound::SoundModule &module();

    QStringList m_modulePaths;  // empty: defaultModulePaths()
    std::unique_ptr<QLibrary> m_library;
    sound::SoundModule *m_module = nullptr;
    std::unique_ptr<sound::Playback> m_playback;
};

}  // namespace ulmetra::ui
