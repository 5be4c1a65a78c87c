// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "controls.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class QLibrary;

namespace ulmetra::sound {

class Playback;
class SoundModule;

// Plays "timeup.wav" from the current directory at each time-up.
//
// The playing itself lives in the sound module (see soundmodule.h), loaded on the first play(),
// so that start-up maps nothing of the sound stack. The module is looked for only at fixed
// absolute places: the install location relative to the program's own folder, then, for a
// program that runs from the build tree, the module's folder in that build tree. Never the
// current directory or a path taken from the environment. The decoder program that the module
// starts at each time-up (decodedstream.h) is the one beside the module.
//
// play() reports at once what it can know at once (no module, a missing or unreadable file).
// Decoding then runs in its own process while the event loop goes on; what fails after that, until
// the sound plays, reaches the handler given to setLateFailureHandler, from the event loop. A
// sound that the output device stops once it plays just ends.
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

    // Closes an earlier playback, checks that the file can be opened and starts decoding and
    // playing it; throws core::Error with a description when the file cannot be opened.
    void play() override;

    // Called with the error box's text when a sound that play() started cannot be played after
    // all (a file libsndfile cannot decode, or cannot decode in time; no output device).
    void setLateFailureHandler(std::function<void(const QString &message)> handler);

    // Where the default constructor looks for the module, in order.
    static QStringList defaultModulePaths();

private:
    SoundModule &module();
    void reportLateFailure(const QString &message);

    QStringList m_modulePaths;  // empty: defaultModulePaths()
    std::unique_ptr<QLibrary> m_library;
    SoundModule *m_module = nullptr;
    std::string m_decoderPath;  // the decoder program beside the loaded module
    std::function<void(const QString &)> m_lateFailureHandler;
    // Late failures are handed on from here, after the playback that failed has returned to the
    // event loop; whatever is still queued is dropped with this object.
    QObject m_reportContext;
    // Declared last, so that it ends first: whatever its teardown reports still finds the handler
    // and the context above.
    std::unique_ptr<Playback> m_playback;
};

}  // namespace ulmetra::sound
