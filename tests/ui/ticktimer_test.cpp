// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// Timer1 on a clock the test drives: on its own, and in the real window, where its events are
// delivered at chosen times, as the event loop would deliver them late or on time.

#include "applicationsetup.h"
#include "tform1.h"
#include "timercore.h"
#include "windowtesting.h"

#include <QApplication>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <thread>

using namespace std::chrono_literals;
using ulmetra::core::Error;
using ulmetra::ui::TickTimer;
using ulmetra::ui::testing::deliverTimer1Event;
using ulmetra::ui::testing::ErrorBoxCloser;
using ulmetra::ui::testing::ManualClock;

class TickTimerTest : public QObject, private ulmetra::ui::testing::WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void create_newTimer_isOffUntilSwitchedOn();
    void enable_whileEnabled_keepsSchedule();
    void enable_noTimerAvailable_raisesAndCountsAsEnabled();
    void event_timerCannotBeSetAgain_handsOnSecondsThenSaysSo();
    void event_setsTimerForNextSecondBeforeSecondsAreHandedOn_data();
    void event_setsTimerForNextSecondBeforeSecondsAreHandedOn();

    void timer1Event_atClockTime_ticksEverySecondDue_data();
    void timer1Event_atClockTime_ticksEverySecondDue();
    void timer1Events_randomLatenciesAndFreezes_noSecondLostOrDoubled_data();
    void timer1Events_randomLatenciesAndFreezes_noSecondLostOrDoubled();

private:
    // Runs steps as a user and the event loop would: "H:M:S" typed into the three fields (each
    // committed by Tab), "start", "stop", "countup", "countdown" clicked, "+MS" moves the clock
    // on, "event" delivers Timer1's timer event.
    void runSteps(const QStringList &steps);

    QTemporaryDir m_workingDir;
    std::unique_ptr<ErrorBoxCloser> m_boxes;
};

void TickTimerTest::initTestCase()
{
    ulmetra::app::prepareApplication();
    // No timeup.wav here: each time the sound is asked for, an error box says it is missing.
    QVERIFY(m_workingDir.isValid());
    QVERIFY(QDir::setCurrent(m_workingDir.path()));
}

void TickTimerTest::init()
{
    m_boxes = std::make_unique<ErrorBoxCloser>();
    QVERIFY(createWindow());
}

void TickTimerTest::cleanup()
{
    m_form.reset();
    m_boxes.reset();
}

void TickTimerTest::create_newTimer_isOffUntilSwitchedOn()
{
    ManualClock clock;
    TickTimer ticker(clock, nullptr);
    auto *timer = ticker.findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(!timer->isActive());
    // Switching off a timer that is off changes nothing; the first switch-on sets it.
    ticker.setEnabled(false);
    QVERIFY(!timer->isActive());
    ticker.setEnabled(true);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 1000);
}

void TickTimerTest::enable_whileEnabled_keepsSchedule()
{
    ManualClock clock;
    TickTimer ticker(clock, nullptr);
    auto *timer = ticker.findChild<QTimer *>(QStringLiteral("Timer1"));
    QList<std::int64_t> handedOn;
    connect(&ticker, &TickTimer::secondsDue, this,
            [&handedOn](std::int64_t seconds) { handedOn << seconds; });
    ticker.setEnabled(true);
    clock.advance(300ms);
    ticker.setEnabled(true);
    QCOMPARE(timer->interval(), 1000);
    // Restarting would have put the first second a whole second after the second switch-on.
    clock.advance(700ms);
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
    QCOMPARE(handedOn, QList<std::int64_t> {1});
    QCOMPARE(timer->interval(), 1000);
}

void TickTimerTest::enable_noTimerAvailable_raisesAndCountsAsEnabled()
{
    // A thread without an event loop cannot have timers, as when the system runs out of them.
    std::optional<QString> firstError;
    bool secondStartRaised = true;
    std::optional<QString> retryError;
    std::thread([&] {
        TickTimer ticker(ulmetra::ui::bootTimeClock(), nullptr);
        try {
            ticker.setEnabled(true);
        } catch (const Error &error) {
            firstError = QString::fromUtf8(error.what());
        }
        try {
            ticker.setEnabled(true);
            secondStartRaised = false;
        } catch (const Error &) { }
        ticker.setEnabled(false);
        try {
            ticker.setEnabled(true);
        } catch (const Error &error) {
            retryError = QString::fromUtf8(error.what());
        }
    }).join();

    QCOMPARE(firstError, QString("タイマーを取得できません"));
    QVERIFY(!secondStartRaised);
    QCOMPARE(retryError, QString("タイマーを取得できません"));
}

void TickTimerTest::event_timerCannotBeSetAgain_handsOnSecondsThenSaysSo()
{
    // As above, in a thread without an event loop: the QTimer's timeout comes (emitted by hand,
    // as no timer was ever registered) and the timer cannot be set for the next second.
    QStringList seen;
    std::thread([&seen] {
        ManualClock clock;
        TickTimer ticker(clock, nullptr);
        auto *timer = ticker.findChild<QTimer *>(QStringLiteral("Timer1"));
        // The context is the ticker, which lives in this thread: the calls come at once.
        connect(&ticker, &TickTimer::secondsDue, &ticker,
                [&seen](std::int64_t seconds) { seen << QStringLiteral("%1 s").arg(seconds); });
        connect(&ticker, &TickTimer::failed, &ticker,
                [&seen](const QString &message) { seen << message; });
        try {
            ticker.setEnabled(true);
        } catch (const Error &) { }
        clock.advance(2500ms);
        QMetaObject::invokeMethod(timer, "timeout", Qt::DirectConnection);
    }).join();

    QCOMPARE(seen, (QStringList {"2 s", "タイマーを取得できません"}));
}

void TickTimerTest::event_setsTimerForNextSecondBeforeSecondsAreHandedOn_data()
{
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<bool>("handlerThrows");
    QTest::addColumn<int>("seconds");  // handed on; 0: the handler is not called
    QTest::addColumn<int>("nextDueMs");

    QTest::newRow("on time") << 1000 << false << 1 << 1000;
    QTest::newRow("early") << 400 << false << 0 << 600;
    QTest::newRow("2.5 s late") << 3500 << false << 3 << 500;
    QTest::newRow("2.5 s late, the handler throws") << 3500 << true << 3 << 500;
}

void TickTimerTest::event_setsTimerForNextSecondBeforeSecondsAreHandedOn()
{
    QFETCH(int, lateMs);
    QFETCH(bool, handlerThrows);
    QFETCH(int, seconds);
    QFETCH(int, nextDueMs);

    // A handler that does nothing to the timer, or throws midway, leaves it set for the next
    // second, never on and silent.
    ManualClock clock;
    TickTimer ticker(clock, nullptr);
    auto *timer = ticker.findChild<QTimer *>(QStringLiteral("Timer1"));
    ticker.setEnabled(true);
    std::optional<std::int64_t> handedOn;
    bool setWhenHandedOn = false;
    int intervalWhenHandedOn = 0;
    connect(&ticker, &TickTimer::secondsDue, this, [&](std::int64_t due) {
        handedOn = due;
        setWhenHandedOn = timer->isActive();
        intervalWhenHandedOn = timer->interval();
        if (handlerThrows)
            throw Error("the handler failed");
    });

    clock.advance(std::chrono::milliseconds(lateMs));
    QTimerEvent event(timer->timerId());
    bool thrown = false;
    try {
        QCoreApplication::sendEvent(timer, &event);
    } catch (const Error &) {
        thrown = true;
    }

    QCOMPARE(thrown, handlerThrows);
    QCOMPARE(handedOn,
             seconds > 0 ? std::optional<std::int64_t>(seconds) : std::optional<std::int64_t>());
    if (seconds > 0) {
        QVERIFY(setWhenHandedOn);
        QCOMPARE(intervalWhenHandedOn, nextDueMs);
    }
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), nextDueMs);
}

void TickTimerTest::runSteps(const QStringList &steps)
{
    for (const QString &step : steps) {
        if (step == "start" || step == "stop") {
            QTest::mouseClick(child(step == "start" ? "Start" : "Stop"), Qt::LeftButton);
        } else if (step == "countup" || step == "countdown") {
            QTest::mouseClick(child(step == "countup" ? "countUpItem" : "countdownItem"),
                              Qt::LeftButton);
        } else if (step.startsWith('+')) {
            m_clock.advance(std::chrono::milliseconds(step.mid(1).toLongLong()));
        } else if (step == "event") {
            QVERIFY(deliverTimer1Event(m_form.get()));
        } else {
            const QStringList time = step.split(':');
            QTest::mouseClick(child("Edit1"), Qt::LeftButton);
            for (const QString &part : time) {
                QTest::keyClicks(QApplication::focusWidget(), part);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
        }
    }
}

void TickTimerTest::timer1Event_atClockTime_ticksEverySecondDue_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("sounds");
    QTest::addColumn<int>("nextDueMs");  // when Timer1 is set to wake next; -1 when it is off

    const QStringList zero = {" 0", " 0", " 0"};
    QTest::newRow("on time") << QStringList {"0:05:00", "start", "+1000", "event"}
                             << QStringList {" 0", " 4", "59"} << true << 299 << 0 << 1000;
    QTest::newRow("0.4 s late: the next second keeps its time")
        << QStringList {"0:05:00", "start", "+1400", "event"} << QStringList {" 0", " 4", "59"}
        << true << 299 << 0 << 600;
    QTest::newRow("early: nothing due yet")
        << QStringList {"0:05:00", "start", "+999", "event"} << QStringList {" 0", " 5", " 0"}
        << true << 300 << 0 << 1;
    QTest::newRow("5 s late") << QStringList {"0:05:00", "start", "+6000", "event"}
                              << QStringList {" 0", " 4", "54"} << true << 294 << 0 << 1000;
    QTest::newRow("late across a countdown's time-up")
        << QStringList {"0:00:03", "start", "+10000", "event"} << zero << false << 0 << 1 << -1;
    QTest::newRow("late across a count-up's end value")
        << QStringList {"0:00:05", "countup", "start", "+9000", "event"}
        << QStringList {" 0", " 0", " 5"} << false << 5 << 1 << -1;
    QTest::newRow("late after an entry jumped over the end value")
        << QStringList {"0:05:00", "countup", "start", "+1000",
                        "event",   "0:10:00", "+5000", "event"}
        << QStringList {" 0", "10", " 1"} << false << 300 << 1 << -1;
    QTest::newRow("late after a mode switch")
        << QStringList {"0:05:00", "start", "+1000", "event", "countup", "+5000", "event"}
        << QStringList {" 0", " 5", " 4"} << true << 299 << 0 << 1000;
    QTest::newRow("Stop and Start within a second: anchored anew")
        << QStringList {"0:05:00", "start", "+600", "stop", "start", "+600", "event"}
        << QStringList {" 0", " 5", " 0"} << true << 300 << 0 << 400;
    QTest::newRow("Start while running: the schedule goes on")
        << QStringList {"0:05:00", "start", "+600", "start", "+400", "event"}
        << QStringList {" 0", " 4", "59"} << true << 299 << 0 << 1000;
    QTest::newRow("count-up without end, clock jumps 10 hours")
        << QStringList {"countup", "start", "+36000000", "event"} << QStringList {"10", " 0", " 0"}
        << true << 0 << 0 << 1000;
    QTest::newRow("count-up without end, clock jumps 30 days")
        << QStringList {"countup", "start", "+2592000000", "event"}
        << QStringList {"720", " 0", " 0"} << true << 0 << 0 << 1000;
    QTest::newRow("count-up from 596523:14:00, 30 days: stops at the largest total")
        << QStringList {"countup", "start", "596523:14:00", "+2592000000", "event"}
        << QStringList {"596523", "14", " 7"} << false << 0 << 1 << -1;
}

void TickTimerTest::timer1Event_atClockTime_ticksEverySecondDue()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, fields);
    QFETCH(bool, running);
    QFETCH(int, bar);
    QFETCH(int, sounds);
    QFETCH(int, nextDueMs);

    runSteps(steps);

    QCOMPARE(this->fields(), fields);
    auto *timer = child<QTimer>("Timer1");
    QCOMPARE(timer->isActive(), running);
    QCOMPARE(child<QProgressBar>("ProgressBar1")->value(), bar);
    QCOMPARE(m_boxes->seen.size(), sounds);
    if (running)
        QCOMPARE(timer->interval(), nextDueMs);
}

void TickTimerTest::timer1Events_randomLatenciesAndFreezes_noSecondLostOrDoubled_data()
{
    QTest::addColumn<bool>("countUp");
    QTest::newRow("count-up without end") << true;
    QTest::newRow("countdown from 99:00:00") << false;
}

void TickTimerTest::timer1Events_randomLatenciesAndFreezes_noSecondLostOrDoubled()
{
    QFETCH(bool, countUp);
    constexpr std::int64_t CountdownSeconds = 99 * 3600;
    if (countUp)
        runSteps({"countup"});
    else
        runSteps({"99:00:00"});
    const std::chrono::nanoseconds anchor = m_clock.now();
    runSteps({"start"});
    auto *timer = child<QTimer>("Timer1");

    std::mt19937_64 random(20261216);
    const auto below = [&random](std::int64_t bound) {
        return std::int64_t(random() % std::uint64_t(bound));
    };
    int events = 0;
    int onTimeEvents = 0;
    while (m_clock.now() - anchor < 40000s) {
        // Where the timer was set to wake, and how late the event loop gets round to it: often
        // exactly on time, mostly a little late, sometimes most of a second, now and then a
        // freeze of minutes; now and then an event comes before its time.
        const auto armed = std::chrono::milliseconds(timer->interval());
        const std::int64_t kind = below(100);
        std::chrono::nanoseconds lateness = 0ns;
        if (kind < 20)
            lateness = 0ns;
        else if (kind < 55)
            lateness = std::chrono::microseconds(1 + below(20000));
        else if (kind < 80)
            lateness = std::chrono::microseconds(1 + below(1000000));
        else if (kind < 95)
            lateness = std::chrono::seconds(1 + below(300));
        const bool early = kind >= 95;
        m_clock.advance(early ? std::chrono::nanoseconds(below(armed / 1ns + 1))
                              : armed + lateness);
        QVERIFY(deliverTimer1Event(m_form.get()));
        ++events;

        const std::int64_t elapsed = (m_clock.now() - anchor) / 1s;
        const std::int64_t expected = countUp ? elapsed : CountdownSeconds - elapsed;
        if (ulmetra::core::totalSeconds() != expected) {
            QFAIL(qPrintable(QStringLiteral("event %1 at %2 ms: a total of %3 s shown, %4 s due")
                                 .arg(events)
                                 .arg((m_clock.now() - anchor) / 1ms)
                                 .arg(ulmetra::core::totalSeconds())
                                 .arg(expected)));
        }
        // An event on time comes within a millisecond of the second it shows: the schedule
        // loses nothing to the events that came before.
        if (!early && lateness == 0ns) {
            QVERIFY(m_clock.now() - anchor - std::chrono::seconds(elapsed) < 1ms);
            ++onTimeEvents;
        }
        QVERIFY(timer->isActive());
    }
    // The check above ran, whatever the seed.
    QVERIFY2(onTimeEvents > events / 10,
             qPrintable(QStringLiteral("%1 of %2 events on time").arg(onTimeEvents).arg(events)));
    const std::int64_t shown = ulmetra::core::totalSeconds();
    QCOMPARE(
        fields().join('|'),
        QStringLiteral("%1|%2|%3").arg(shown / 3600, 2).arg(shown / 60 % 60, 2).arg(shown % 60, 2));
    QCOMPARE(m_boxes->seen.size(), 0);
}

QTEST_MAIN(TickTimerTest)
#include "ticktimer_test.moc"
