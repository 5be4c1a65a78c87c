// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// The time-up sound through the real window, without a sound server: what start-up loads, the
// unticked box, the error box for every sound that cannot be played, and a file libsndfile never
// finishes with. PULSE_SERVER points at a socket that does not exist, so the machine's own sound
// set-up plays no part.

#include "applicationsetup.h"
#include "mappedlibraries.h"
#include "tform1.h"
#include "wavbytes.h"
#include "windowtesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <memory>

using namespace std::chrono_literals;
using BoxCloser = ulmetra::ui::testing::ErrorBoxCloser;
using ulmetra::test::mappedSoundLibraries;
using ulmetra::test::neverEndingWavBytes;
using ulmetra::test::pcm16Samples;
using ulmetra::test::wavBytes;
using ulmetra::test::WavEncoding;

namespace {

enum class Entry { File, Missing, Directory };

// A time-up must show its box within about 2 s, whatever the file does to libsndfile.
constexpr int BoxWithinMs = 2500;

// The processes whose parent is this one, zombies included, as "pid name" lines.
QStringList childProcesses()
{
    const QByteArray self = QByteArray::number(::getpid());
    QStringList children;
    QDirIterator proc(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (proc.hasNext()) {
        QFile stat(proc.next() + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ..."; the name may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        const qsizetype nameEnd = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(nameEnd + 2).split(' ');
        if (nameEnd > 0 && fields.size() > 1 && fields[1] == self)
            children << QString::fromUtf8(line.left(nameEnd + 1));
    }
    return children;
}

int threadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

}  // namespace

class TForm1SoundTest : public QObject, private ulmetra::ui::testing::WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(m_home.filePath("no-server.sock")));
        ulmetra::app::prepareApplication();
    }

    void init()
    {
        m_workDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_workDir->isValid());
        QVERIFY(QDir::setCurrent(m_workDir->path()));
        QVERIFY(createWindow());
    }

    void cleanup()
    {
        m_form.reset();
        QDir::setCurrent(m_home.path());
    }

    // Runs first: once a time-up has played, the libraries stay mapped.
    void timeUp_boxUnticked_isSilentAndLoadsNothing()
    {
        // A window that is up and running has not touched the sound stack.
        QCOMPARE(mappedSoundLibraries(), QStringList());

        QTest::mouseClick(child("CheckBox1"), Qt::LeftButton);
        QVERIFY(!child<QCheckBox>("CheckBox1")->isChecked());
        BoxCloser boxes;
        QVERIFY(countDownToTimeUp());
        QTest::qWait(100);
        QCOMPARE(boxes.texts, QStringList());
        QCOMPARE(mappedSoundLibraries(), QStringList());
    }

    void timeUp_unplayableSound_showsOneErrorBoxAndKeepsTimeUpValues_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");

        const QByteArray tone = wavBytes(WavEncoding::Pcm, 1, 8000, 16, pcm16Samples(1000, 800));
        QTest::newRow("missing") << Entry::Missing << QByteArray() << "No such file or directory";
        QTest::newRow("a folder named timeup.wav")
            << Entry::Directory << QByteArray() << "フォルダー";
        QTest::newRow("garbage bytes")
            << Entry::File << QByteArray("garbage ").repeated(64) << "Format not recognised";
        QTest::newRow("empty") << Entry::File << QByteArray() << "ファイルが空です";
        QTest::newRow("header cut after 30 bytes")
            << Entry::File << tone.left(30) << "No 'data' chunk";
        QTest::newRow("zero channels")
            << Entry::File << wavBytes(WavEncoding::Pcm, 0, 8000, 16, QByteArray(400, 0))
            << "Channel count is zero";
        QTest::newRow("no sound server") << Entry::File << tone << "音声の出力装置が見つかりません";
        QTest::newRow("libsndfile never finishes opening it")
            << Entry::File << neverEndingWavBytes() << "読み終わりません";
    }

    void timeUp_unplayableSound_showsOneErrorBoxAndKeepsTimeUpValues()
    {
        QFETCH(Entry, entry);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);

        if (entry == Entry::File) {
            QFile file(QStringLiteral("timeup.wav"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        } else if (entry == Entry::Directory) {
            QVERIFY(QDir().mkdir(QStringLiteral("timeup.wav")));
        }

        BoxCloser boxes;
        QVERIFY(countDownToTimeUp());
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, BoxWithinMs);
        QTest::qWait(100);

        QCOMPARE(boxes.texts.size(), 1);
        const QString text = boxes.texts.first();
        QVERIFY2(text.startsWith(QStringLiteral("効果音ファイル timeup.wav を再生できません: ")),
                 qPrintable(text));
        QVERIFY2(text.contains(expected), qPrintable(text));
        QCOMPARE(fields(), (QStringList {" 0", " 0", " 0"}));
        QCOMPARE(child<QProgressBar>("ProgressBar1")->value(), 0);
        QVERIFY(!child<QTimer>("Timer1")->isActive());

        // The program goes on: the next time-up tries again and says the same, once.
        QVERIFY(countDownToTimeUp());
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 2, BoxWithinMs);
        QTest::qWait(100);
        QCOMPARE(boxes.texts, QStringList({text, text}));
    }

    // libsndfile spins inside sf_open on this file for ever. The window must go on counting
    // meanwhile, say within the bound that the file cannot be read, and keep nothing of the
    // attempt: no decoder process, not even a zombie, and no thread.
    void timeUp_fileLibsndfileNeverFinishes_windowRunsOnAndNothingIsLeft()
    {
        QFile file(QStringLiteral("timeup.wav"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(neverEndingWavBytes()), qint64(56));
        file.close();
        // A first time-up loads the module (its threads stay), so the second is the one counted.
        BoxCloser boxes;
        QVERIFY(countDownToTimeUp());
        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 1, BoxWithinMs);
        QTRY_COMPARE_WITH_TIMEOUT(childProcesses(), QStringList(), 1000);
        const int threadsBefore = threadCount();

        QElapsedTimer sinceTimeUp;
        QVERIFY(countDownToTimeUp());
        sinceTimeUp.start();
        // The window answers and counts: a five-minute countdown started now ticks while the
        // sound is still being decoded. Started first, as its tick must come before the decoding
        // bound, and reading /proc is slow on a busy machine.
        QTest::mouseClick(child("Button2"), Qt::LeftButton);
        QTest::mouseClick(child("Start"), Qt::LeftButton);
        // The decoder runs in a process of its own.
        const QStringList decoders = childProcesses();
        QCOMPARE(decoders.size(), 1);
        QVERIFY2(decoders.first().contains(QStringLiteral("ulmetra-sound")),
                 qPrintable(decoders.first()));

        m_clock.advance(1s);
        QTRY_COMPARE_WITH_TIMEOUT(fields(), (QStringList {" 0", " 4", "59"}), 1400);
        QCOMPARE(boxes.texts.size(), 1);

        QTRY_COMPARE_WITH_TIMEOUT(boxes.texts.size(), 2, BoxWithinMs);
        QVERIFY2(sinceTimeUp.elapsed() < BoxWithinMs,
                 qPrintable(QString::number(sinceTimeUp.elapsed())));
        QVERIFY2(boxes.texts.last().startsWith(QStringLiteral(
                     "効果音ファイル timeup.wav を再生できません: ファイルを読み取れません")),
                 qPrintable(boxes.texts.last()));
        QVERIFY(child<QTimer>("Timer1")->isActive());

        QCOMPARE(childProcesses(), QStringList());
        QTRY_COMPARE_WITH_TIMEOUT(threadCount(), threadsBefore, 1000);
    }

private:
    // A one-second countdown, typed and started as a user would; the second passes at once
    // rather than waited for. False when the countdown did not start.
    [[nodiscard]] bool countDownToTimeUp()
    {
        if (!ulmetra::ui::testing::startOneSecondCountdown(m_form.get()))
            return false;
        passTime(1s);
        return true;
    }

    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_workDir;  // the current directory, fresh for every test
};

QTEST_MAIN(TForm1SoundTest)
#include "tform1_sound_test.moc"
