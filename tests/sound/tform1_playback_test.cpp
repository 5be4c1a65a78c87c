// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// The real window reaching a countdown's time-up against a real sound server: a private
// PulseAudio with a null sink whose monitor is recorded, and "timeup.wav" in the current
// directory, as a user would have it.

#include "applicationsetup.h"
#include "pulseserver.h"
#include "soundanalysis.h"
#include "soundfile.h"
#include "tform1.h"
#include "wavbytes.h"
#include "windowtesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

using BoxCloser = ulmetra::ui::testing::ErrorBoxCloser;
using ulmetra::test::heard;
using ulmetra::test::heardWhole;
using ulmetra::test::pcm16Samples;
using ulmetra::test::PulseServer;
using ulmetra::test::wavBytes;
using ulmetra::test::WavEncoding;

namespace {

// A sine tone at half scale: its RMS is 0.5 / sqrt(2).
constexpr double ToneRms = 0.3536;

bool makeTone(const QString &path, double seconds, int sampleRateHz = 44100, int channels = 2)
{
    QProcess sox;
    sox.start(QStringLiteral("sox"),
              {QStringLiteral("-n"), QStringLiteral("-r"), QString::number(sampleRateHz),
               QStringLiteral("-c"), QString::number(channels), QStringLiteral("-b"),
               QStringLiteral("16"), path, QStringLiteral("synth"), QString::number(seconds),
               QStringLiteral("sine"), QStringLiteral("440"), QStringLiteral("vol"),
               QStringLiteral("0.5")});
    return sox.waitForFinished(30'000) && sox.exitStatus() == QProcess::NormalExit
        && sox.exitCode() == 0;
}

}  // namespace

class TForm1PlaybackTest : public QObject, private ulmetra::ui::testing::WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QStringList missing = PulseServer::missingTools();
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ') + " not installed"));
        QVERIFY(m_workDir.isValid());
        m_originalDir = QDir::currentPath();
        QVERIFY(QDir::setCurrent(m_workDir.path()));
        QVERIFY(m_server.start());
        // Before anything in this process has talked to a sound server.
        qputenv("PULSE_SERVER", m_server.serverAddress());
        ulmetra::app::prepareApplication();
    }

    void cleanupTestCase()
    {
        m_server.stop();
        QDir::setCurrent(m_originalDir);
    }

    void init()
    {
        // The sound is heard in real time, so the window ticks on the real clock.
        QVERIFY(createWindow(ulmetra::ui::bootTimeClock()));
    }

    void cleanup() { m_form.reset(); }

    void timeUp_countdown_playsWholeSound_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<int>("sampleRateHz");
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("stallMs");

        QTest::newRow("1 s, 44.1 kHz stereo") << 1.0 << 44100 << 2 << 0;
        QTest::newRow("1 s, 22.05 kHz mono") << 1.0 << 22050 << 1 << 0;
        // The server starts a stream only once its buffer is full; a sound shorter than that
        // buffer must still be heard.
        QTest::newRow("50 ms") << 0.05 << 44100 << 2 << 0;
        // A busy machine: the program stalls 0.3 s into the sound, the device runs dry, and what
        // is left of the sound is less than the server waits for before it plays again.
        QTest::newRow("1 s, program stalls mid-sound") << 1.0 << 44100 << 2 << 800;
    }

    void timeUp_countdown_playsWholeSound()
    {
        QFETCH(double, seconds);
        QFETCH(int, sampleRateHz);
        QFETCH(int, channels);
        QFETCH(int, stallMs);

        QVERIFY(makeTone(QStringLiteral("timeup.wav"), seconds, sampleRateHz, channels));
        QProcess recorder;
        QVERIFY(m_server.startRecording(recorder, m_workDir.filePath(QStringLiteral("heard.wav"))));

        QVERIFY(countDownOneSecond());
        if (stallMs > 0) {
            QTimer::singleShot(1300, m_form.get(),
                               [stallMs] { QThread::msleep(static_cast<unsigned long>(stallMs)); });
        }
        QTRY_VERIFY_WITH_TIMEOUT(!child<QTimer>("Timer1")->isActive(), 5000);
        // Only events run while the sound plays: a blocking query of the server here could
        // starve the feed and put gaps into what is measured.
        QTest::qWait(int(seconds * 1000) + stallMs + 1000);
        // The output closes by itself after the last frame.
        QTRY_COMPARE_WITH_TIMEOUT(m_server.sinkInputs(), QStringList(), 10'000);
        QVERIFY(PulseServer::stopRecording(recorder));

        const auto recording = ulmetra::sound::decodeSoundFile("heard.wav");
        QVERIFY2(recording.ok(), recording.error.c_str());
        const auto tone = heard(recording.sound);
        const QString measured = QStringLiteral("audible %1 s over %2 s, RMS %3")
                                     .arg(tone.audibleSeconds)
                                     .arg(tone.spanSeconds)
                                     .arg(tone.rms);
        // All of it, at the file's rate (at twice or half the rate it would last half or twice
        // as long) and at its level. A stall or a busy machine may put a gap into it.
        QVERIFY2(std::abs(tone.audibleSeconds - seconds) < 0.03 + seconds * 0.03,
                 qPrintable(measured));
        QVERIFY2(tone.spanSeconds < seconds * 1.4 + 0.05 + stallMs / 1000.0, qPrintable(measured));
        QVERIFY2(std::abs(tone.rms - ToneRms) < 0.02, qPrintable(measured));
    }

    // The chime that ulmetra ships: a mono sound whose notes fade out, heard from its strike to
    // where it fades below the loudness counted, as loud as in the file.
    void timeUp_countdownWithShippedChime_playsItToTheEnd()
    {
        QFile::remove(QStringLiteral("timeup.wav"));
        QVERIFY(QFile::copy(QStringLiteral(ULMETRA_CHIME_FILE), QStringLiteral("timeup.wav")));
        const auto chime = ulmetra::sound::decodeSoundFile("timeup.wav");
        QVERIFY2(chime.ok(), chime.error.c_str());
        const auto inFile = heard(chime.sound);
        QVERIFY(inFile.audibleSeconds > 0.5);

        QProcess recorder;
        QVERIFY(m_server.startRecording(recorder, m_workDir.filePath(QStringLiteral("heard.wav"))));
        BoxCloser boxes;
        QVERIFY(countDownOneSecond());
        QTRY_VERIFY_WITH_TIMEOUT(!child<QTimer>("Timer1")->isActive(), 5000);
        QTest::qWait(int(double(chime.sound.frameCount()) / chime.sound.sampleRateHz * 1000)
                     + 1000);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.sinkInputs(), QStringList(), 10'000);
        QVERIFY(PulseServer::stopRecording(recorder));
        QCOMPARE(boxes.texts, QStringList());

        const auto recording = ulmetra::sound::decodeSoundFile("heard.wav");
        QVERIFY2(recording.ok(), recording.error.c_str());
        const auto played = heard(recording.sound);
        const QString measured = QStringLiteral("audible %1 s over %2 s, RMS %3; in the file %4 s, "
                                                "RMS %5")
                                     .arg(played.audibleSeconds)
                                     .arg(played.spanSeconds)
                                     .arg(played.rms)
                                     .arg(inFile.audibleSeconds)
                                     .arg(inFile.rms);
        QVERIFY2(heardWhole(played, inFile), qPrintable(measured));
        QVERIFY2(played.spanSeconds < inFile.spanSeconds * 1.4 + 0.05, qPrintable(measured));
    }

    void timeUp_twiceWhileSoundPlays_closesFirstAndPlaysAgain()
    {
        QVERIFY(makeTone(QStringLiteral("timeup.wav"), 6.0));
        QVERIFY(countDownOneSecond());
        QTRY_COMPARE_WITH_TIMEOUT(m_server.sinkInputs().size(), 1, 5000);
        const QStringList first = m_server.sinkInputs();

        // The first closes at the time-up; the second opens once its file is decoded.
        QVERIFY(countDownOneSecond());
        QTRY_VERIFY_WITH_TIMEOUT(
            m_server.sinkInputs().size() == 1 && m_server.sinkInputs() != first, 5000);
    }

    // Closing the playing sound must not run other handlers inside the time-up's own: Qt's sink
    // processes events while it is destroyed.
    void timeUp_whileSoundPlays_runsNoOtherHandlerInsideTick()
    {
        QVERIFY(makeTone(QStringLiteral("timeup.wav"), 6.0));
        QVERIFY(countDownOneSecond());
        QTRY_COMPARE_WITH_TIMEOUT(m_server.sinkInputs().size(), 1, 5000);
        QVERIFY(countDownOneSecond());

        // The tick writes the fields first and plays last; a call posted from the first write
        // must wait until the tick has returned.
        bool inTick = false;
        bool posted = false;
        bool ranInsideTick = false;
        QEventLoop loop;
        connect(child<QLineEdit>("Edit3"), &QLineEdit::textChanged, &loop, [&] {
            if (posted)
                return;
            posted = true;
            inTick = true;
            QTimer::singleShot(0, &loop, [&] {
                ranInsideTick = inTick;
                loop.quit();
            });
        });
        connect(child<QTimer>("Timer1"), &QTimer::timeout, &loop, [&] { inTick = false; });
        QTimer::singleShot(5000, &loop, &QEventLoop::quit);
        // A real event loop, as the program runs its handlers in.
        loop.exec();

        QVERIFY(posted);
        QVERIFY(!ranInsideTick);
        QTRY_COMPARE_WITH_TIMEOUT(m_server.sinkInputs().size(), 1, 5000);
    }

    void untick_whileSoundPlays_doesNotStopIt()
    {
        QVERIFY(makeTone(QStringLiteral("timeup.wav"), 6.0));
        QVERIFY(countDownOneSecond());
        QTRY_COMPARE_WITH_TIMEOUT(m_server.sinkInputs().size(), 1, 5000);
        const QStringList playing = m_server.sinkInputs();

        QTest::mouseClick(child("CheckBox1"), Qt::LeftButton);
        QVERIFY(!child<QCheckBox>("CheckBox1")->isChecked());
        QTest::qWait(300);
        QCOMPARE(m_server.sinkInputs(), playing);

        // Closing the window ends the sound.
        m_form.reset();
        QTRY_COMPARE_WITH_TIMEOUT(m_server.sinkInputs(), QStringList(), 1000);
    }

    void timeUp_formatDeviceCannotPlay_showsOneErrorBox_data()
    {
        QTest::addColumn<int>("channels");
        QTest::addColumn<int>("sampleRateHz");
        QTest::addColumn<QString>("expected");

        // Both decode; PulseAudio plays at most 32 channels and 768 kHz.
        QTest::newRow("64 channels") << 64 << 8000 << "（8000 Hz、64 チャンネル）を再生できません";
        QTest::newRow("1 MHz") << 1 << 1'000'000 << "（1000000 Hz、1 チャンネル）を再生できません";
    }

    void timeUp_formatDeviceCannotPlay_showsOneErrorBox()
    {
        QFETCH(int, channels);
        QFETCH(int, sampleRateHz);
        QFETCH(QString, expected);

        QFile file(QStringLiteral("timeup.wav"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        const QByteArray bytes = wavBytes(WavEncoding::Pcm, channels, sampleRateHz, 16,
                                          pcm16Samples(1000, channels * 800));
        QCOMPARE(file.write(bytes), bytes.size());
        file.close();

        BoxCloser boxes;
        QVERIFY(countDownOneSecond());
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 5000);
        QVERIFY2(boxes.texts.first().startsWith(QStringLiteral(
                     "効果音ファイル timeup.wav を再生できません: 音声の出力装置「")),
                 qPrintable(boxes.texts.first()));
        QVERIFY2(boxes.texts.first().contains(expected), qPrintable(boxes.texts.first()));
        QCOMPARE(m_server.sinkInputs(), QStringList());
    }

    // Runs last: it takes the server away.
    void serverExit_whileSoundPlays_endsSilentlyAndNextTimeUpReportsDevice()
    {
        QVERIFY(makeTone(QStringLiteral("timeup.wav"), 6.0));
        QVERIFY(countDownOneSecond());
        QTRY_COMPARE_WITH_TIMEOUT(m_server.sinkInputs().size(), 1, 5000);

        BoxCloser boxes;
        m_server.stop();
        QVERIFY(!m_server.isRunning());
        // The failure reaches the playing sound while the program goes on: no box.
        QTest::qWait(500);
        QCOMPARE(boxes.texts, QStringList());

        // The next time-up fails to open the device and says so, once.
        QVERIFY(countDownOneSecond());
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, 5000);
        QVERIFY2(boxes.texts.first().contains(QStringLiteral("音声の出力装置")),
                 qPrintable(boxes.texts.first()));
        QTest::qWait(100);
        QCOMPARE(boxes.texts.size(), 1);
    }

private:
    // Types a one-second countdown and starts it; the real one-second tick brings the time-up.
    [[nodiscard]] bool countDownOneSecond()
    {
        return ulmetra::ui::testing::startOneSecondCountdown(m_form.get());
    }

    QTemporaryDir m_workDir;
    QString m_originalDir;
    PulseServer m_server;
};

QTEST_MAIN(TForm1PlaybackTest)
#include "tform1_playback_test.moc"
