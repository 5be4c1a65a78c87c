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

namespace ulmetra::ui::sound {

class SinkPlayback;

// How long the window may wait for a killed decoder to be reaped. A killed process is gone within
// microseconds; one stuck in the kernel (a file on a dead network mount) is not, and is then left
// to end in the background instead.
inline constexpr std::chrono::milliseconds ReapBound {500};

// Tells a running decoder to end; must not throw. SIGKILL in the program; a test puts in one that
// the process outlives, as a process stuck in the kernel outlives SIGKILL until it leaves it.
using DecoderKill = std::function<void(QProcess &decoder)>;

// Decodes the sound in the decoder program, then plays it. The wait is driven by the event loop,
// so the window runs on meanwhile; a decoder that has not delivered within the decoding bound is
// killed, and the failure reported. Every failure after start(), a thrown exception included, is
// reported once through the LateFailure; nothing unwinds through Qt's event loop.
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

}  // namespace ulmetra::ui::sound
