// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// TimeUpNotice against a notification server of the test's own on a private session bus
// (with-session-bus.sh), with plain windows offscreen.

#include "notificationserver.h"
#include "timeupnotice.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <memory>

using ulmetra::ui::TimeUpNotice;
using ulmetra::ui::testing::NotificationServer;

namespace {

// Polling macros return as soon as their condition holds, so this long limit is spent in full only
// when a check fails.
constexpr int WaitMs = 10000;
const QString NoBusName = QStringLiteral("nobus");

}  // namespace

// Each test drives a notice on the window and reads the result from the server's records: notified
// for calls that arrived, closed for ids withdrawn, unanswered for calls held back. D-Bus traffic
// needs the event loop, so checks for something expected poll, while checks that nothing more
// happens let a fixed time pass first.
class TimeUpNoticeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void post_withServer_carriesModeSoundAndProgram_data();
    void post_withServer_carriesModeSoundAndProgram();
    void defaultAction_ofOwnNotification_activatesWindow_data();
    void defaultAction_ofOwnNotification_activatesWindow();
    void withdraw_afterPost_closesOwnNotificationOnce_data();
    void withdraw_afterPost_closesOwnNotificationOnce();
    void withdraw_twoNotices_eachClosesOnlyItsOwn();
    void post_notPossible_reportsNotPostedWithoutWaiting_data();
    void post_notPossible_reportsNotPostedWithoutWaiting();
    void withdraw_beforeFailedAnswer_reportsNothing();
    void post_answeredLate_withdrawnAtAnswerOnlyAfterLimit_data();
    void post_answeredLate_withdrawnAtAnswerOnlyAfterLimit();

private:
    std::unique_ptr<NotificationServer> m_server;
    std::unique_ptr<QWidget> m_window;
};

void TimeUpNoticeTest::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus (with-session-bus.sh)");
}

// Runs before every data row, not just every test. The new server makes ids start again at 1, and
// the literal ids 1 and 2 in the expectations depend on that.
void TimeUpNoticeTest::init()
{
    m_server = std::make_unique<NotificationServer>();
    QVERIFY(m_server->start());
    m_window = std::make_unique<QWidget>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void TimeUpNoticeTest::cleanup()
{
    // The window goes first, while the server is still there, in the reverse order of init.
    m_window.reset();
    m_server.reset();
}

void TimeUpNoticeTest::post_withServer_carriesModeSoundAndProgram_data()
{
    QTest::addColumn<QString>("modeName");
    QTest::addColumn<bool>("soundPlayed");
    QTest::newRow("countdown, sound ticked") << QStringLiteral("減算タイマー") << true;
    QTest::newRow("countdown, sound unticked") << QStringLiteral("減算タイマー") << false;
    QTest::newRow("count-up, sound ticked") << QStringLiteral("積算タイマー") << true;
    QTest::newRow("count-up, sound unticked") << QStringLiteral("積算タイマー") << false;
}

void TimeUpNoticeTest::post_withServer_carriesModeSoundAndProgram()
{
    QFETCH(QString, modeName);
    QFETCH(bool, soundPlayed);
    auto *notice = new TimeUpNotice(m_window.get());
    // The spy is attached before post, so a report made during the call itself would be counted
    // too.
    QSignalSpy notPosted(notice, &TimeUpNotice::notPosted);

    notice->post(modeName, soundPlayed);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->notified.size(), 1, WaitMs);
    const auto &call = m_server->notified.first();
    QCOMPARE(call.appName, QStringLiteral("ウルメトラ"));
    // In the notification protocol 0 asks for a new notification; another value would replace the
    // one with that id.
    QCOMPARE(call.replacesId, 0u);
    QCOMPARE(call.appIcon, QStringLiteral("io.github.ulmetra.Ulmetra"));
    QCOMPARE(call.summary, QStringLiteral("タイムアップ"));
    QCOMPARE(call.body, modeName);
    // Actions travel as a flat list of key and label pairs, so a single action takes two entries.
    QCOMPARE(call.actions.size(), 2);
    QCOMPARE(call.actions.first(), QStringLiteral("default"));
    QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("io.github.ulmetra.Ulmetra"));
    // When the program plays no sound the hint must be missing altogether, not merely false; its
    // value is therefore compared only in the ticked rows.
    QCOMPARE(call.hints.contains(QStringLiteral("suppress-sound")), soundPlayed);
    if (soundPlayed)
        QCOMPARE(call.hints.value(QStringLiteral("suppress-sound")).toBool(), true);
    // -1 leaves the time of expiry to the server.
    QCOMPARE(call.expireTimeoutMs, -1);
    // The answer came and was taken: nothing asks for attention.
    QTest::qWait(100);
    QCOMPARE(notPosted.size(), 0);
    QVERIFY(m_server->closed.isEmpty());
}

void TimeUpNoticeTest::defaultAction_ofOwnNotification_activatesWindow_data()
{
    QTest::addColumn<bool>("ownId");
    QTest::newRow("its own notification") << true;
    QTest::newRow("another program's") << false;
}

void TimeUpNoticeTest::defaultAction_ofOwnNotification_activatesWindow()
{
    QFETCH(bool, ownId);
    auto *notice = new TimeUpNotice(m_window.get());
    notice->post(QStringLiteral("減算タイマー"), true);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->notified.size(), 1, WaitMs);
    // A second window takes the activation first; otherwise the notice's window would already be
    // active and the click would prove nothing.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!m_window->isActiveWindow());
    // The answer with the id reaches the notice before the user can click.
    QTest::qWait(100);

    // 1 is the id the new server gave to the only post; 77 was given to nobody, so it stands for
    // another program's notification.
    m_server->invokeDefaultAction(ownId ? 1 : 77);
    if (ownId) {
        QVERIFY(QTest::qWaitForWindowActive(m_window.get(), WaitMs));
    } else {
        // There is no event to wait for when nothing should happen, so the other window must still
        // be active after a fixed time.
        QTest::qWait(300);
        QVERIFY(other.isActiveWindow());
    }
}

void TimeUpNoticeTest::withdraw_afterPost_closesOwnNotificationOnce_data()
{
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("byDestruction");
    QTest::newRow("withdraw after the answer") << true << false;
    QTest::newRow("withdraw before the answer") << false << false;
    QTest::newRow("destroyed after the answer") << true << true;
}

void TimeUpNoticeTest::withdraw_afterPost_closesOwnNotificationOnce()
{
    QFETCH(bool, answered);
    QFETCH(bool, byDestruction);
    auto *notice = new TimeUpNotice(m_window.get());
    notice->post(QStringLiteral("減算タイマー"), false);
    // The unanswered row skips this wait, so that withdraw runs before the notice has learned its
    // id. The close can then be sent only once the answer brings the id, and the same list {1} is
    // expected.
    if (answered)
        QTRY_COMPARE_WITH_TIMEOUT(m_server->notified.size(), 1, WaitMs);
    QTest::qWait(answered ? 100 : 0);

    if (byDestruction)
        delete notice;
    else
        notice->withdraw();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->closed, QList<uint> {1}, WaitMs);
    // A second withdraw must send no second close. After destruction the pointer no longer refers
    // to an object, so that row leaves it out.
    if (!byDestruction)
        notice->withdraw();
    // The poll above stops at the first match; an extra close would arrive during this time and
    // make the list longer than {1}.
    QTest::qWait(200);
    QCOMPARE(m_server->closed, QList<uint> {1});
}

void TimeUpNoticeTest::withdraw_twoNotices_eachClosesOnlyItsOwn()
{
    // Two programs' windows on one desktop: each withdraws only the notification it posted.
    QWidget secondWindow;
    auto *first = new TimeUpNotice(m_window.get());
    auto *second = new TimeUpNotice(&secondWindow);
    first->post(QStringLiteral("減算タイマー"), true);
    // Waiting for the first call to arrive before the second post fixes the ids: first holds 1,
    // second holds 2.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->notified.size(), 1, WaitMs);
    second->post(QStringLiteral("積算タイマー"), true);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->notified.size(), 2, WaitMs);
    QTest::qWait(100);

    // The later notice withdraws first, so closed must grow to {2} and then {2, 1}; a notice that
    // closed the wrong id would break this order.
    second->withdraw();
    QTRY_COMPARE_WITH_TIMEOUT(m_server->closed, QList<uint> {2}, WaitMs);
    first->withdraw();
    // The parentheses keep the comma inside the braces from splitting the macro's argument.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->closed, (QList<uint> {2, 1}), WaitMs);
}

void TimeUpNoticeTest::post_notPossible_reportsNotPostedWithoutWaiting_data()
{
    QTest::addColumn<QString>("server");
    // The earliest time at which the report may come. Only a silent server has a lower bound,
    // because there the notice has to wait for its own limit; the other failures may be told at
    // once.
    QTest::addColumn<int>("atLeastMs");
    QTest::newRow("no bus") << QStringLiteral("no bus") << 0;
    QTest::newRow("no server on the bus") << QStringLiteral("none") << 0;
    QTest::newRow("server answers with an error") << QStringLiteral("error") << 0;
    QTest::newRow("server never answers")
        << QStringLiteral("never") << TimeUpNotice::ReplyTimeoutMs / 2;
}

void TimeUpNoticeTest::post_notPossible_reportsNotPostedWithoutWaiting()
{
    QFETCH(QString, server);
    QFETCH(int, atLeastMs);
    if (server == QLatin1String("none"))
        m_server->stop();
    m_server->answer = server == QLatin1String("error") ? NotificationServer::Answer::WithError
                                                        : NotificationServer::Answer::Never;
    // The socket path does not exist, so this connection is never connected. It is made in every
    // row but handed only to the notice of the "no bus" row.
    const QDBusConnection noBus = QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/ulmetra-test-bus"), NoBusName);
    auto *notice = server == QLatin1String("no bus") ? new TimeUpNotice(m_window.get(), noBus)
                                                     : new TimeUpNotice(m_window.get());
    QSignalSpy notPosted(notice, &TimeUpNotice::notPosted);

    QElapsedTimer clock;
    // One clock serves both checks: how long post itself took, and later how long the report took
    // to come.
    clock.start();
    notice->post(QStringLiteral("減算タイマー"), true);
    // The window's thread never waits: post returns at once and the event loop runs on.
    QVERIFY2(clock.elapsed() < 50,
             qPrintable(QStringLiteral("post took %1 ms").arg(clock.elapsed())));
    QTRY_COMPARE_WITH_TIMEOUT(notPosted.size(), 1, TimeUpNotice::ReplyTimeoutMs + WaitMs);
    QVERIFY2(clock.elapsed() >= atLeastMs,
             qPrintable(QStringLiteral("told after %1 ms").arg(clock.elapsed())));
    // Leaves time for a second report of the same failure; exactly one is allowed.
    QTest::qWait(200);
    QCOMPARE(notPosted.size(), 1);
    QVERIFY(m_server->closed.isEmpty());
    delete notice;
    // Frees the name: connectToBus returns the existing connection when its name is already in
    // use.
    QDBusConnection::disconnectFromBus(NoBusName);
}

void TimeUpNoticeTest::withdraw_beforeFailedAnswer_reportsNothing()
{
    // Start came before the server refused: the time-up it was for needs no attention any more.
    m_server->answer = NotificationServer::Answer::WithError;
    auto *notice = new TimeUpNotice(m_window.get());
    QSignalSpy notPosted(notice, &TimeUpNotice::notPosted);
    notice->post(QStringLiteral("減算タイマー"), true);
    // No event loop runs between post and withdraw, so the refusal can only be handled after the
    // withdrawal.
    notice->withdraw();
    // The call still reaches the server, which shows that a refusal was really given and then
    // ignored.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->notified.size(), 1, WaitMs);
    QTest::qWait(300);
    QCOMPARE(notPosted.size(), 0);
    QVERIFY(m_server->closed.isEmpty());
}

void TimeUpNoticeTest::post_answeredLate_withdrawnAtAnswerOnlyAfterLimit_data()
{
    QTest::addColumn<bool>("afterLimit");
    // What the window does between the limit and the late answer: nothing (empty), "withdraw" or
    // "post".
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QList<uint>>("closed");
    QTest::newRow("answered within the limit: kept, no attention")
        << false << QString() << QList<uint> {};
    QTest::newRow("answered after the limit") << true << QString() << QList<uint> {1};
    QTest::newRow("answered after the limit and the next Start")
        << true << QStringLiteral("withdraw") << QList<uint> {1};
    // The later time-up's notification is answered at once (id 1) and stays; the late answer
    // names the earlier one (id 2), which goes.
    QTest::newRow("answered after the limit and a later time-up's notification")
        << true << QStringLiteral("post") << QList<uint> {2};
}

void TimeUpNoticeTest::post_answeredLate_withdrawnAtAnswerOnlyAfterLimit()
{
    QFETCH(bool, afterLimit);
    QFETCH(QString, meanwhile);
    QFETCH(QList<uint>, closed);
    m_server->answer = NotificationServer::Answer::Later;
    auto *notice = new TimeUpNotice(m_window.get());
    QSignalSpy notPosted(notice, &TimeUpNotice::notPosted);
    notice->post(QStringLiteral("減算タイマー"), true);
    // The call must be waiting at the server before answerWaiting is used, or there would be
    // nothing to answer.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->unanswered.size(), 1, WaitMs);

    if (afterLimit) {
        // The window has asked for attention before the answer comes.
        QTRY_COMPARE_WITH_TIMEOUT(notPosted.size(), 1, TimeUpNotice::ReplyTimeoutMs + WaitMs);
        if (meanwhile == QLatin1String("withdraw")) {
            notice->withdraw();
        } else if (meanwhile == QLatin1String("post")) {
            // Only the second call is answered at once and takes id 1, while the first stays held.
            // When answerWaiting releases the first, it gets id 2, so the late answer carries the
            // higher number.
            m_server->answer = NotificationServer::Answer::WithId;
            notice->post(QStringLiteral("積算タイマー"), true);
            QTRY_COMPARE_WITH_TIMEOUT(m_server->notified.size(), 2, WaitMs);
        }
        m_server->answerWaiting();
    } else {
        m_server->answerWaiting();
        // The limit passes after the answer came: nothing asks for attention, nothing goes.
        QTest::qWait(TimeUpNotice::ReplyTimeoutMs + 500);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_server->closed, closed, WaitMs);
    // In the row that expects an empty list the poll above passes immediately, so this wait and
    // the repeated comparison do the real checking.
    QTest::qWait(200);
    QCOMPARE(m_server->closed, closed);
    // The overdue first post accounts for the single report; the second post was answered in time
    // and adds none.
    QCOMPARE(notPosted.size(), afterLimit ? 1 : 0);
    if (meanwhile == QLatin1String("post")) {
        // The later notification is the one shown, and the one the next Start withdraws.
        notice->withdraw();
        // Closing the late id 2 must not make the notice forget id 1, so this withdrawal appends 1
        // to the list.
        QTRY_COMPARE_WITH_TIMEOUT(m_server->closed, (QList<uint> {2, 1}), WaitMs);
    }
}

QTEST_MAIN(TimeUpNoticeTest)

#include "timeupnotice_test.moc"
