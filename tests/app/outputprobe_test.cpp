// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// The probe of the compositor and the X server, in a session of headless weston with Xwayland
// (with-weston.sh), and against servers that take a connection and never answer: the probe comes
// back with what answered, and leaves no child behind.

#include "outputprobe.h"
#include "platformchoice.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using ulmetra::app::OutputPixels;
using ulmetra::app::PixelSize;
using ulmetra::app::ProbeLimit;
using ulmetra::app::probeOutputPixels;

namespace {

// A listening socket that takes every connection (the kernel completes it) and never reads or
// writes: a server that hangs. An empty path binds X's abstract socket of display displayNumber.
class SilentServer
{
public:
    SilentServer() = default;
    Q_DISABLE_COPY_MOVE(SilentServer)
    ~SilentServer()
    {
        if (m_fd >= 0)
            close(m_fd);
    }

    bool listenAt(const QByteArray &path) { return listenOn(path, false); }
    // Linux's libxcb tries the abstract socket "\0/tmp/.X11-unix/X<n>" first.
    bool listenAsXDisplay(int displayNumber)
    {
        return listenOn("/tmp/.X11-unix/X" + QByteArray::number(displayNumber), true);
    }

private:
    bool listenOn(const QByteArray &path, bool abstract)
    {
        m_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        const int offset = abstract ? 1 : 0;
        std::memcpy(address.sun_path + offset, path.constData(), path.size());
        const auto length
            = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size());
        return m_fd >= 0 && bind(m_fd, reinterpret_cast<sockaddr *>(&address), length) == 0
            && listen(m_fd, 8) == 0;
    }

    int m_fd = -1;
};

// A display number with no X server, nor anything else, on it.
int freeDisplayNumber()
{
    for (int number = 900; number < 1000; ++number) {
        SilentServer probe;
        if (probe.listenAsXDisplay(number)
            && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
            return number;
    }
    return -1;
}

bool noChildLeft()
{
    return waitpid(-1, nullptr, WNOHANG) < 0 && errno == ECHILD;
}

}  // namespace

class OutputProbeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void probe_westonSession_bothSidesNameItsOutput();
    void probe_someServersSilentOrAbsent_onlyTheOthersAnswer_data();
    void probe_someServersSilentOrAbsent_onlyTheOthersAnswer();

private:
    QByteArray m_waylandDisplay;
    QByteArray m_display;
};

void OutputProbeTest::initTestCase()
{
    m_waylandDisplay = qgetenv("WAYLAND_DISPLAY");
    m_display = qgetenv("DISPLAY");
    QVERIFY2(!m_waylandDisplay.isEmpty() && !m_display.isEmpty(),
             "needs a Wayland session with Xwayland (with-weston.sh)");
    // weston starts Xwayland for the first X client; here that start has all the time it needs,
    // so that no probe below waits for it.
    const OutputPixels first = probeOutputPixels(std::chrono::seconds(30));
    QVERIFY(first.wayland && first.x11);
}

void OutputProbeTest::init()
{
    // Every case starts with the session's own servers.
    qputenv("WAYLAND_DISPLAY", m_waylandDisplay);
    qputenv("DISPLAY", m_display);
    QVERIFY(noChildLeft());
}

void OutputProbeTest::cleanup()
{
    qputenv("WAYLAND_DISPLAY", m_waylandDisplay);
    qputenv("DISPLAY", m_display);
}

void OutputProbeTest::probe_westonSession_bothSidesNameItsOutput()
{
    const OutputPixels outputs = probeOutputPixels(ProbeLimit);

    // Headless weston's one output, 1024 x 640 at scale 1, which Xwayland shows X clients whole.
    const std::vector<PixelSize> westonOutput {{1024, 640}};
    QVERIFY(outputs.wayland);
    QVERIFY(*outputs.wayland == westonOutput);
    QVERIFY(outputs.x11);
    QVERIFY(*outputs.x11 == westonOutput);
    QVERIFY(noChildLeft());
}

void OutputProbeTest::probe_someServersSilentOrAbsent_onlyTheOthersAnswer_data()
{
    // Each server is "session" (weston or its Xwayland), "silent" (takes the connection and never
    // answers) or "absent" (nothing listens).
    QTest::addColumn<QString>("compositor");
    QTest::addColumn<QString>("xServer");

    QTest::newRow("silent compositor, session's X server") << "silent"
                                                           << "session";
    QTest::newRow("session's compositor, silent X server") << "session"
                                                           << "silent";
    QTest::newRow("both silent") << "silent"
                                 << "silent";
    QTest::newRow("no compositor, session's X server") << "absent"
                                                       << "session";
    QTest::newRow("session's compositor, no X server") << "session"
                                                       << "absent";
}

void OutputProbeTest::probe_someServersSilentOrAbsent_onlyTheOthersAnswer()
{
    QFETCH(QString, compositor);
    QFETCH(QString, xServer);

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    SilentServer silentCompositor;
    if (compositor == QLatin1String("silent")) {
        const QByteArray path
            = QFile::encodeName(scratch.filePath(QStringLiteral("wayland-silent")));
        QVERIFY(silentCompositor.listenAt(path));
        qputenv("WAYLAND_DISPLAY", path);
    } else if (compositor == QLatin1String("absent")) {
        qputenv("WAYLAND_DISPLAY", QFile::encodeName(scratch.filePath(QStringLiteral("none"))));
    }
    SilentServer silentXServer;
    const int displayNumber = freeDisplayNumber();
    QVERIFY(displayNumber >= 0);
    if (xServer == QLatin1String("silent"))
        QVERIFY(silentXServer.listenAsXDisplay(displayNumber));
    if (xServer != QLatin1String("session"))
        qputenv("DISPLAY", ":" + QByteArray::number(displayNumber));

    const OutputPixels outputs = probeOutputPixels(ProbeLimit);

    QCOMPARE(outputs.wayland.has_value(), compositor == QLatin1String("session"));
    QCOMPARE(outputs.x11.has_value(), xServer == QLatin1String("session"));
    if (outputs.wayland)
        QVERIFY(!outputs.wayland->empty());
    if (outputs.x11)
        QVERIFY(!outputs.x11->empty());
    // A child that waited on a silent server was ended, and every child was reaped.
    QVERIFY(noChildLeft());
}

QTEST_GUILESS_MAIN(OutputProbeTest)

#include "outputprobe_test.moc"
