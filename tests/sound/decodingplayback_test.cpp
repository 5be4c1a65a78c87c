// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// The module's decoding next to the real window: a decoder that outlives its kill, and a decoded
// sound whose buffer cannot be allocated. A decoder stuck in the kernel (a file on a dead network
// mount) outlives SIGKILL until it leaves the kernel; a real process cannot ignore SIGKILL, so
// here the playback is given a kill that the process outlives, and the test ends the process
// itself later. The playback is driven directly: this executable links the module's code, so the
// window's own time-up sound plays no part.

#include "applicationsetup.h"
#include "decodedstream.h"
#include "decodingplayback.h"
#include "tform1.h"
#include "wavbytes.h"
#include "windowtesting.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

using ulmetra::sound::DecodedSound;
using ulmetra::sound::DecodeResult;
using ulmetra::sound::DecodingPlayback;
using ulmetra::sound::ReapBound;
using ulmetra::test::neverEndingWavBytes;
using ulmetra::ui::TForm1;

namespace {

// While set, an allocation of exactly this many bytes through operator new fails, as one of the
// decoded sound's size (up to 256 MiB) may.
std::atomic<std::size_t> failingAllocationBytes {0};

// A count of values no other allocation in the test is likely to match in bytes.
constexpr std::size_t FailingValueCount = 300'007;

// How a decoding under way is ended while the event loop runs: its bound passes, or the next
// time-up closes its playback.
enum class Ending { DecodingBoundPasses, PlaybackClosedByNextTimeUp };

// How soon after a kill the window handles its next event: nothing may wait for the decoder.
constexpr qint64 NextEventWithinMs = 50;

// The decoding bound, with room for a busy machine.
constexpr int StuckWithinMs = 2500;

// The state letter of process pid in /proc ('R' running, 'Z' a zombie not yet reaped, ...), or 0
// once it is gone.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    // "pid (name) state ..."; the name may hold spaces and parentheses.
    const QByteArray line = stat.readAll();
    const qsizetype nameEnd = line.lastIndexOf(')');
    return nameEnd > 0 && line.size() > nameEnd + 2 ? line[nameEnd + 2] : 0;
}

}  // namespace

// The plain forms of new and delete, replaced so that failingAllocationBytes can fail one
// allocation. The sanitizers take every replaced form as a pair of malloc and free.
void *operator new(std::size_t bytes)
{
    if (bytes > 0 && bytes == failingAllocationBytes.load(std::memory_order_relaxed))
        throw std::bad_alloc();
    if (void *memory = std::malloc(bytes > 0 ? bytes : 1))
        return memory;
    throw std::bad_alloc();
}

void *operator new[](std::size_t bytes)
{
    return operator new(bytes);
}

void *operator new(std::size_t bytes, const std::nothrow_t &) noexcept
{
    return std::malloc(bytes > 0 ? bytes : 1);
}

void *operator new[](std::size_t bytes, const std::nothrow_t &) noexcept
{
    return std::malloc(bytes > 0 ? bytes : 1);
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete[](void *memory, std::size_t) noexcept
{
    std::free(memory);
}

class DecodingPlaybackTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_workDir.isValid());
        // No sound server: nothing here gets as far as playing.
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(m_workDir.filePath("no-server.sock")));
        ulmetra::app::prepareApplication();
        // libsndfile spins inside sf_open on this file for ever, so the decoder runs until
        // killed.
        QFile file(m_workDir.filePath(QStringLiteral("timeup.wav")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(neverEndingWavBytes()), qint64(56));
    }

    void init()
    {
        m_form = std::make_unique<TForm1>();
        QVERIFY(ulmetra::ui::testing::showActive(m_form.get()));
    }

    void cleanup()
    {
        // A decoder that a failed test left running would spin on.
        if (m_stuckPid > 0)
            ::kill(pid_t(m_stuckPid), SIGKILL);
        m_stuckPid = 0;
        m_form.reset();
    }

    void decoderIgnoresKill_windowHandlesClickAtOnceAndReapsDecoderOnceItEnds_data()
    {
        QTest::addColumn<Ending>("ending");
        QTest::newRow("decoding bound passes") << Ending::DecodingBoundPasses;
        QTest::newRow("playback closed by the next time-up") << Ending::PlaybackClosedByNextTimeUp;
    }

    // The window must not wait for the decoder at all, must not destroy its QProcess while it
    // runs (that kills it again and waits up to 30 s more), and must reap it and let go of its
    // QProcess once it ends.
    void decoderIgnoresKill_windowHandlesClickAtOnceAndReapsDecoderOnceItEnds()
    {
        QFETCH(Ending, ending);
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Destroyed while process")));

        QPointer<QProcess> stuck;
        QElapsedTimer sinceKill;
        qint64 clickHandledAfterMs = -1;
        const auto killThatIsIgnored = [&](QProcess &decoder) {
            stuck = &decoder;
            m_stuckPid = decoder.processId();
            sinceKill.start();
            // The window's next event, due at once: a click on the five-minute preset.
            QTimer::singleShot(0, m_form.get(), [&] {
                QTest::mouseClick(ulmetra::ui::testing::childOf(m_form.get(), "Button2"),
                                  Qt::LeftButton);
                clickHandledAfterMs = sinceKill.elapsed();
            });
        };
        QStringList failures;
        auto playback = std::make_unique<DecodingPlayback>(
            [&](const std::string &error) { failures << QString::fromStdString(error); },
            killThatIsIgnored);
        playback->start(
            QFile::encodeName(m_workDir.filePath(QStringLiteral("timeup.wav"))).toStdString(),
            ULMETRA_SOUND_DECODER);
        // The next time-up closes the playback from Timer1's event, inside the event loop.
        if (ending == Ending::PlaybackClosedByNextTimeUp)
            QTimer::singleShot(200, m_form.get(), [&playback] { playback.reset(); });

        QTRY_VERIFY_WITH_TIMEOUT(clickHandledAfterMs >= 0, StuckWithinMs);
        QVERIFY2(clickHandledAfterMs < NextEventWithinMs,
                 qPrintable(QStringLiteral("%1 ms").arg(clickHandledAfterMs)));
        QCOMPARE(ulmetra::ui::testing::fieldTexts(m_form.get()), (QStringList {" 0", " 5", " 0"}));
        if (ending == Ending::DecodingBoundPasses) {
            QCOMPARE(failures.size(), 1);
            QVERIFY2(failures.first().contains(QStringLiteral("読み終わりません")),
                     qPrintable(failures.first()));
        } else {
            QVERIFY(!playback);
            QCOMPARE(failures, QStringList());
        }

        expectStuckDecoderReapedOnceItEnds(stuck);
    }

    // Ending the playback outside any event loop does not wait either. At exit, with no event
    // loop left to reap it, the program waits for the killed decoder, but no longer than
    // ReapBound, and then leaves it running with its QProcess kept.
    void decoderIgnoresKill_atExit_waitsAtMostReapBound()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Destroyed while process")));
        QPointer<QProcess> stuck;
        auto playback = std::make_unique<DecodingPlayback>([](const std::string &) {},
                                                           [&](QProcess &decoder) {
                                                               stuck = &decoder;
                                                               m_stuckPid = decoder.processId();
                                                           });
        playback->start(
            QFile::encodeName(m_workDir.filePath(QStringLiteral("timeup.wav"))).toStdString(),
            ULMETRA_SOUND_DECODER);
        QTest::qWait(200);

        QElapsedTimer ending;
        ending.start();
        playback.reset();
        const qint64 closedAfterMs = ending.elapsed();
        QVERIFY2(closedAfterMs < NextEventWithinMs,
                 qPrintable(QStringLiteral("%1 ms").arg(closedAfterMs)));

        ending.start();
        ulmetra::sound::reapDecodersAtExit();
        const qint64 reapedAfterMs = ending.elapsed();
        QVERIFY2(reapedAfterMs >= ReapBound.count() && reapedAfterMs < 2 * ReapBound.count(),
                 qPrintable(QStringLiteral("%1 ms").arg(reapedAfterMs)));

        expectStuckDecoderReapedOnceItEnds(stuck);
    }

    // The decoded sound's buffer cannot be had when the decoder's output is read: the failure
    // is reported like any other instead of unwinding through the event loop, and the window goes
    // on. cat stands in for the decoder, handing over a stream the decoder could have written.
    void soundBufferCannotBeAllocated_reportsOutOfMemoryAndWindowGoesOn()
    {
        DecodeResult decoded;
        decoded.sound.sampleRateHz = 8000;
        decoded.sound.channelCount = 1;
        decoded.sound.samples.assign(FailingValueCount, 0.25f);
        const QString streamPath = m_workDir.filePath(QStringLiteral("decoded"));
        QFile stream(streamPath);
        QVERIFY(stream.open(QIODevice::WriteOnly));
        QVERIFY(ulmetra::sound::writeDecodedStream(stream.handle(), decoded));
        stream.close();

        QStringList failures;
        DecodingPlayback playback(
            [&](const std::string &error) { failures << QString::fromStdString(error); });
        failingAllocationBytes = FailingValueCount * sizeof(float);
        playback.start(QFile::encodeName(streamPath).toStdString(), "/bin/cat");
        QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, StuckWithinMs);
        failingAllocationBytes = 0;
        QCOMPARE(failures, QStringList {QStringLiteral("メモリーが足りません")});

        QTest::mouseClick(ulmetra::ui::testing::childOf(m_form.get(), "Button2"), Qt::LeftButton);
        QCOMPARE(ulmetra::ui::testing::fieldTexts(m_form.get()), (QStringList {" 0", " 5", " 0"}));
    }

private:
    // The decoder runs on, and its QProcess is kept for it. Then it leaves the kernel and dies:
    // the event loop reaps it, no zombie stays, and its QProcess goes.
    void expectStuckDecoderReapedOnceItEnds(const QPointer<QProcess> &stuck)
    {
        QVERIFY(stuck);
        QVERIFY(processState(m_stuckPid) != 0);
        QVERIFY(processState(m_stuckPid) != 'Z');
        QCOMPARE(::kill(pid_t(m_stuckPid), SIGKILL), 0);
        QTRY_COMPARE(processState(m_stuckPid), char(0));
        m_stuckPid = 0;
        QTRY_VERIFY(!stuck);
    }

    QTemporaryDir m_workDir;
    std::unique_ptr<TForm1> m_form;
    qint64 m_stuckPid = 0;  // a decoder that outlived its kill, until the test ends it
};

QTEST_MAIN(DecodingPlaybackTest)
#include "decodingplayback_test.moc"
