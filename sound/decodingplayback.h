// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "soundmodule.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace ulmetra::sound {

class SinkPlayback;

// How long the program waits at exit, in all, for the killed decoders that the event loop has not
// reaped yet. A killed process is gone within microseconds; one stuck in the kernel (a file on a
// dead network mount) is not, and is then left to the system.
inline constexpr std::chrono::milliseconds ReapBound {500};

// Tells a running decoder to end; must not throw. SIGKILL in the program; a test puts in one that
// the process outlives, as a process stuck in the kernel outlives SIGKILL until it leaves it.
using DecoderKill = std::function<void(QProcess &decoder)>;

// At exit, when no event loop is left to reap them, waits up to ReapBound for the killed decoders
// still running and lets go of those that ended. Run from QCoreApplication's destructor once a
// decoder has been killed.
void reapDecodersAtExit();

// Decodes the sound in the decoder program, then plays it. The wait is driven by the event loop,
// so the window runs on meanwhile; a decoder that has not delivered within the decoding bound is
// killed, and the failure reported. The window's thread never waits for a decoder: a killed one
// ends in the background, and only reapDecodersAtExit waits for it. Every failure after start()
// until the sound begins to play, and whatever the playback's code throws after that, is reported
// once through the LateFailure; a sound that the output device stops once it plays just ends (see
// SinkPlayback). Nothing unwinds through Qt's event loop.
class DecodingPlayback final : public QObject, public Playback
{
public:
    explicit DecodingPlayback(LateFailure failed, DecoderKill kill = {});
    ~DecodingPlayback() override;
    Q_DISABLE_COPY_MOVE(DecodingPlayback)

    void start(const std::string &path, const std::string &decoderPath);

private:
    // A QProcess must not be deleted inside its own signals.
    enum class Deletion { Now, Later };

    void collect();
    void decoderFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void decoderError(QProcess::ProcessError error);
    void timedOut();
    void endDecoder(Deletion deletion);
    void fail(std::string error);
    // Runs one of the slots above, reporting whatever it throws.
    template<typename Slot> void guarded(Slot &&slot) noexcept;

    LateFailure m_failed;
    DecoderKill m_kill;
    std::unique_ptr<QProcess> m_decoder;
    QTimer m_deadline;
    QByteArray m_output;
    std::unique_ptr<SinkPlayback> m_sink;
};

}  // namespace ulmetra::sound
