// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/prctl.h>

#include <csignal>
#include <optional>

namespace ulmetra::test {

// A private PulseAudio server with one null sink, whose monitor can be recorded. It runs as a
// child of the test (never daemonised) and dies with it, so a crashed test leaves no server
// behind. Works as root in a container without D-Bus.
class PulseServer
{
public:
    PulseServer() = default;
    ~PulseServer() { stop(); }
    Q_DISABLE_COPY_MOVE(PulseServer)

    static QStringList missingTools()
    {
        QStringList missing;
        for (const char *tool : {"pulseaudio", "pactl", "parecord", "sox"}) {
            if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
                missing << QLatin1String(tool);
        }
        return missing;
    }

    // Starts the server and waits until it answers; the caller then points PULSE_SERVER at
    // serverAddress() before anything in the process connects to a sound server.
    bool start()
    {
        if (!m_runtimeDir.isValid())
            return false;
        m_server.setProgram(QStringLiteral("pulseaudio"));
        m_server.setArguments({
            QStringLiteral("--daemonize=no"),
            QStringLiteral("--system=false"),
            QStringLiteral("--exit-idle-time=-1"),
            QStringLiteral("-n"),
            QStringLiteral("--log-level=error"),
            QStringLiteral("--load=module-null-sink sink_name=nullsink rate=44100 channels=2 "
                           "norewinds=1"),
            QStringLiteral("--load=module-native-protocol-unix socket=%1 auth-anonymous=1")
                .arg(socketPath()),
        });
        m_server.setProcessEnvironment(environment());
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.setStandardOutputFile(QProcess::nullDevice());
        m_server.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_server.start();
        if (!m_server.waitForStarted())
            return false;
        const QDeadlineTimer deadline(10'000);
        while (!deadline.hasExpired()) {
            if (m_server.state() != QProcess::Running)
                return false;
            if (pactl({QStringLiteral("info")}).has_value())
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    // Asks the server to exit, as a user's sound server might at any moment.
    void stop()
    {
        if (m_server.state() == QProcess::NotRunning)
            return;
        pactl({QStringLiteral("exit")});
        if (!m_server.waitForFinished(5000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }

    bool isRunning() const { return m_server.state() == QProcess::Running; }

    // The server's process id, 0 when it does not run.
    qint64 processId() const { return m_server.processId(); }

    QByteArray serverAddress() const { return "unix:" + QFile::encodeName(socketPath()); }

    // Indexes of the streams playing into the server, one per open output device.
    QStringList sinkInputs() const { return firstColumn({"list", "short", "sink-inputs"}); }

    // Indexes of the streams recording from the server.
    QStringList sourceOutputs() const { return firstColumn({"list", "short", "source-outputs"}); }

    // Starts recording the null sink's monitor into a WAV file; returns once the recorder's
    // stream exists on the server, so nothing played after it is missed.
    bool startRecording(QProcess &recorder, const QString &wavPath) const
    {
        recorder.setProcessEnvironment(environment());
        recorder.setProcessChannelMode(QProcess::ForwardedChannels);
        recorder.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        recorder.start(QStringLiteral("parecord"),
                       {QStringLiteral("--latency-msec=20"), QStringLiteral("-d"),
                        QStringLiteral("nullsink.monitor"), wavPath});
        if (!recorder.waitForStarted())
            return false;
        const QDeadlineTimer deadline(10'000);
        while (!deadline.hasExpired() && recorder.state() == QProcess::Running) {
            if (!sourceOutputs().isEmpty())
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // parecord finishes its file only when interrupted.
    static bool stopRecording(QProcess &recorder)
    {
        ::kill(static_cast<pid_t>(recorder.processId()), SIGINT);
        return recorder.waitForFinished(10'000) && recorder.exitStatus() == QProcess::NormalExit;
    }

private:
    QString socketPath() const { return m_runtimeDir.filePath(QStringLiteral("pulse.sock")); }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtimeDir.path());
        env.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(serverAddress()));
        return env;
    }

    std::optional<QByteArray> pactl(const QStringList &arguments) const
    {
        QProcess process;
        process.setProcessEnvironment(environment());
        process.start(QStringLiteral("pactl"), arguments);
        if (!process.waitForFinished(10'000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0)
            return std::nullopt;
        return process.readAllStandardOutput();
    }

    // A failed query answers a list no comparison expects, so it never passes for "no streams".
    QStringList firstColumn(std::initializer_list<const char *> arguments) const
    {
        QStringList pactlArguments;
        for (const char *argument : arguments)
            pactlArguments << QLatin1String(argument);
        const std::optional<QByteArray> output = pactl(pactlArguments);
        if (!output)
            return {QStringLiteral("(pactl failed)")};
        QStringList column;
        for (const QByteArray &line : output->split('\n')) {
            if (!line.trimmed().isEmpty())
                column << QString::fromUtf8(line.split('\t').value(0));
        }
        return column;
    }

    QTemporaryDir m_runtimeDir;
    QProcess m_server;
};

}  // namespace ulmetra::test
