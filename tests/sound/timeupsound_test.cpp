// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// TimeUpSound on its own: what is loaded when, and where the sound module may come from. The
// failures to play a sound are tested through the window (tform1_sound_test). The process points
// PULSE_SERVER at a socket that does not exist, so the machine's own sound set-up plays no part.

#include "mappedlibraries.h"
#include "soundmodule.h"
#include "timeupsound.h"
#include "wavbytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using ulmetra::core::Error;
using ulmetra::sound::SoundModuleEntryName;
using ulmetra::sound::TimeUpSound;
using ulmetra::test::mappedSoundLibraries;
using ulmetra::test::pcm16Samples;
using ulmetra::test::wavBytes;
using ulmetra::test::WavEncoding;

namespace {

constexpr char CannotPlay[] = "効果音ファイル timeup.wav を再生できません: ";
constexpr char CannotLoad[] = "効果音を鳴らす部品を読み込めません: ";

QString playError(TimeUpSound &sound)
{
    try {
        sound.play();
    } catch (const Error &error) {
        return QString::fromUtf8(error.what());
    }
    return QStringLiteral("(no error)");
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class TimeUpSoundTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(m_home.filePath("no-server.sock")));
        m_originalDir = QDir::currentPath();
    }

    void init()
    {
        m_workDir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_workDir->isValid());
        QVERIFY(QDir::setCurrent(m_workDir->path()));
    }

    void cleanup() { QDir::setCurrent(m_originalDir); }

    // Runs first: once any test has played, the libraries stay mapped.
    void construct_beforeFirstPlay_mapsNoSoundLibrary()
    {
        TimeUpSound sound;
        QCOMPARE(mappedSoundLibraries(), QStringList());

        // The check above can see the libraries: a first play, even of a missing file, maps them.
        QVERIFY(playError(sound).startsWith(QString::fromUtf8(CannotPlay)));
        QCOMPARE(mappedSoundLibraries(),
                 QStringList({"ulmetra-sound", "libQt6Multimedia", "libsndfile", "libpulse"}));
    }

    void play_moduleUnavailable_throwsLoadError_data()
    {
        QTest::addColumn<QString>("modulePath");
        QTest::addColumn<QString>("expected");

        const QString dir = m_home.path();
        QVERIFY(writeFile(dir + QStringLiteral("/garbage.so"), QByteArray(4096, 'x')));
        QTest::newRow("no such file") << dir + QStringLiteral("/absent.so") << "が見つかりません";
        QTest::newRow("not a shared object") << dir + QStringLiteral("/garbage.so") << "garbage.so";
        QTest::newRow("no entry point")
            << QStringLiteral(ULMETRA_STUB_MODULE) << QString::fromLatin1(SoundModuleEntryName);
        // A module in the current directory must never be picked up: that would run code from
        // wherever the user happens to start the program.
        QTest::newRow("relative name of a real module")
            << QStringLiteral("ulmetra-sound.so") << "が見つかりません";
    }

    void play_moduleUnavailable_throwsLoadError()
    {
        QFETCH(QString, modulePath);
        QFETCH(QString, expected);

        const QStringList realModules = TimeUpSound::defaultModulePaths();
        for (const QString &real : realModules)
            QFile::copy(real, QStringLiteral("ulmetra-sound.so"));
        QVERIFY(QFile::exists(QStringLiteral("ulmetra-sound.so")));
        QVERIFY(writeFile(QStringLiteral("timeup.wav"),
                          wavBytes(WavEncoding::Pcm, 1, 8000, 16, pcm16Samples(1000, 800))));

        TimeUpSound sound({modulePath});
        const QString error = playError(sound);
        QVERIFY2(error.startsWith(QString::fromUtf8(CannotLoad)), qPrintable(error));
        QVERIFY2(error.contains(expected), qPrintable(error));
    }

    void defaultModulePaths_fromBuildTree_areAbsoluteAndFindModule()
    {
        const QStringList paths = TimeUpSound::defaultModulePaths();
        QVERIFY(!paths.isEmpty());
        for (const QString &path : paths)
            QVERIFY2(QDir::isAbsolutePath(path), qPrintable(path));
        // The first place is where an install puts the module, beside the program's folder.
        QVERIFY2(paths.first().startsWith(QDir::cleanPath(QCoreApplication::applicationDirPath()
                                                          + QStringLiteral("/.."))),
                 qPrintable(paths.first()));
        QVERIFY(std::any_of(paths.begin(), paths.end(),
                            [](const QString &path) { return QFile::exists(path); }));
    }

    // A playback may report while it ends: the sound ends it while the handler and the queue
    // its reports go through still live, and a report that comes too late is dropped.
    void destroy_playbackReportsAsItEnds_endsPlaybackFirst()
    {
        // The module with a decoder beside it, as TimeUpSound expects.
        const QString modulePath = m_workDir->filePath(QStringLiteral("reportingmodule.so"));
        QVERIFY(QFile::copy(QStringLiteral(ULMETRA_REPORTING_MODULE), modulePath));
        const QString decoderPath = m_workDir->filePath(QStringLiteral(ULMETRA_SOUND_DECODER_NAME));
        QVERIFY(writeFile(decoderPath, "#!/bin/sh\n"));
        QVERIFY(QFile::setPermissions(decoderPath, QFile::ReadOwner | QFile::ExeOwner));

        QStringList reports;
        auto sound = std::make_unique<TimeUpSound>(QStringList {modulePath});
        sound->setLateFailureHandler([&reports](const QString &message) { reports << message; });
        sound->play();
        // The next time-up ends the first playback; its report comes from the event loop.
        sound->play();
        QTRY_COMPARE(reports, QStringList {QString::fromUtf8(CannotPlay) + "ended"});

        sound.reset();
        QCoreApplication::processEvents();
        QCOMPARE(reports.size(), 1);
    }

private:
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_workDir;  // the current directory, fresh for every row
    QString m_originalDir;
};

QTEST_GUILESS_MAIN(TimeUpSoundTest)
#include "timeupsound_test.moc"
