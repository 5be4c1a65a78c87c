// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "decodingplayback.h"
#include "decodedstream.h"
#include "soundfile.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMediaDevices>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <exception>
#include <new>
#include <optional>
#include <utility>

namespace ulmetra::sound {

namespace {

using namespace std::chrono_literals;

// How much sound the output device holds ahead of the speaker. PulseAudio starts a stream, and
// restarts one that ran dry, only once this much is queued; so every sound is followed by one
// buffer of silence, and whatever is left of the sound itself never waits below that threshold
// (it would wait forever: nothing more is coming).
constexpr qint64 DeviceBufferUs = 500'000;
// How often the sound is topped up; well inside DeviceBufferUs so the device rarely runs dry.
constexpr auto FeedInterval = 20ms;
// Once everything is queued, the device reports idle within about one buffer. Should that report
// be overtaken by a write, the stream waits inside the trailing silence; the sound has been
// heard, and the sink is stopped after this long.
constexpr auto FinishTimeout = 3s;
// How long the decoder program may take. It decodes a sound of a few seconds in a few
// milliseconds; one that takes longer is stuck inside libsndfile on a malformed file (or is far too
// long for a time-up sound), and the window must say so within about 2 s of the time-up.
constexpr auto DecodeTimeout = 1500ms;
// What a failed allocation (a decoded sound takes up to 256 MiB, twice while it is handed over)
// reports.
constexpr char OutOfMemory[] = "メモリーが足りません";

// Why the exception in flight was thrown, for the error box; empty when nobody knows. Only for use
// inside a catch block.
std::string thrownReason()
{
    try {
        throw;
    } catch (const std::bad_alloc &) {
        return OutOfMemory;
    } catch (const std::exception &error) {
        return error.what();
    } catch (...) {
        return {};
    }
}

// Runs one of the sound's slots, which run outside the window's guarded handlers: what it throws
// comes back as the reason to report instead of unwinding through Qt's event loop.
template<typename Slot> std::optional<std::string> failureOf(Slot &&slot) noexcept
{
    try {
        slot();
        return std::nullopt;
    } catch (...) {
        return thrownReason();
    }
}

// Killed decoders that have not been reaped yet.
QList<QPointer<QProcess>> backgroundDecoders;

// Lets a killed decoder end in the background: its QProcess is deleted once the process has ended
// and the event loop has reaped it, or at exit (reapDecodersAtExit).
void endInBackground(std::unique_ptr<QProcess> decoder)
{
    static bool reapsAtExit = false;
    if (!std::exchange(reapsAtExit, true))
        qAddPostRoutine(reapDecodersAtExit);
    QProcess *process = decoder.release();
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    backgroundDecoders.removeAll(nullptr);
    backgroundDecoders << process;
}

}  // namespace

// Plays one decoded sound on a QAudioSink in push mode. Data is written as the device frees
// space, and the sink is stopped only once it reports idle after the last frame, so the tail of
// the sound is heard in full.
class SinkPlayback final : public QObject
{
public:
    // failed is told why when the sound breaks off after open() succeeded.
    SinkPlayback(DecodedSound sound, std::function<void(std::string)> failed)
        : m_sound(std::move(sound))
        , m_failed(std::move(failed))
    { }

    // Stopping the sink closes the stream at once. Deleting it is another matter: Qt's PulseAudio
    // sink processes events in its destructor, which inside a handler (the next time-up) would
    // run other handlers half-way through this one. So while an event loop runs, the stopped
    // sink is deleted from it instead; at the end of the program it is deleted here.
    ~SinkPlayback() override
    {
        m_feedTimer.stop();
        m_finishTimer.stop();
        if (!m_sink)
            return;
        m_sink->disconnect(this);
        m_sink->stop();
        QCoreApplication::removePostedEvents(this);
        if (QThread::currentThread()->loopLevel() > 0)
            m_sink.release()->deleteLater();
        else
            m_sink.reset();
    }

    Q_DISABLE_COPY_MOVE(SinkPlayback)

    // Opens the default output device and starts the sound; returns why not on failure. May throw
    // (the trailing silence is allocated here).
    std::string open()
    {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull())
            return "音声の出力装置が見つかりません（サウンドサーバーに接続できないか、装置がありま"
                   "せん）";

        QAudioFormat format;
        format.setSampleRate(m_sound.sampleRateHz);
        format.setChannelCount(m_sound.channelCount);
        format.setSampleFormat(QAudioFormat::Float);
        if (!device.isFormatSupported(format))
            return QStringLiteral(
                       "音声の出力装置「%1」はこの形式（%2 Hz、%3 チャンネル）を再生できません")
                .arg(device.description())
                .arg(m_sound.sampleRateHz)
                .arg(m_sound.channelCount)
                .toStdString();

        m_sink = std::make_unique<QAudioSink>(device, format);
        m_sink->setBufferSize(format.bytesForDuration(DeviceBufferUs));
        m_output = m_sink->start();
        if (!m_output || m_sink->error() != QAudio::NoError)
            return QStringLiteral("音声の出力装置「%1」を開けません")
                .arg(device.description())
                .toStdString();

        const auto channels = static_cast<std::size_t>(m_sound.channelCount);
        const auto bufferFrames
            = static_cast<std::size_t>(std::max<qsizetype>(m_sink->bufferSize(),
                                                           format.bytesForDuration(DeviceBufferUs)))
            / (channels * sizeof(float));
        m_soundBytes = totalBytes();
        m_sound.samples.resize(m_sound.samples.size() + bufferFrames * channels, 0.0f);

        connect(m_sink.get(), &QAudioSink::stateChanged, this,
                [this] { guarded([this] { sinkStateChanged(); }); });
        connect(&m_feedTimer, &QTimer::timeout, this, [this] { guarded([this] { feed(); }); });
        m_finishTimer.setSingleShot(true);
        m_finishTimer.setInterval(FinishTimeout);
        connect(&m_finishTimer, &QTimer::timeout, this, [this] { guarded([this] { finish(); }); });
        m_feedTimer.start(FeedInterval);
        feed();
        return {};
    }

private:
    // Runs one of the slots below; what it throws stops the sound and is reported.
    template<typename Slot> void guarded(Slot &&slot) noexcept
    {
        std::optional<std::string> reason = failureOf(std::forward<Slot>(slot));
        if (!reason)
            return;
        m_feedTimer.stop();
        m_finishTimer.stop();
        if (m_sink)
            m_sink->stop();
        m_failed(std::move(*reason));
    }

    qint64 totalBytes() const { return qint64(m_sound.samples.size() * sizeof(float)); }

    void feed()
    {
        if (m_sink->state() == QAudio::StoppedState) {
            m_feedTimer.stop();
            return;
        }
        const qint64 frameBytes = qint64(m_sound.channelCount * sizeof(float));
        const char *data = reinterpret_cast<const char *>(m_sound.samples.data());
        while (m_writtenBytes < totalBytes()) {
            qint64 chunk = std::min<qint64>(m_sink->bytesFree(), totalBytes() - m_writtenBytes);
            chunk -= chunk % frameBytes;
            if (chunk <= 0)
                break;
            const qint64 written = m_output->write(data + m_writtenBytes, chunk);
            if (written <= 0)
                break;
            m_writtenBytes += written;
        }
        if (m_writtenBytes >= totalBytes() && m_feedTimer.isActive()) {
            m_feedTimer.stop();
            m_finishTimer.start();
        }
    }

    // Idle means the device ran dry: everything queued has been played. Once the queue went past
    // the sound's last frame, that is the end. The sink reports running dry from the sound
    // server's thread, so the signal may arrive after a later write has made it active again:
    // only its state now counts.
    void sinkStateChanged()
    {
        const QAudio::State state = m_sink->state();
        if (state == QAudio::IdleState && m_writtenBytes >= m_soundBytes) {
            finish();
        } else if (state == QAudio::StoppedState) {
            // The server went away or the device failed after opening: the sound just ends,
            // unreported. Its time-up has been shown, and the next one that cannot open the
            // device says so.
            m_feedTimer.stop();
            m_finishTimer.stop();
        }
    }

    void finish()
    {
        m_finishTimer.stop();
        m_sink->stop();
    }

    DecodedSound m_sound;
    std::function<void(std::string)> m_failed;
    std::unique_ptr<QAudioSink> m_sink;
    QIODevice *m_output = nullptr;  // owned by m_sink
    QTimer m_feedTimer;
    QTimer m_finishTimer;
    qint64 m_soundBytes = 0;  // the sound itself, without the trailing silence
    qint64 m_writtenBytes = 0;
};

DecodingPlayback::DecodingPlayback(LateFailure failed, DecoderKill kill)
    : m_failed(std::move(failed))
    , m_kill(kill ? std::move(kill) : [](QProcess &decoder) { decoder.kill(); })
{ }

DecodingPlayback::~DecodingPlayback()
{
    endDecoder(Deletion::Now);
}

void DecodingPlayback::start(const std::string &path, const std::string &decoderPath)
{
    m_decoder = std::make_unique<QProcess>();
    m_decoder->setProgram(QString::fromStdString(decoderPath));
    m_decoder->setArguments({QString::fromStdString(path)});
    m_decoder->setStandardInputFile(QProcess::nullDevice());
    // What the decoder says on standard error (sanitizer reports) goes where the program's own
    // goes.
    m_decoder->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    connect(m_decoder.get(), &QProcess::readyReadStandardOutput, this,
            [this] { guarded([this] { collect(); }); });
    connect(m_decoder.get(), &QProcess::finished, this,
            [this](int exitCode, QProcess::ExitStatus exitStatus) {
                guarded([&] { decoderFinished(exitCode, exitStatus); });
            });
    connect(m_decoder.get(), &QProcess::errorOccurred, this,
            [this](QProcess::ProcessError error) { guarded([&] { decoderError(error); }); });
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] { guarded([this] { timedOut(); }); });
    m_deadline.start(DecodeTimeout);
    m_decoder->start(QIODevice::ReadOnly);
}

template<typename Slot> void DecodingPlayback::guarded(Slot &&slot) noexcept
{
    std::optional<std::string> reason = failureOf(std::forward<Slot>(slot));
    if (!reason)
        return;
    endDecoder(Deletion::Later);
    m_sink.reset();
    fail(std::move(*reason));
}

void DecodingPlayback::collect()
{
    m_output += m_decoder->readAllStandardOutput();
    if (std::size_t(m_output.size()) > MaxDecodedStreamBytes) {
        endDecoder(Deletion::Later);
        fail(DecodedSoundTooLarge);
    }
}

void DecodingPlayback::decoderFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    collect();
    if (!m_decoder)
        return;
    const QByteArray output = std::exchange(m_output, QByteArray());
    endDecoder(Deletion::Later);
    if (exitStatus != QProcess::NormalExit || exitCode != 0) {
        fail(QStringLiteral("ファイルを読み取れませんでした（読み取り用のプログラムが異常終了"
                            "しました: %1 %2）")
                 .arg(exitStatus == QProcess::NormalExit ? QStringLiteral("終了コード")
                                                         : QStringLiteral("シグナル"))
                 .arg(exitCode)
                 .toStdString());
        return;
    }
    std::optional<DecodeResult> result = readDecodedStream(
        {reinterpret_cast<const unsigned char *>(output.constData()), std::size_t(output.size())});
    if (!result) {
        fail("ファイルを読み取れませんでした（読み取り用のプログラムの出力が壊れています）");
        return;
    }
    if (!result->ok()) {
        fail(result->error);
        return;
    }
    m_sink = std::make_unique<SinkPlayback>(std::move(result->sound),
                                            [this](std::string error) { fail(std::move(error)); });
    std::string error = m_sink->open();
    if (!error.empty()) {
        m_sink.reset();
        fail(error);
    }
}

void DecodingPlayback::decoderError(QProcess::ProcessError error)
{
    // Every other error ends in finished(), or the deadline.
    if (error != QProcess::FailedToStart)
        return;
    const std::string reason = m_decoder->errorString().toStdString();
    const std::string program = m_decoder->program().toStdString();
    endDecoder(Deletion::Later);
    fail("ファイルを読み取るプログラム " + program + " を起動できません: " + reason);
}

void DecodingPlayback::timedOut()
{
    endDecoder(Deletion::Now);
    fail(QStringLiteral("ファイルを読み取れませんでした（%1 秒たっても読み終わりません。壊れた"
                        "ファイルかもしれません）")
             .arg(std::chrono::duration<double>(DecodeTimeout).count())
             .toStdString());
}

// Kills the decoder if it still runs and lets go of everything it sent. The window's thread does
// not wait for a killed decoder: it ends in the background. Destroying a QProcess whose child
// still runs would kill it once more and wait up to 30 s.
void DecodingPlayback::endDecoder(Deletion deletion)
{
    m_deadline.stop();
    m_output = QByteArray();
    if (!m_decoder)
        return;
    m_decoder->disconnect(this);
    if (m_decoder->state() != QProcess::NotRunning) {
        // Whatever it still sends is dropped, not buffered.
        m_decoder->closeReadChannel(QProcess::StandardOutput);
        m_kill(*m_decoder);
        endInBackground(std::move(m_decoder));
        return;
    }
    if (deletion == Deletion::Later)
        m_decoder.release()->deleteLater();
    else
        m_decoder.reset();
}

void reapDecodersAtExit()
{
    const QDeadlineTimer deadline(ReapBound);
    for (const QPointer<QProcess> &process : std::exchange(backgroundDecoders, {})) {
        if (!process)
            continue;
        // One that outlives the bound keeps its QProcess, which goes once the process has ended.
        if (process->state() == QProcess::NotRunning
            || process->waitForFinished(int(deadline.remainingTime())))
            delete process.data();
    }
}

void DecodingPlayback::fail(std::string error)
{
    m_output = QByteArray();
    if (m_failed)
        std::exchange(m_failed, nullptr)(error);
}

}  // namespace ulmetra::sound
