// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// The installed program started as a desktop's menu starts it: `gio launch` on the installed
// desktop entry, with the prefix's bin on PATH, from a folder without timeup.wav. Run under a
// window manager on a private X server, against a private PulseAudio whose null sink's monitor is
// recorded. With every setting at its default, a 2 s countdown typed and started with real X input
// ends with the installed chime and no error box; the same program started by hand in a folder
// without timeup.wav still shows the error box.
//
// The program is the build, installed into a prefix of the test's own; or, when the environment
// names ULMETRA_INSTALLED_PREFIX, the one installed there already (from the Debian package).

#include "applicationsetup.h"
#include "pulseserver.h"
#include "soundanalysis.h"
#include "soundfile.h"
#include "tform1.h"
#include "windowtesting.h"
#include "x11desktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

using ulmetra::test::heard;
using ulmetra::test::heardWhole;
using ulmetra::test::PulseServer;
namespace x11 = ulmetra::ui::testing::x11;

class DesktopLaunchTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void menuStart_countdownEnds_playsInstalledChime();
    void handStartWithoutSound_countdownEnds_showsErrorBox();

private:
    // What a desktop session gives the programs it starts: the prefix's bin on PATH, the sound
    // server, and no Qt platform chosen.
    QProcessEnvironment desktopEnvironment() const;
    QString folderWithoutSound() const;
    // Waits for the started program's window; sets m_window and m_pid.
    void findLaunchedWindow();
    QString workingDirectory() const;  // of the started program
    // With real X input: a click on the seconds field, 2 typed, a click on スタート.
    void startTwoSecondCountdown();

    QString prefix() const { return m_prefix; }
    QString installedChime() const
    {
        return prefix() + QStringLiteral("/share/ulmetra/timeup.wav");
    }
    // The program's visible windows: its main window, and an error box while one is open.
    QStringList visibleWindows() const
    {
        return x11::output("xdotool", {"search", "--onlyvisible", "--pid", QString::number(m_pid)})
            .split(u'\n', Qt::SkipEmptyParts);
    }

    QTemporaryDir m_work;
    QString m_prefix;  // where the program under test is installed
    PulseServer m_server;
    QPoint m_secondsField;  // centres of the controls clicked, in the window's inside
    QPoint m_startButton;
    pid_t m_pid = 0;  // of the launched program
    quintptr m_window = 0;
};

void DesktopLaunchTest::initTestCase()
{
    QStringList missing = PulseServer::missingTools();
    for (const char *tool : {"gio", "xdotool", "xwininfo", "wmctrl"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty())
            missing << QLatin1String(tool);
    }
    QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u' ') + " not installed"));
    QVERIFY(m_work.isValid());

    m_prefix = qEnvironmentVariable("ULMETRA_INSTALLED_PREFIX");
    if (m_prefix.isEmpty()) {
        m_prefix = m_work.filePath(QStringLiteral("prefix"));
        QProcess install;
        install.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        install.start(QStringLiteral(ULMETRA_CMAKE),
                      {QStringLiteral("--install"), QStringLiteral(ULMETRA_BUILD_DIR),
                       QStringLiteral("--prefix"), m_prefix});
        QVERIFY(install.waitForFinished(120'000));
        QCOMPARE(install.exitCode(), 0);
    }
    qInfo("Testing the program installed in %s", qPrintable(m_prefix));
    QVERIFY(QFileInfo::exists(installedChime()));

    QVERIFY(m_server.start());

    // Where the controls are, asked of the window as built on this screen.
    ulmetra::app::prepareApplication();
    ulmetra::ui::TForm1 form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const auto centre = [&form](const char *name) {
        const QWidget *control = ulmetra::ui::testing::childOf(&form, name);
        return control->mapTo(&form, control->rect().center());
    };
    m_secondsField = centre("Edit3");
    m_startButton = centre("Start");
}

void DesktopLaunchTest::cleanup()
{
    if (m_pid <= 0)
        return;
    // Closed as a user closes it, or ended if that does not do.
    if (m_window)
        x11::closeThroughWindowManager(m_window);
    const auto gone = [this] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
        return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
    };
    if (!QTest::qWaitFor(gone, 5000)) {
        ::kill(m_pid, SIGKILL);
        QVERIFY(QTest::qWaitFor(gone, 5000));
    }
    m_pid = 0;
    m_window = 0;
}

QProcessEnvironment DesktopLaunchTest::desktopEnvironment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"),
                       prefix() + QStringLiteral("/bin:")
                           + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(m_server.serverAddress()));
    // A desktop chooses no Qt platform: the program picks X11 for itself on this display.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    return environment;
}

QString DesktopLaunchTest::folderWithoutSound() const
{
    const QString folder = m_work.filePath(QStringLiteral("no-sound"));
    return QDir().mkpath(folder) ? folder : QString();
}

void DesktopLaunchTest::findLaunchedWindow()
{
    // Our own window for the click points is gone; the one titled ウルメトラ is the launched one.
    QTRY_VERIFY_WITH_TIMEOUT(
        (m_window = x11::output("xdotool", {"search", "--onlyvisible", "--name", "ウルメトラ"})
                        .section(u'\n', 0, 0)
                        .toULongLong())
            != 0,
        30'000);
    m_pid = pid_t(x11::output("xdotool", {"getwindowpid", QString::number(m_window)}).toInt());
    QVERIFY(m_pid > 0);
}

QString DesktopLaunchTest::workingDirectory() const
{
    return QFileInfo(QStringLiteral("/proc/%1/cwd").arg(m_pid)).canonicalFilePath();
}

void DesktopLaunchTest::startTwoSecondCountdown()
{
    // The window manager activates a new window; the typed digit goes to the active one.
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), m_window, 10'000);
    const QRect inside = x11::inside(m_window);
    QVERIFY(!inside.isEmpty());
    QVERIFY(x11::clickAt(inside.topLeft() + m_secondsField));
    QVERIFY(x11::run("xdotool", {"type", "2"}).has_value());
    QVERIFY(x11::clickAt(inside.topLeft() + m_startButton));
}

void DesktopLaunchTest::menuStart_countdownEnds_playsInstalledChime()
{
    // The launcher's own folder holds no timeup.wav: only the entry's Path can lead to the chime.
    QProcess gio;
    gio.setProcessEnvironment(desktopEnvironment());
    gio.setWorkingDirectory(folderWithoutSound());
    gio.setProcessChannelMode(QProcess::ForwardedChannels);
    gio.start(QStringLiteral("gio"),
              {QStringLiteral("launch"),
               prefix() + QStringLiteral("/share/applications/io.github.ulmetra.Ulmetra.desktop")});
    QVERIFY(gio.waitForFinished(30'000));
    QCOMPARE(gio.exitCode(), 0);
    findLaunchedWindow();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(workingDirectory(),
             QFileInfo(prefix() + QStringLiteral("/share/ulmetra")).canonicalFilePath());

    QProcess recorder;
    QVERIFY(m_server.startRecording(recorder, m_work.filePath(QStringLiteral("heard.wav"))));
    startTwoSecondCountdown();
    if (QTest::currentTestFailed())
        return;

    // Two seconds later the sound starts, and it closes its output after the last frame.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.sinkInputs().size(), 1, 10'000);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.sinkInputs(), QStringList(), 10'000);
    QVERIFY(PulseServer::stopRecording(recorder));
    QCOMPARE(visibleWindows(), QStringList {QString::number(m_window)});

    const auto chime = ulmetra::sound::decodeSoundFile(installedChime().toStdString());
    QVERIFY2(chime.ok(), chime.error.c_str());
    const auto recording = ulmetra::sound::decodeSoundFile(
        m_work.filePath(QStringLiteral("heard.wav")).toStdString());
    QVERIFY2(recording.ok(), recording.error.c_str());
    const auto inFile = heard(chime.sound);
    const auto played = heard(recording.sound);
    const QString measured = QStringLiteral("heard %1 s at RMS %2; the chime %3 s at RMS %4")
                                 .arg(played.audibleSeconds)
                                 .arg(played.rms)
                                 .arg(inFile.audibleSeconds)
                                 .arg(inFile.rms);
    QVERIFY2(heardWhole(played, inFile), qPrintable(measured));
}

// The installed chime is found only through the working directory: the same program started by
// hand elsewhere reports the missing file, in the one error box, and plays nothing.
void DesktopLaunchTest::handStartWithoutSound_countdownEnds_showsErrorBox()
{
    const QString folder = folderWithoutSound();
    QProcess program;
    program.setProcessEnvironment(desktopEnvironment());
    program.setWorkingDirectory(folder);
    program.setProgram(prefix() + QStringLiteral("/bin/ulmetra"));
    qint64 pid = 0;
    QVERIFY(program.startDetached(&pid));
    m_pid = pid_t(pid);
    findLaunchedWindow();
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(m_pid, pid_t(pid));
    QCOMPARE(workingDirectory(), QFileInfo(folder).canonicalFilePath());

    startTwoSecondCountdown();
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(visibleWindows().size(), 2, 10'000);
    QCOMPARE(m_server.sinkInputs(), QStringList());
}

QTEST_MAIN(DesktopLaunchTest)
#include "desktoplaunch_test.moc"
