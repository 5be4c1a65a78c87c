// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// Time-up as a desktop and a screen reader see it: a notification server and a task manager of
// the test's own on a private session bus (with-session-bus.sh), openbox on Xvfb (with-openbox.sh),
// real X input, and the accessibility bus that the session bus starts (at-spi2-core).

#include "notificationserver.h"
#include "taskbarlistener.h"
#include "tform1.h"
#include "windowtesting.h"
#include "x11desktop.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using ulmetra::ui::TForm1;
using ulmetra::ui::testing::NotificationServer;
using ulmetra::ui::testing::TaskbarListener;
namespace x11 = ulmetra::ui::testing::x11;

namespace {

constexpr int WaitMs = 20000;
// Places in the window's layout, which the window keeps on the test's screen.
constexpr QPoint SecondsField(328 + 52, 16 + 52);
constexpr QPoint StartButton(32 + 56, 360 + 36);
constexpr QPoint SoundCheckBox(352 + 12, 296 + 16);
const QString Attention = QStringLiteral("_NET_WM_STATE_DEMANDS_ATTENTION");

// The answer of a call, waited for with the event loop running: the window answers the
// accessibility bus from this very thread.
std::optional<QDBusMessage> callAndWait(const QDBusConnection &bus, const QDBusMessage &call)
{
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, WaitMs));
    if (!QTest::qWaitFor([&] { return watcher.isFinished(); }, WaitMs + 1000) || watcher.isError())
        return std::nullopt;
    return watcher.reply();
}

}  // namespace

// What a screen reader hears of the program: the events it asked the registry for, as they come
// over the accessibility bus.
class ScreenReaderListener : public QObject
{
    Q_OBJECT

public:
    // Connects to the accessibility bus, which the session bus starts, and asks the registry for
    // every object event, as a screen reader does at its start.
    bool start()
    {
        const auto address
            = callAndWait(QDBusConnection::sessionBus(),
                          QDBusMessage::createMethodCall(
                              QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                              QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (!address || address->arguments().isEmpty())
            return false;
        m_bus = QDBusConnection::connectToBus(address->arguments().first().toString(),
                                              QStringLiteral("screenreader"));
        if (!m_bus->isConnected())
            return false;
        // QtDBus delivers bus signals only to slots named by signature.
        for (const char *name : {"Announcement", "StateChanged"}) {
            if (!m_bus->connect(QString(), QString(), QStringLiteral("org.a11y.atspi.Event.Object"),
                                QLatin1String(name), this, SLOT(received(QDBusMessage))))
                return false;
        }
        return callAndWait(
                   *m_bus,
                   QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"),
                                                  QStringLiteral("/org/a11y/atspi/registry"),
                                                  QStringLiteral("org.a11y.atspi.Registry"),
                                                  QStringLiteral("RegisterEvent"))
                       << QStringLiteral("object:"))
            .has_value();
    }
    ~ScreenReaderListener() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("screenreader"));
    }

    QList<QDBusMessage> events;

    // What the object that sent the event calls itself and its role, asked over the bus.
    QString nameAndRoleOf(const QDBusMessage &event) const
    {
        const auto name = callAndWait(
            *m_bus,
            QDBusMessage::createMethodCall(event.service(), event.path(),
                                           QStringLiteral("org.freedesktop.DBus.Properties"),
                                           QStringLiteral("Get"))
                << QStringLiteral("org.a11y.atspi.Accessible") << QStringLiteral("Name"));
        const auto role = callAndWait(
            *m_bus,
            QDBusMessage::createMethodCall(event.service(), event.path(),
                                           QStringLiteral("org.a11y.atspi.Accessible"),
                                           QStringLiteral("GetRoleName")));
        if (!name || !role)
            return QString();
        return name->arguments().value(0).value<QDBusVariant>().variant().toString()
            + QLatin1Char('|') + role->arguments().value(0).toString();
    }

private slots:
    void received(const QDBusMessage &event) { events << event; }

private:
    std::optional<QDBusConnection> m_bus;
};

class TimeUpNoticeWmTest : public QObject, private ulmetra::ui::testing::WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void timeUp_notificationPosted_noAttentionAndDefaultActionActivatesWindow_data();
    void timeUp_notificationPosted_noAttentionAndDefaultActionActivatesWindow();
    void timeUp_noNotificationPosted_demandsAttention_data();
    void timeUp_noNotificationPosted_demandsAttention();
    void programEnd_afterTimeUp_withdrawsNotification();
    void programEnd_whileCounting_clearsTaskbarEntry();
    void timeUp_screenReaderListening_isToldTimeUp();

private:
    quintptr mainId() const { return m_form->winId(); }
    // Starts a two-second countdown once another program's window is active.
    void startTwoSecondsWhileOtherWindowActive();

    std::unique_ptr<NotificationServer> m_server;
    std::unique_ptr<QProcess> m_otherClient;
    QTemporaryDir m_workingDir;  // the working directory, without timeup.wav
};

void TimeUpNoticeWmTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus (with-session-bus.sh)");
    QVERIFY(m_workingDir.isValid());
    QVERIFY(QDir::setCurrent(m_workingDir.path()));
    QVERIFY2(!x11::rootWindows("_NET_SUPPORTING_WM_CHECK").isEmpty(), "no window manager runs");
}

void TimeUpNoticeWmTest::init()
{
    m_server = std::make_unique<NotificationServer>();
    QVERIFY(m_server->start());
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get(), WaitMs));
    child<QCheckBox>("CheckBox1")->setChecked(false);
}

void TimeUpNoticeWmTest::cleanup()
{
    m_form.reset();
    m_server.reset();
    if (m_otherClient) {
        m_otherClient->kill();
        m_otherClient->waitForFinished();
        m_otherClient.reset();
    }
}

void TimeUpNoticeWmTest::startTwoSecondsWhileOtherWindowActive()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_form->isActiveWindow(), WaitMs);
    QTest::mouseClick(child("Edit3"), Qt::LeftButton);
    QTest::keyClicks(child("Edit3"), "2");
    QTest::keyClick(child("Edit3"), Qt::Key_Tab);

    m_otherClient = std::make_unique<QProcess>();
    m_otherClient->start("xlogo", {});
    QVERIFY(m_otherClient->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(x11::activeWindow() != 0 && x11::activeWindow() != mainId(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isActiveWindow(), WaitMs);

    QTest::mouseClick(child("Start"), Qt::LeftButton);
    QVERIFY(child<QTimer>("Timer1")->isActive());
}

void TimeUpNoticeWmTest::timeUp_notificationPosted_noAttentionAndDefaultActionActivatesWindow_data()
{
    QTest::addColumn<bool>("minimised");
    QTest::newRow("behind another program's window") << false;
    QTest::newRow("minimised") << true;
}

void TimeUpNoticeWmTest::timeUp_notificationPosted_noAttentionAndDefaultActionActivatesWindow()
{
    QFETCH(bool, minimised);
    startTwoSecondsWhileOtherWindowActive();
    const quintptr other = x11::activeWindow();
    if (minimised) {
        QVERIFY(x11::minimise(mainId()));
        QTRY_VERIFY_WITH_TIMEOUT(!x11::isMapped(mainId()), WaitMs);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!child<QTimer>("Timer1")->isActive(), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->notified.size(), 1, WaitMs);

    // One notice for one time-up: the notification, and no attention request beside it.
    QTest::qWait(1000);
    QVERIFY(!x11::windowState(mainId()).contains(Attention));
    QCOMPARE(x11::activeWindow(), other);

    // The user clicks the notification: the window comes to the front with the focus.
    m_server->invokeDefaultAction(1);
    QTRY_VERIFY_WITH_TIMEOUT(x11::isMapped(mainId()), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), mainId(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->isActiveWindow(), WaitMs);
    const QList<quintptr> stacking = x11::rootWindows("_NET_CLIENT_LIST_STACKING");
    QVERIFY(stacking.indexOf(mainId()) > stacking.indexOf(other));
}

void TimeUpNoticeWmTest::timeUp_noNotificationPosted_demandsAttention_data()
{
    QTest::addColumn<bool>("serverRuns");
    QTest::addColumn<NotificationServer::Answer>("answer");
    QTest::newRow("no server on the bus") << false << NotificationServer::Answer::WithId;
    QTest::newRow("server answers with an error") << true << NotificationServer::Answer::WithError;
    // Asked once the answer is overdue (TimeUpNotice::ReplyTimeoutMs).
    QTest::newRow("server never answers") << true << NotificationServer::Answer::Never;
}

void TimeUpNoticeWmTest::timeUp_noNotificationPosted_demandsAttention()
{
    QFETCH(bool, serverRuns);
    QFETCH(NotificationServer::Answer, answer);
    if (!serverRuns)
        m_server->stop();
    m_server->answer = answer;
    startTwoSecondsWhileOtherWindowActive();
    QTRY_VERIFY_WITH_TIMEOUT(!child<QTimer>("Timer1")->isActive(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(x11::windowState(mainId()).contains(Attention), WaitMs);
    QCOMPARE(ulmetra::ui::testing::fieldTexts(m_form.get()), (QStringList {" 0", " 0", " 0"}));
}

void TimeUpNoticeWmTest::programEnd_afterTimeUp_withdrawsNotification()
{
    // The program itself, so that its end is a real end: the withdrawal must leave the process.
    m_form.reset();
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setWorkingDirectory(m_workingDir.path());
    program.start(QStringLiteral(ULMETRA_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(x11::windowsOfProcess(program.processId()).size(), 1, WaitMs);
    const quintptr main = x11::windowsOfProcess(program.processId()).first();
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), main, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!x11::inside(main).isNull(), WaitMs);
    const QPoint origin = x11::inside(main).topLeft();
    QVERIFY(x11::clickAt(origin + SoundCheckBox));
    QVERIFY(x11::clickAt(origin + SecondsField));
    QVERIFY(x11::run("xdotool", {"type", "1"}));
    QVERIFY(x11::clickAt(origin + StartButton));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->notified.size(), 1, WaitMs);
    QCOMPARE(m_server->notified.first().summary, QStringLiteral("タイムアップ"));
    QTest::qWait(200);
    QVERIFY(m_server->closed.isEmpty());

    QVERIFY(x11::closeThroughWindowManager(main));
    QVERIFY(program.waitForFinished(WaitMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->closed, QList<uint> {1}, WaitMs);
}

void TimeUpNoticeWmTest::programEnd_whileCounting_clearsTaskbarEntry()
{
    // The program itself, so that its end is a real end: the clearing Update must leave the
    // process before it exits.
    m_form.reset();
    TaskbarListener taskbar;
    QVERIFY(taskbar.start());
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.setWorkingDirectory(m_workingDir.path());
    program.start(QStringLiteral(ULMETRA_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(x11::windowsOfProcess(program.processId()).size(), 1, WaitMs);
    const quintptr main = x11::windowsOfProcess(program.processId()).first();
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), main, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!x11::inside(main).isNull(), WaitMs);
    const QPoint origin = x11::inside(main).topLeft();
    QVERIFY(x11::clickAt(origin + SecondsField));
    QVERIFY(x11::run("xdotool", {"type", "59"}));
    QVERIFY(x11::clickAt(origin + StartButton));
    QTRY_COMPARE_WITH_TIMEOUT(taskbar.shown(), QStringList {"1.00"}, WaitMs);
    const QString programBus = taskbar.updates.first().sender;

    QVERIFY(x11::closeThroughWindowManager(main));
    QVERIFY(program.waitForFinished(WaitMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(taskbar.shown(programBus).constLast(), QStringLiteral("none"),
                              WaitMs);
}

void TimeUpNoticeWmTest::timeUp_screenReaderListening_isToldTimeUp()
{
    ScreenReaderListener screenReader;
    QVERIFY2(screenReader.start(), "no accessibility bus (at-spi2-core's launcher and registry)");
    QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), WaitMs);
    // Qt asks the registry what is listened for once it hears of a new listener.
    QTest::qWait(500);
    screenReader.events.clear();
    startTwoSecondsWhileOtherWindowActive();
    QTRY_VERIFY_WITH_TIMEOUT(!child<QTimer>("Timer1")->isActive(), WaitMs);

    // Qt 6.8 announces; Qt 6.4 to 6.7 show a notification object (see timeupannouncement.h).
    const auto isTold = [](const QDBusMessage &event) {
        const QVariantList arguments = event.arguments();
        if (event.member() == QLatin1String("Announcement"))
            return true;
        return event.member() == QLatin1String("StateChanged")
            && arguments.value(0).toString() == QLatin1String("showing")
            && arguments.value(1).toInt() == 1;
    };
    std::optional<QDBusMessage> told;
    QVERIFY(QTest::qWaitFor(
        [&] {
            for (const QDBusMessage &event : std::as_const(screenReader.events)) {
                if (isTold(event)) {
                    told = event;
                    return true;
                }
            }
            return false;
        },
        WaitMs));
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QCOMPARE(told->member(), QStringLiteral("Announcement"));
    // ATSPI_LIVE_ASSERTIVE
    QCOMPARE(told->arguments().value(1).toInt(), 2);
    QCOMPARE(told->arguments().value(3).value<QDBusVariant>().variant().toString(),
             QStringLiteral("タイムアップ"));
#else
    QCOMPARE(screenReader.nameAndRoleOf(*told), QStringLiteral("タイムアップ|notification"));
#endif
}

QTEST_MAIN(TimeUpNoticeWmTest)

#include "timeupnotice_wm_test.moc"
