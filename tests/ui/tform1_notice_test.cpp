// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// The window's time-up as a desktop's notification server sees it: a server of the test's own on
// a private session bus (with-session-bus.sh), the real window offscreen, its clock moved by the
// test.

#include "notificationserver.h"
#include "windowtesting.h"

#include <QCheckBox>
#include <QDBusConnection>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using ulmetra::ui::testing::ErrorBoxCloser;
using ulmetra::ui::testing::NotificationServer;

namespace {

constexpr int WaitMs = 10000;
// How soon after time-up the window handles its next event: nothing may wait for the server (the
// bound of the sound's tests).
constexpr qint64 NextEventWithinMs = 50;
const QStringList TimeUpFields {" 0", " 0", " 0"};

}  // namespace

class Tform1NoticeTest : public QObject, private ulmetra::ui::testing::WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void timeUp_withServer_postsModeAndSoundAsTicked_data();
    void timeUp_withServer_postsModeAndSoundAsTicked();
    void nextStep_afterTimeUp_withdrawsNotification_data();
    void nextStep_afterTimeUp_withdrawsNotification();
    void timeUp_serverNeverAnswers_windowHandlesClickAtOnce();
    void timeUp_noNotification_timeUpAsBeforeWithoutErrorBox_data();
    void timeUp_noNotification_timeUpAsBeforeWithoutErrorBox();

private:
    // Runs a one-second countdown, or a count-up to one second, to its time-up.
    void runToTimeUp(bool countUp);

    QTemporaryDir m_workingDir;  // the working directory, without timeup.wav
    std::unique_ptr<NotificationServer> m_server;
};

void Tform1NoticeTest::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus (with-session-bus.sh)");
    QVERIFY(m_workingDir.isValid());
    QVERIFY(QDir::setCurrent(m_workingDir.path()));
    ulmetra::app::prepareApplication();
}

void Tform1NoticeTest::init()
{
    m_server = std::make_unique<NotificationServer>();
    QVERIFY(m_server->start());
    QVERIFY(createWindow());
    child<QCheckBox>("CheckBox1")->setChecked(false);
}

void Tform1NoticeTest::cleanup()
{
    m_form.reset();
    m_server.reset();
}

void Tform1NoticeTest::runToTimeUp(bool countUp)
{
    if (countUp)
        QTest::mouseClick(child("countUpItem"), Qt::LeftButton);
    QVERIFY(ulmetra::ui::testing::startOneSecondCountdown(m_form.get()));
    passTime(1s);
    QVERIFY(!child<QTimer>("Timer1")->isActive());
}

void Tform1NoticeTest::timeUp_withServer_postsModeAndSoundAsTicked_data()
{
    QTest::addColumn<bool>("countUp");
    QTest::addColumn<bool>("soundTicked");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("fieldsAtTimeUp");
    const QString countdown = QStringLiteral("減算タイマー");
    const QString countUp = QStringLiteral("積算タイマー");
    const QStringList countUpEnd {" 0", " 0", " 1"};
    QTest::newRow("countdown, sound ticked") << false << true << countdown << TimeUpFields;
    QTest::newRow("countdown, sound unticked") << false << false << countdown << TimeUpFields;
    QTest::newRow("count-up, sound ticked") << true << true << countUp << countUpEnd;
    QTest::newRow("count-up, sound unticked") << true << false << countUp << countUpEnd;
}

void Tform1NoticeTest::timeUp_withServer_postsModeAndSoundAsTicked()
{
    QFETCH(bool, countUp);
    QFETCH(bool, soundTicked);
    QFETCH(QString, body);
    QFETCH(QStringList, fieldsAtTimeUp);
    child<QCheckBox>("CheckBox1")->setChecked(soundTicked);
    // Ticked, the sound finds no timeup.wav here and says so in its one box, as it always did.
    ErrorBoxCloser boxes;
    runToTimeUp(countUp);

    QTRY_COMPARE_WITH_TIMEOUT(m_server->notified.size(), 1, WaitMs);
    const auto &call = m_server->notified.first();
    QCOMPARE(call.sender, QDBusConnection::sessionBus().baseService());
    QCOMPARE(call.appName, QStringLiteral("ウルメトラ"));
    QCOMPARE(call.appIcon, QStringLiteral("io.github.ulmetra.Ulmetra"));
    QCOMPARE(call.summary, QStringLiteral("タイムアップ"));
    QCOMPARE(call.body, body);
    QVERIFY(call.actions.contains(QStringLiteral("default")));
    QCOMPARE(call.hints.value(QStringLiteral("desktop-entry")).toString(),
             QStringLiteral("io.github.ulmetra.Ulmetra"));
    QCOMPARE(call.hints.value(QStringLiteral("suppress-sound"), false).toBool(), soundTicked);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), soundTicked ? 1 : 0, WaitMs);
    QTest::qWait(200);
    QCOMPARE(boxes.seen.size(), soundTicked ? 1 : 0);
    QCOMPARE(fields(), fieldsAtTimeUp);
    QCOMPARE(m_server->notified.size(), 1);
}

void Tform1NoticeTest::nextStep_afterTimeUp_withdrawsNotification_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("Start") << QStringLiteral("Start");
    QTest::newRow("Reset") << QStringLiteral("RESET");
    QTest::newRow("window closed with the program's end") << QString();
}

void Tform1NoticeTest::nextStep_afterTimeUp_withdrawsNotification()
{
    QFETCH(QString, step);
    runToTimeUp(false);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->notified.size(), 1, WaitMs);
    // The id has come back by the time a user can click.
    QTest::qWait(100);
    QVERIFY(m_server->closed.isEmpty());

    if (step.isEmpty())
        m_form.reset();
    else
        QTest::mouseClick(child(qPrintable(step)), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_server->closed, QList<uint> {1}, WaitMs);
}

void Tform1NoticeTest::timeUp_serverNeverAnswers_windowHandlesClickAtOnce()
{
    m_server->answer = NotificationServer::Answer::Never;
    QElapsedTimer sinceTimeUp;
    qint64 clickHandledAfterMs = -1;
    QVERIFY(ulmetra::ui::testing::startOneSecondCountdown(m_form.get()));
    // The window's next event after the time-up, due at once: a click on the five-minute preset.
    QTimer::singleShot(0, m_form.get(), [&] {
        QTest::mouseClick(child("Button2"), Qt::LeftButton);
        clickHandledAfterMs = sinceTimeUp.elapsed();
    });
    passTime(1s);
    sinceTimeUp.start();
    QVERIFY(!child<QTimer>("Timer1")->isActive());

    QTRY_VERIFY_WITH_TIMEOUT(clickHandledAfterMs >= 0, WaitMs);
    QVERIFY2(
        clickHandledAfterMs < NextEventWithinMs,
        qPrintable(
            QStringLiteral("the click was handled %1 ms after time-up").arg(clickHandledAfterMs)));
    QCOMPARE(fields(), (QStringList {" 0", " 5", " 0"}));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->unanswered.size(), 1, WaitMs);
}

void Tform1NoticeTest::timeUp_noNotification_timeUpAsBeforeWithoutErrorBox_data()
{
    QTest::addColumn<QString>("server");
    QTest::newRow("no server on the bus") << QStringLiteral("none");
    QTest::newRow("server answers with an error") << QStringLiteral("error");
}

void Tform1NoticeTest::timeUp_noNotification_timeUpAsBeforeWithoutErrorBox()
{
    QFETCH(QString, server);
    if (server == QLatin1String("none"))
        m_server->stop();
    m_server->answer = NotificationServer::Answer::WithError;
    ErrorBoxCloser boxes;
    runToTimeUp(false);

    QCOMPARE(fields(), TimeUpFields);
    QTest::qWait(500);
    QVERIFY(boxes.seen.isEmpty());
    QCOMPARE(fields(), TimeUpFields);
    QVERIFY(!child<QTimer>("Timer1")->isActive());
    // The window goes on: the next countdown starts and ends as the first did.
    runToTimeUp(false);
    QCOMPARE(fields(), TimeUpFields);
    QVERIFY(boxes.seen.isEmpty());
}

QTEST_MAIN(Tform1NoticeTest)

#include "tform1_notice_test.moc"
