// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// Timer1's schedule in the real window, on a clock the test drives: the timer's events are
// delivered by hand at chosen times, as the event loop would deliver them late or on time.

#include "applicationsetup.h"
#include "tform1.h"
#include "timercore.h"
#include "windowtesting.h"

#include <QApplication>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <chrono>
#include <memory>
#include <random>

using namespace std::chrono_literals;
using ulmetra::ui::TForm1;

namespace {

// Checks that seconds are counted right when timer events come late, early or after a long freeze.
// A clock that moves only when told to is handed to the window, so hours pass at once and due
// times are exact. Each test row gets a new window; clicks and typing set it up, the clock is
// moved on, and a timer event is sent straight to Timer1. One test compares the fields, bar, boxes
// and next interval with fixed rows, the other compares the running total with the clock over
// thousands of simulated seconds. The clock has to move before the event is sent, as delivery
// itself takes no clock time.
class ManualClock : public ulmetra::ui::TickClock
{
public:
    std::chrono::nanoseconds now() const override { return m_now; }
    void advance(std::chrono::nanoseconds by) { m_now += by; }

private:
    // Not set back between rows, so tests measure from a reading taken at the start rather than
    // from this value.
    std::chrono::nanoseconds m_now = 1000h;
};

}  // namespace

class TickScheduleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void timer1Event_atClockTime_ticksEverySecondDue_data();
    void timer1Event_atClockTime_ticksEverySecondDue();
    void timer1Events_randomLatenciesAndFreezes_noSecondLostOrDoubled_data();
    void timer1Events_randomLatenciesAndFreezes_noSecondLostOrDoubled();

private:
    template<typename T = QWidget> T *child(const char *name) const
    {
        return ulmetra::ui::testing::childOf<T>(m_form.get(), name);
    }
    // Runs steps as a user and the event loop would: "H:M:S" typed into the three fields (each
    // committed by Tab), "start", "stop", "countup", "countdown" clicked, "+MS" moves the clock
    // on, "event" delivers Timer1's timer event.
    void runSteps(const QStringList &steps);
    void deliverTimer1Event();

    // Declared before m_form and so destroyed after it: the window reads this same clock for as
    // long as it lives.
    ManualClock m_clock;
    std::unique_ptr<TForm1> m_form;
    QTemporaryDir m_workingDir;
    // Error boxes closed since init(), which stands for the number of times the sound was asked
    // for.
    int m_boxes = 0;
    QTimer m_boxCloser;
};

void TickScheduleTest::initTestCase()
{
    ulmetra::app::prepareApplication();
    // No timeup.wav here: each time the sound is asked for, an error box says it is missing.
    QVERIFY(m_workingDir.isValid());
    QVERIFY(QDir::setCurrent(m_workingDir.path()));
    m_boxCloser.setInterval(10);
    // A modal box runs its own event loop and holds up the step that opened it. This timer fires
    // inside that loop and presses OK, so the step can return.
    connect(&m_boxCloser, &QTimer::timeout, this, [this] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            ++m_boxes;
            box->button(QMessageBox::Ok)->click();
        }
    });
    m_boxCloser.start();
}

void TickScheduleTest::init()
{
    m_boxes = 0;
    m_form = std::make_unique<TForm1>(m_clock);
    m_form->show();
    m_form->activateWindow();
    // Typing goes to QApplication::focusWidget(), which is null while no window of the application
    // is active.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TickScheduleTest::cleanup()
{
    m_form.reset();
}

void TickScheduleTest::deliverTimer1Event()
{
    auto *timer = child<QTimer>("Timer1");
    QVERIFY(timer->isActive());
    // The id is read afresh for each delivery, because a timer that is started again can get a new
    // one and QTimer ignores events carrying another id.
    QTimerEvent event(timer->timerId());
    // sendEvent() returns only after the handlers have run, so callers can check the results at
    // once.
    QCoreApplication::sendEvent(timer, &event);
}

void TickScheduleTest::runSteps(const QStringList &steps)
{
    for (const QString &step : steps) {
        if (step == "start" || step == "stop") {
            QTest::mouseClick(child(step == "start" ? "Start" : "Stop"), Qt::LeftButton);
        } else if (step == "countup" || step == "countdown") {
            QTest::mouseClick(child(step == "countup" ? "countUpItem" : "countdownItem"),
                              Qt::LeftButton);
        } else if (step.startsWith('+')) {
            // Needs 64 bits: the 30-day step is 2592000000 ms, above the int limit of 2147483647.
            m_clock.advance(std::chrono::milliseconds(step.mid(1).toLongLong()));
        } else if (step == "event") {
            deliverTimer1Event();
        } else {
            // Any step not recognised above ends up here and is typed as a time. Only the first
            // field is clicked; Tab then has to lead through the other two in order.
            const QStringList time = step.split(':');
            QTest::mouseClick(child("Edit1"), Qt::LeftButton);
            for (const QString &part : time) {
                QTest::keyClicks(QApplication::focusWidget(), part);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
        }
    }
}

void TickScheduleTest::timer1Event_atClockTime_ticksEverySecondDue_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("bar");
    QTest::addColumn<int>("sounds");
    QTest::addColumn<int>("nextDueMs");  // when Timer1 is set to wake next; -1 when it is off

    // Fields are padded with a space to two characters; longer hours such as 720 stay whole.
    const QStringList zero = {" 0", " 0", " 0"};
    QTest::newRow("on time") << QStringList {"0:05:00", "start", "+1000", "event"}
                             << QStringList {" 0", " 4", "59"} << true << 299 << 0 << 1000;
    // The second due at 1000 ms is counted at 1400 ms, and the next stays due at 2000 ms, hence
    // 600 ms to go.
    QTest::newRow("0.4 s late: the next second keeps its time")
        << QStringList {"0:05:00", "start", "+1400", "event"} << QStringList {" 0", " 4", "59"}
        << true << 299 << 0 << 600;
    QTest::newRow("early: nothing due yet")
        << QStringList {"0:05:00", "start", "+999", "event"} << QStringList {" 0", " 5", " 0"}
        << true << 300 << 0 << 1;
    QTest::newRow("5 s late") << QStringList {"0:05:00", "start", "+6000", "event"}
                              << QStringList {" 0", " 4", "54"} << true << 294 << 0 << 1000;
    // Ten seconds are due but only three are left: counting ends at zero with one sound, and the
    // other seven are dropped.
    QTest::newRow("late across a countdown's time-up")
        << QStringList {"0:00:03", "start", "+10000", "event"} << zero << false << 0 << 1 << -1;
    QTest::newRow("late across a count-up's end value")
        << QStringList {"0:00:05", "countup", "start", "+9000", "event"}
        << QStringList {" 0", " 0", " 5"} << false << 5 << 1 << -1;
    // The entry puts the total at 600, past the end value of 300. The first of the five due
    // seconds makes it 601 and stops the run, so the other four are not added.
    QTest::newRow("late after an entry jumped over the end value")
        << QStringList {"0:05:00", "countup", "start", "+1000",
                        "event",   "0:10:00", "+5000", "event"}
        << QStringList {" 0", "10", " 1"} << false << 300 << 1 << -1;
    // The switch keeps both total and schedule: 299 + 5 = 304 s, which is 5:04.
    QTest::newRow("late after a mode switch")
        << QStringList {"0:05:00", "start", "+1000", "event", "countup", "+5000", "event"}
        << QStringList {" 0", " 5", " 4"} << true << 299 << 0 << 1000;
    // At 1200 ms the second Start is only 600 ms old, so nothing is due and 400 ms remain. The
    // first Start's schedule would have given one tick.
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
    // 596523:14:00 is 2147483640 s; seven ticks reach 2147483647, the largest 32-bit signed value,
    // and counting stops there instead of overflowing.
    QTest::newRow("count-up from 596523:14:00, 30 days: stops at the largest total")
        << QStringList {"countup", "start", "596523:14:00", "+2592000000", "event"}
        << QStringList {"596523", "14", " 7"} << false << 0 << 1 << -1;
}

void TickScheduleTest::timer1Event_atClockTime_ticksEverySecondDue()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, fields);
    QFETCH(bool, running);
    QFETCH(int, bar);
    QFETCH(int, sounds);
    QFETCH(int, nextDueMs);

    runSteps(steps);

    QCOMPARE(ulmetra::ui::testing::fieldTexts(m_form.get()), fields);
    auto *timer = child<QTimer>("Timer1");
    QCOMPARE(timer->isActive(), running);
    QCOMPARE(child<QProgressBar>("ProgressBar1")->value(), bar);
    // Read right after the last step, so a box must have opened and closed within the steps.
    QCOMPARE(m_boxes, sounds);
    if (running)
        QCOMPARE(timer->interval(), nextDueMs);
}

void TickScheduleTest::timer1Events_randomLatenciesAndFreezes_noSecondLostOrDoubled_data()
{
    QTest::addColumn<bool>("countUp");
    QTest::newRow("count-up without end") << true;
    QTest::newRow("countdown from 99:00:00") << false;
}

void TickScheduleTest::timer1Events_randomLatenciesAndFreezes_noSecondLostOrDoubled()
{
    QFETCH(bool, countUp);
    // 356400 s, far more than the 40000 s simulated plus one last freeze, so the countdown cannot
    // reach zero.
    constexpr std::int64_t CountdownSeconds = 99 * 3600;
    if (countUp)
        runSteps({"countup"});
    else
        runSteps({"99:00:00"});
    // The clock stands still during the click on Start, so this is exactly the moment the schedule
    // begins.
    const std::chrono::nanoseconds anchor = m_clock.now();
    runSteps({"start"});
    auto *timer = child<QTimer>("Timer1");

    // A fixed seed repeats the same sequence, so a failing event number can be reached again.
    std::mt19937_64 random(20261216);
    const auto below = [&random](std::int64_t bound) {
        return std::int64_t(random() % std::uint64_t(bound));
    };
    int events = 0;
    while (m_clock.now() - anchor < 40000s) {
        // Where the timer was set to wake, and how late the event loop gets round to it: mostly
        // on time or a little late, sometimes most of a second, now and then a freeze of minutes;
        // now and then an event comes before its time.
        const auto armed = std::chrono::milliseconds(timer->interval());
        // Out of 100: 50 are under 20 ms late, 30 under a second, 15 from 1 to 300 s, and 5 early.
        const std::int64_t kind = below(100);
        std::chrono::nanoseconds lateness = 0ns;
        if (kind < 50)
            lateness = std::chrono::microseconds(below(20000));
        else if (kind < 80)
            lateness = std::chrono::microseconds(below(1000000));
        else if (kind < 95)
            lateness = std::chrono::seconds(1 + below(300));
        const bool early = kind >= 95;
        // The + 1 makes the whole interval a possible result, so an "early" event can also land
        // exactly on time, and keeps the bound above zero for an interval of 0.
        m_clock.advance(early ? std::chrono::nanoseconds(below(armed / 1ns + 1))
                              : armed + lateness);
        deliverTimer1Event();
        ++events;

        // Whole seconds only: at 2999 ms two are due. Comparing after each event catches a lost
        // second where it happens, before a later one could cancel it out.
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
        if (!early && lateness == 0ns)
            QVERIFY(m_clock.now() - anchor - std::chrono::seconds(elapsed) < 1ms);
        // Neither run has an end within reach, so an event that leaves the timer off is an error.
        QVERIFY(timer->isActive());
    }
    // The loop checked only the total; this checks that the fields show it too. 40000 s would read
    // "11| 6|40".
    const std::int64_t shown = ulmetra::core::totalSeconds();
    QCOMPARE(
        ulmetra::ui::testing::fieldTexts(m_form.get()).join('|'),
        QStringLiteral("%1|%2|%3").arg(shown / 3600, 2).arg(shown / 60 % 60, 2).arg(shown % 60, 2));
    QCOMPARE(m_boxes, 0);
}

QTEST_MAIN(TickScheduleTest)
#include "tickschedule_test.moc"
