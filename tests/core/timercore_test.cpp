// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "fakeform.h"

#include <QTest>

#include <memory>
#include <stdexcept>

using namespace ulmetra::core;
using ulmetra::core::testing::FakeForm;
using ulmetra::core::testing::OperationLog;

namespace {

// Converts the log and field texts so that QCOMPARE works on a QStringList, which names the first
// index that differs and prints both values when a comparison fails.
QStringList toStringList(const std::vector<std::string> &lines)
{
    QStringList list;
    for (const auto &line : lines)
        list << QString::fromStdString(line);
    return list;
}

// Gives the texts of Edit1, Edit2 and Edit3 in the order hours, minutes, seconds. They are
// compared as shown on screen, padding included, so five minutes is " 5" and not "5".
QStringList fieldsOf(const FakeForm &form)
{
    return toStringList(form.fields());
}

}  // namespace

// Drives a FakeForm through its handlers and checks the counters, the control states and the order
// of the writes in its log. Qt Test runs each private slot as a test, once per row when a slot of
// the same name ending in _data supplies rows, and calls init and cleanup around every row. The
// handlers share the program-wide timerState and Form1, so each row gets a newly built form on a
// state that was made dirty first.
class TimerCoreTest : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every row of every test, so a row never sees what the row before it left on the
    // form.
    void init();
    void cleanup();

    void formCreate_freshWindow_showsZeroStoppedCountdown();
    void constructForm_whileAnotherLives_throwsUntilThatOneIsDestroyed();

    void countdownTick_borrows_data();
    void countdownTick_borrows();
    void countUpTick_timeSetWhileRunning_carriesOrEnds_data();
    void countUpTick_timeSetWhileRunning_carriesOrEnds();
    void countdown_reachingZero_stopsAndPlaysWhenTicked_data();
    void countdown_reachingZero_stopsAndPlaysWhenTicked();
    void countdown_timeUpSoundFails_keepsTimeUpValues();
    void countUp_endValue_fillsBarAndStops();
    void countUp_barSteps_writePlusTwoThenMinusOne();
    void countUp_withoutEndValue_neverEnds();
    void tick_modeSwitchedWhileRunning_countsTheNewWay();
    void elapse_secondsCameDueAtOnce_endsAsThatManyTicks_data();
    void elapse_secondsCameDueAtOnce_endsAsThatManyTicks();
    void tick_anyNumberOfSeconds_writesOneTicksWorthInOrder_data();
    void tick_anyNumberOfSeconds_writesOneTicksWorthInOrder();

    void countdownTick_startingAtZero_timesUpAtZero();
    void countUpTick_atLargestTotal_timesUpWithoutOverflow();
    void countUpTick_afterLongestCountdown_stepsBarWithoutOverflow();

    void start_countdownAtZero_changesNothing();
    void start_countdown_fillsBarAndRuns();
    void start_whileCountingDown_rescalesBar();
    void start_countUp_composesEndValueCaption_data();
    void start_countUp_composesEndValueCaption();
    void start_timerUnavailable_raisesOnceAndCountsAsOn();
    void stop_runningCountdown_keepsCounters();
    void reset_running_clearsInOrder();
    void memory_whileRunning_copiesFieldTexts();
    void modeSwitch_selectedItem_setsModeAndCaption_data();
    void modeSwitch_selectedItem_setsModeAndCaption();

    void fieldClick_emptiesOnlyThatField();
    void fieldExit_commits_data();
    void fieldExit_commits();
    void fieldExit_whileRunning_nextTickOverwritesTyping();
    void preset_setsMinutes_data();
    void preset_setsMinutes();

private:
    // Leaves the program-wide state dirty, so that a test relying on a clean one fails.
    static void dirtyState();
    // Starts a countdown of the given total through Start, as the window would.
    void startCountdown(const std::string &hours, const std::string &minutes,
                        const std::string &seconds);
    // Item 0 is the countdown (timermode 1) and item 1 the count-up (timermode 2).
    void selectMode(int itemIndex);
    // Runs steps on the form: "countdown" or "countup" selects the mode, "start" and "tick" run
    // Start and one tick, anything else is a time H:M:S entered into the three fields.
    void runSteps(const QStringList &steps);
    // What a run leaves that a later handler or the screen can see.
    QStringList outcome() const;

    // The one live form. The constructor throws while another form exists, so a test that wants a
    // second one must reset this pointer before building it.
    std::unique_ptr<FakeForm> m_form;
};

void TimerCoreTest::dirtyState()
{
    // None of these values is zero or blank, so a handler that forgets to set up its part of the
    // state shows a 7 or an "x" where a test expects something else.
    timerState = TimerState {7, 7, 7, 2, "x", "x", "x", 7};
}

void TimerCoreTest::init()
{
    // The state must be dirty before the form is built, so that neither the constructor nor
    // FormCreate can lean on a clean one.
    dirtyState();
    m_form = std::make_unique<FakeForm>();
    // Checks that construction has registered this form. A failure inside init makes Qt Test skip
    // the test function itself.
    QCOMPARE(Form1, m_form.get());
    m_form->FormCreate();
    // Drops FormCreate's own writes, so that a test compares only what its handlers write.
    // formCreate_freshWindow_showsZeroStoppedCountdown checks the dropped ones.
    m_form->log.clear();
}

void TimerCoreTest::cleanup()
{
    // Destroying the form clears Form1. Were it left alive, constructing the form for the next row
    // would throw.
    m_form.reset();
}

// Does not select a mode: it relies on the countdown being active, as it is after FormCreate. A
// caller that has switched to count-up must call selectMode(0) first.
void TimerCoreTest::startCountdown(const std::string &hours, const std::string &minutes,
                                   const std::string &seconds)
{
    m_form->enterTime(hours, minutes, seconds);
    m_form->StartClick();
    // The time must be above zero, because Start does nothing for a countdown at zero and this
    // check would then fail. By default a failed check returns only from this helper, and the
    // calling test runs on with the failure recorded.
    QVERIFY(m_form->ticker.enabled);
    m_form->log.clear();
}

void TimerCoreTest::selectMode(int itemIndex)
{
    // Setting the index alone changes nothing in the core. The mode is taken over when SYURUIEnter
    // reads the index.
    m_form->radio.index = itemIndex;
    m_form->SYURUIEnter();
}

void TimerCoreTest::runSteps(const QStringList &steps)
{
    for (const QString &step : steps) {
        if (step == "countdown" || step == "countup") {
            selectMode(step == "countup" ? 1 : 0);
        } else if (step == "start") {
            m_form->StartClick();
        } else if (step == "tick") {
            m_form->elapse(1);
        } else {
            // A time needs all three parts, since they are indexed without a check. Any word not
            // matched above lands here too, so a misspelt step name would be split as if it were a
            // time.
            const QStringList time = step.split(':');
            m_form->enterTime(time[0].toStdString(), time[1].toStdString(), time[2].toStdString());
        }
    }
}

// Labels each value, so that a failed comparison says which one differs. The log is left out on
// purpose: a run of single ticks writes far more lines than one elapse over the same seconds,
// although both must leave the same result.
QStringList TimerCoreTest::outcome() const
{
    // A generic lambda, so that one helper serves whatever number types the state and the fakes
    // use.
    const auto number = [](auto value) {
        return QString::number(value);
    };
    // The + operators bind tighter than <<, so each labelled text is put together before it is
    // appended as one list entry.
    return fieldsOf(*m_form) << QString::fromStdString(
               timerState.hourtext + "|" + timerState.minutetext + "|" + timerState.secondtext)
                             << "counters " + number(timerState.hour) + ":"
        + number(timerState.minute) + ":" + number(timerState.second)
                             << "last tick total " + number(timerState.lastTickTotal)
                             << "bar " + number(m_form->bar.position()) + "/"
        + number(m_form->bar.maximum())
                             << (m_form->ticker.enabled ? "Timer1 on" : "Timer1 off")
                             << "time-ups " + number(m_form->timeUpCount)
                             << "sounds " + number(m_form->sound.playCount)
                             << "btime " + number(m_form->btime)
                             << "sekisanmax " + number(m_form->sekisanmax)
                             << QString::fromStdString(m_form->label7.caption());
}

void TimerCoreTest::formCreate_freshWindow_showsZeroStoppedCountdown()
{
    // The form built by init has to go first, or constructing the local one would throw.
    m_form.reset();
    // The FormCreate call in init has already cleaned the shared state, so it is made dirty again
    // for this form.
    dirtyState();
    FakeForm form;
    form.FormCreate();

    // Timer1 is switched off before anything else is written, because the ticker starts out
    // enabled. The progress bar gets no write at all, which comparing the whole log also proves.
    const QStringList expected = {"Timer1=off", "Edit1=' 0'", "Edit2=' 0'", "Edit3=' 0'",
                                  "Edit4=''",   "Edit5=''",   "Edit6=''",   "Label7=''"};
    QCOMPARE(toStringList(form.log), expected);
    QCOMPARE(timerState.timermode, 1);
    QCOMPARE(form.sekisanmax, 0);
    QCOMPARE(form.btime, 0);
    QVERIFY(!form.ticker.enabled);
    // timerState keeps its own copy of the displayed texts. The "x" from dirtyState must be gone
    // from there as well as from the edit fields.
    QCOMPARE(QString::fromStdString(timerState.hourtext), " 0");
}

void TimerCoreTest::constructForm_whileAnotherLives_throwsUntilThatOneIsDestroyed()
{
    QVERIFY_THROWS_EXCEPTION(std::logic_error, FakeForm());
    // The failed construction must leave Form1 on the first form, neither cleared nor moved to the
    // object that was never completed.
    QCOMPARE(Form1, m_form.get());

    // As after おわり: the old window goes first, then a new one takes Form1.
    m_form.reset();
    // Destruction alone releases Form1. No handler has to be called for it.
    QVERIFY(!Form1);
    m_form = std::make_unique<FakeForm>();
    QCOMPARE(Form1, m_form.get());
}

// Each row starts at a time whose next second borrows from a different place. For 1:00:00 the
// total drops from 3600 to 3599, which is 59 * 60 + 59, so both lower fields become 59.
void TimerCoreTest::countdownTick_borrows_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("0:00:05 -> 0:00:04")
        << QStringList {"0", "0", "5"} << QStringList {" 0", " 0", " 4"};
    QTest::newRow("0:01:00 -> 0:00:59")
        << QStringList {"0", "1", "0"} << QStringList {" 0", " 0", "59"};
    QTest::newRow("1:00:00 -> 0:59:59")
        << QStringList {"1", "0", "0"} << QStringList {" 0", "59", "59"};
    // Borrows from the minutes only: 7800 becomes 7799, so the hours stay at 2 and the minutes
    // fall to one digit, shown as " 9".
    QTest::newRow("2:10:00 -> 2:09:59")
        << QStringList {"2", "10", "0"} << QStringList {" 2", " 9", "59"};
    // Two characters is the least width of a field, not a fixed one. Three-digit hours are shown
    // in full and shrink to "99" here.
    QTest::newRow("100:00:00 -> 99:59:59")
        << QStringList {"100", "0", "0"} << QStringList {"99", "59", "59"};
}

void TimerCoreTest::countdownTick_borrows()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);

    startCountdown(before[0].toStdString(), before[1].toStdString(), before[2].toStdString());
    const int barBefore = m_form->bar.position();
    m_form->elapse(1);

    QCOMPARE(fieldsOf(*m_form), after);
    // Start fills the bar with the total in seconds, so one tick takes exactly one step off
    // whatever the borrow does to the fields. In the 0:01:00 row it goes from 60 to 59.
    QCOMPARE(m_form->bar.position(), barBefore - 1);
    QVERIFY(m_form->ticker.enabled);
}

// The rows agree with one rule: a count-up ends on the tick where the end value lies above the
// total of the previous tick and not above the new total. Entering a time does not move that
// previous total, so a jump past the end value still ends the run on the next tick.
void TimerCoreTest::countUpTick_timeSetWhileRunning_carriesOrEnds_data()
{
    // A count-up to endValue (0:00:00: none) is started and ticked ticksBefore times. Then either
    // a time is entered while it runs, or, with countdownFrom set, a countdown from that time is
    // started, ticked once and switched to count-up, keeping the count-up's end value. One more
    // tick gives after, and ends the count-up or not.
    QTest::addColumn<QStringList>("endValue");
    QTest::addColumn<int>("ticksBefore");
    QTest::addColumn<QStringList>("entered");
    QTest::addColumn<QStringList>("countdownFrom");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<bool>("ends");

    // Serves two purposes: as endValue it means that the count-up has no end, and as entered it
    // sets the running clock to zero.
    const QStringList none = {"0", "0", "0"};
    QTest::newRow("0:00:00 -> 0:00:01")
        << none << 0 << none << QStringList() << QStringList {" 0", " 0", " 1"} << false;
    QTest::newRow("0:00:59 -> 0:01:00") << none << 0 << QStringList {"0", "0", "59"}
                                        << QStringList() << QStringList {" 0", " 1", " 0"} << false;
    QTest::newRow("0:59:59 -> 1:00:00") << none << 0 << QStringList {"0", "59", "59"}
                                        << QStringList() << QStringList {" 1", " 0", " 0"} << false;
    QTest::newRow("99:59:59 -> 100:00:00")
        << none << 0 << QStringList {"99", "59", "59"} << QStringList()
        << QStringList {"100", " 0", " 0"} << false;
    // The end value is 300 and the clock stands at 240. Entering 299 and ticking gives 300, which
    // is exactly the end value.
    QTest::newRow("end 0:05:00, 0:04:59 entered at 0:04:00 -> ends reaching it")
        << QStringList {"0", "5", "0"} << 240 << QStringList {"0", "4", "59"} << QStringList()
        << QStringList {" 0", " 5", " 0"} << true;
    // The previous tick left 240 and this one gives 601. The end value 300 lies between them, so
    // the run ends although 300 was never shown.
    QTest::newRow("end 0:05:00, 0:10:00 entered at 0:04:00 -> ends at 0:10:01")
        << QStringList {"0", "5", "0"} << 240 << QStringList {"0", "10", "0"} << QStringList()
        << QStringList {" 0", "10", " 1"} << true;
    QTest::newRow("end 0:05:00, 0:10:00 entered before the first tick -> ends at 0:10:01")
        << QStringList {"0", "5", "0"} << 0 << QStringList {"0", "10", "0"} << QStringList()
        << QStringList {" 0", "10", " 1"} << true;
    // Entering the end value itself does not stop the timer. The end comes with the next tick,
    // which has already moved the fields on to 301 seconds.
    QTest::newRow("end 0:05:00, 0:05:00 entered at 0:04:00 -> ends at 0:05:01")
        << QStringList {"0", "5", "0"} << 240 << QStringList {"0", "5", "0"} << QStringList()
        << QStringList {" 0", " 5", " 1"} << true;
    QTest::newRow("end 0:00:10, 0:05:01 entered at 0:00:01 -> ends at 0:05:02")
        << QStringList {"0", "0", "10"} << 1 << QStringList {"0", "5", "1"} << QStringList()
        << QStringList {" 0", " 5", " 2"} << true;
    // Going back to 120 gives 121 on the next tick, still below the end value of 300, so the count
    // goes on.
    QTest::newRow("end 0:05:00, 0:02:00 entered at 0:04:00 -> runs on")
        << QStringList {"0", "5", "0"} << 240 << QStringList {"0", "2", "0"} << QStringList()
        << QStringList {" 0", " 2", " 1"} << false;
    // The countdown leaves 301 after its tick, and the switched count-up moves to 302. The end
    // value of 2 was already behind at 301, so it is not crossed again.
    QTest::newRow("end 0:00:02 run out, countdown from 0:05:02 switched -> runs on")
        << QStringList {"0", "0", "2"} << 2 << QStringList() << QStringList {"0", "5", "2"}
        << QStringList {" 0", " 5", " 2"} << false;
    // Here the countdown leaves 1 and the count-up moves to 2, so the old end value is reached a
    // second time and ends the run again.
    QTest::newRow("end 0:00:02 run out, countdown from 0:00:02 switched -> ends reaching it")
        << QStringList {"0", "0", "2"} << 2 << QStringList() << QStringList {"0", "0", "2"}
        << QStringList {" 0", " 0", " 2"} << true;
}

void TimerCoreTest::countUpTick_timeSetWhileRunning_carriesOrEnds()
{
    QFETCH(QStringList, endValue);
    QFETCH(int, ticksBefore);
    QFETCH(QStringList, entered);
    QFETCH(QStringList, countdownFrom);
    QFETCH(QStringList, after);
    QFETCH(bool, ends);

    // A count-up Start always begins at zero, so the time is set once it runs.
    m_form->enterTime(endValue[0].toStdString(), endValue[1].toStdString(),
                      endValue[2].toStdString());
    selectMode(1);
    // Start takes the entered time as the end value and puts the counters back to zero, so the
    // loop below counts from 0:00:00.
    m_form->StartClick();
    for (int tick = 0; tick < ticksBefore; ++tick)
        m_form->elapse(1);
    if (countdownFrom.isEmpty()) {
        QVERIFY(m_form->ticker.enabled);
        m_form->enterTime(entered[0].toStdString(), entered[1].toStdString(),
                          entered[2].toStdString());
    } else {
        // The rows that come this way have run out their end value, so the timer is off. The mode
        // has to be set back first, because startCountdown expects a countdown, and its Start then
        // switches the timer on again.
        selectMode(0);
        startCountdown(countdownFrom[0].toStdString(), countdownFrom[1].toStdString(),
                       countdownFrom[2].toStdString());
        m_form->elapse(1);
        selectMode(1);
    }
    // The first count-up of the countdownFrom rows has already played the sound once. Only the
    // final tick is to be counted.
    m_form->sound.playCount = 0;
    m_form->elapse(1);

    QCOMPARE(fieldsOf(*m_form), after);
    QCOMPARE(m_form->ticker.enabled, !ends);
    QCOMPARE(m_form->sound.playCount, ends ? 1 : 0);
    // At the end the bar shows the end value and not the displayed time: for the row that ends at
    // 0:10:01 it stands at 300.
    if (ends)
        QCOMPARE(m_form->bar.position(), m_form->sekisanmax);
}

void TimerCoreTest::countdown_reachingZero_stopsAndPlaysWhenTicked_data()
{
    QTest::addColumn<bool>("soundTicked");
    QTest::newRow("sound on") << true;
    QTest::newRow("sound off") << false;
}

void TimerCoreTest::countdown_reachingZero_stopsAndPlaysWhenTicked()
{
    QFETCH(bool, soundTicked);
    m_form->checkBox.checked = soundTicked;

    startCountdown("0", "0", "3");
    QCOMPARE(m_form->bar.maximum(), 3);
    QCOMPARE(m_form->bar.position(), 3);
    m_form->elapse(1);
    m_form->elapse(1);
    // The first two ticks bring the clock to 0:00:01. Only the writes of the tick that reaches
    // zero are compared.
    m_form->log.clear();
    m_form->elapse(1);

    // Time-up is reported before the sound is asked for.
    QStringList expected
        = {"ProgressBar1.pos=0", "Edit1=' 0'", "Edit2=' 0'", "Edit3=' 0'", "Timer1=off", "time-up"};
    // The check box decides about the sound only. Stopping the timer and reporting time-up happen
    // either way.
    if (soundTicked)
        expected << "MediaPlayer1.play";
    QCOMPARE(toStringList(m_form->log), expected);
    QVERIFY(!m_form->ticker.enabled);
}

void TimerCoreTest::countdown_timeUpSoundFails_keepsTimeUpValues()
{
    m_form->sound.failToOpen = true;
    startCountdown("0", "0", "1");

    // The sound is the last step of a time-up, so when it throws, the fields, the bar and the
    // timer already hold their final values. An earlier call to play would leave the tick half
    // done.
    QVERIFY_THROWS_EXCEPTION(Error, m_form->elapse(1));
    QCOMPARE(fieldsOf(*m_form), (QStringList {" 0", " 0", " 0"}));
    QCOMPARE(m_form->bar.position(), 0);
    QVERIFY(!m_form->ticker.enabled);
}

void TimerCoreTest::countUp_endValue_fillsBarAndStops()
{
    // The preset enters 5 minutes, which Start turns into an end value of 300 seconds.
    m_form->Button2Click();  // "５分間"
    selectMode(1);
    m_form->StartClick();
    QCOMPARE(m_form->bar.maximum(), 300);
    QCOMPARE(m_form->bar.position(), 0);

    // 299 ticks stop one second short of the end, at 4 * 60 + 59, where the timer must still be
    // on.
    for (int tick = 1; tick < 300; ++tick)
        m_form->elapse(1);
    QVERIFY(m_form->ticker.enabled);
    QCOMPARE(fieldsOf(*m_form), (QStringList {" 0", " 4", "59"}));

    m_form->log.clear();
    m_form->elapse(1);
    QCOMPARE(fieldsOf(*m_form), (QStringList {" 0", " 5", " 0"}));
    QCOMPARE(m_form->bar.position(), 300);
    QVERIFY(!m_form->ticker.enabled);
    QCOMPARE(m_form->sound.playCount, 1);
    QCOMPARE(m_form->log.back(), "MediaPlayer1.play");
    // The end value caption stays on screen after the count-up has ended.
    QVERIFY(m_form->label7.caption().starts_with("積算終値"));
}

void TimerCoreTest::countUp_barSteps_writePlusTwoThenMinusOne()
{
    m_form->enterTime("0", "0", "3");
    selectMode(1);
    m_form->StartClick();

    // Collects the bar writes of all three ticks. The first tick goes from 0 to 2 and back to 1,
    // the second from 1 to 3 and back to 2.
    QStringList barWrites;
    for (int tick = 0; tick < 3; ++tick) {
        m_form->log.clear();
        m_form->elapse(1);
        for (const auto &line : m_form->log)
            if (line.starts_with("ProgressBar1"))
                barWrites << QString::fromStdString(line);
    }
    // The third tick's +2 hits the maximum of 3 and clamps, so the -1 lands on 2 before the end
    // value fills the bar.
    const QStringList expected
        = {"ProgressBar1.pos=2", "ProgressBar1.pos=1", "ProgressBar1.pos=3", "ProgressBar1.pos=2",
           "ProgressBar1.pos=3", "ProgressBar1.pos=2", "ProgressBar1.pos=3"};
    QCOMPARE(barWrites, expected);
    QVERIFY(!m_form->ticker.enabled);
}

// 3 * 3600 + 5 ticks must show 3:00:05 with the timer still on. With no end value the maximum is
// 0, so each +2 and -1 on the bar is clamped to 0.
void TimerCoreTest::countUp_withoutEndValue_neverEnds()
{
    selectMode(1);
    m_form->StartClick();
    QCOMPARE(m_form->bar.maximum(), 0);

    for (int tick = 0; tick < 3 * 3600 + 5; ++tick)
        m_form->elapse(1);
    QVERIFY(m_form->ticker.enabled);
    QCOMPARE(fieldsOf(*m_form), (QStringList {" 3", " 0", " 5"}));
    QCOMPARE(m_form->bar.position(), 0);
    QCOMPARE(m_form->sound.playCount, 0);
}

// The countdown goes from 600 to 599 seconds, and after the switch the next tick goes back up to
// 600. The mode is read at each tick, so no new Start is needed, and without an end value the
// timer stays on.
void TimerCoreTest::tick_modeSwitchedWhileRunning_countsTheNewWay()
{
    startCountdown("0", "10", "0");
    m_form->elapse(1);
    QCOMPARE(fieldsOf(*m_form), (QStringList {" 0", " 9", "59"}));

    selectMode(1);
    QCOMPARE(m_form->label6.caption(), "積算");
    m_form->elapse(1);
    QCOMPARE(fieldsOf(*m_form), (QStringList {" 0", "10", " 0"}));
    QVERIFY(m_form->ticker.enabled);
}

void TimerCoreTest::elapse_secondsCameDueAtOnce_endsAsThatManyTicks_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QStringList>("fields");
    QTest::addColumn<bool>("running");

    const QStringList zero = {" 0", " 0", " 0"};
    QTest::newRow("countdown 0:05:00, 6 s")
        << QStringList {"0:05:00", "start"} << 6 << QStringList {" 0", " 4", "54"} << true;
    QTest::newRow("countdown 1:00:00, 1 s")
        << QStringList {"1:00:00", "start"} << 1 << QStringList {" 0", "59", "59"} << true;
    QTest::newRow("countdown 0:00:03, 3 s: time-up")
        << QStringList {"0:00:03", "start"} << 3 << zero << false;
    // Seconds left over after zero are dropped, and the clock does not go below it.
    QTest::newRow("countdown 0:00:03, 10 s: time-up at zero")
        << QStringList {"0:00:03", "start"} << 10 << zero << false;
    QTest::newRow("countdown, zero entered while running, 3 s")
        << QStringList {"0:05:00", "start", "0:00:00"} << 3 << zero << false;
    // The single tick leaves 299 seconds, and five more counted upwards give 304, which is
    // 0:05:04.
    QTest::newRow("countdown switched to count-up, 5 s")
        << QStringList {"0:05:00", "start", "tick", "countup"} << 5
        << QStringList {" 0", " 5", " 4"} << true;
    QTest::newRow("count-up to 0:00:05, 4 s") << QStringList {"0:00:05", "countup", "start"} << 4
                                              << QStringList {" 0", " 0", " 4"} << true;
    QTest::newRow("count-up to 0:00:05, 5 s: end value")
        << QStringList {"0:00:05", "countup", "start"} << 5 << QStringList {" 0", " 0", " 5"}
        << false;
    QTest::newRow("count-up to 0:00:05, 9 s: stops at the end value")
        << QStringList {"0:00:05", "countup", "start"} << 9 << QStringList {" 0", " 0", " 5"}
        << false;
    // The first of the five seconds moves from 600 to 601 and crosses the end value of 300. The
    // other four must not be counted.
    QTest::newRow("count-up to 0:05:00 jumped over by 0:10:00, 5 s: ends on the first")
        << QStringList {"0:05:00", "countup", "start", "tick", "0:10:00"} << 5
        << QStringList {" 0", "10", " 1"} << false;
    // From 120 seconds the end value of 300 is 180 seconds away, so the last 20 of the 200 are
    // left over.
    QTest::newRow("count-up to 0:05:00 set back to 0:02:00, 200 s: ends reaching it")
        << QStringList {"0:05:00", "countup", "start", "tick", "0:02:00"} << 200
        << QStringList {" 0", " 5", " 0"} << false;
    // The steps use up the end value of 2, then count down from 302 to 301. Three more seconds
    // give 304, with the end value already behind.
    QTest::newRow("count-up, end value run out and behind, 3 s: runs on")
        << QStringList {"0:00:02",   "countup", "start", "tick", "tick",
                        "countdown", "0:05:02", "start", "tick", "countup"}
        << 3 << QStringList {" 0", " 5", " 4"} << true;
    QTest::newRow("count-up without end, 10 h")
        << QStringList {"countup", "start"} << 36000 << QStringList {"10", " 0", " 0"} << true;
    QTest::newRow("count-up without end, 30 days")
        << QStringList {"countup", "start"} << 2592000 << QStringList {"720", " 0", " 0"} << true;
    // 596523:14:00 is 2147483640 seconds, so seven more reach 2147483647, the largest total. The
    // second after that ends the run instead of overflowing.
    QTest::newRow("count-up without end, 30 days from 596523:14:00: stops at the largest total")
        << QStringList {"countup", "start", "596523:14:00"} << 2592000
        << QStringList {"596523", "14", " 7"} << false;
    QTest::newRow("count-up at the largest total, 2 s")
        << QStringList {"countup", "start", "596523:14:07"} << 2
        << QStringList {"596523", "14", " 7"} << false;
}

// Uses the run of single ticks as the reference and demands the same outcome from one elapse over
// all the seconds. The expected fields in the row guard against both ways being wrong alike.
void TimerCoreTest::elapse_secondsCameDueAtOnce_endsAsThatManyTicks()
{
    QFETCH(QStringList, steps);
    QFETCH(int, seconds);
    QFETCH(QStringList, fields);
    QFETCH(bool, running);

    // The same steps twice on fresh forms: one elapse(1) per second, then one elapse of them all.
    runSteps(steps);
    // Some steps already contain a time-up, such as the row whose end value has run out, so the
    // counts are set to zero before the part that is compared.
    m_form->timeUpCount = 0;
    m_form->sound.playCount = 0;
    // Stops as soon as the timer is off, since a stopped timer delivers no more ticks.
    for (int tick = 0; tick < seconds && m_form->ticker.enabled; ++tick) {
        m_form->elapse(1);
        // Keeps the log from growing through the 2592000 ticks of the 30-day rows.
        m_form->log.clear();
    }
    const QStringList ticked = outcome();

    // The old form must be destroyed before the new one is constructed. A plain assignment would
    // build the new one first, and its constructor would throw.
    m_form.reset();
    m_form = std::make_unique<FakeForm>();
    // timerState is program-wide and still holds the result of the first run, so the second run
    // depends on FormCreate to set it up again.
    m_form->FormCreate();
    runSteps(steps);
    m_form->timeUpCount = 0;
    m_form->sound.playCount = 0;
    m_form->log.clear();
    m_form->elapse(seconds);

    QCOMPARE(outcome(), ticked);
    QCOMPARE(fieldsOf(*m_form), fields);
    QCOMPARE(m_form->ticker.enabled, running);
    // Time-up once, reported before the sound.
    QCOMPARE(m_form->timeUpCount, running ? 0 : 1);
    QCOMPARE(m_form->sound.playCount, running ? 0 : 1);
    // Compares only the last two lines, because the field and bar writes before them differ from
    // row to row.
    if (!running)
        QCOMPARE(toStringList(m_form->log).mid(m_form->log.size() - 2),
                 (QStringList {"time-up", "MediaPlayer1.play"}));
}

void TimerCoreTest::tick_anyNumberOfSeconds_writesOneTicksWorthInOrder_data()
{
    // One second or many in one elapse: either way the controls see one tick's writes, in the
    // order a single second's tick makes them.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QStringList>("writes");

    const QStringList timeUp = {"Timer1=off", "time-up", "MediaPlayer1.play"};
    // A countdown writes the bar first and the fields after it, while the count-up rows below
    // expect the fields first and the bar after them.
    QTest::newRow("countdown 0:01:00, 1 s")
        << QStringList {"0:01:00", "start"} << 1
        << QStringList {"ProgressBar1.pos=59", "Edit1=' 0'", "Edit2=' 0'", "Edit3='59'"};
    QTest::newRow("countdown 0:01:00, 20 s")
        << QStringList {"0:01:00", "start"} << 20
        << QStringList {"ProgressBar1.pos=40", "Edit1=' 0'", "Edit2=' 0'", "Edit3='40'"};
    QTest::newRow("countdown 0:00:02, 5 s: time-up")
        << QStringList {"0:00:02", "start"} << 5
        << QStringList {"ProgressBar1.pos=0", "Edit1=' 0'", "Edit2=' 0'", "Edit3=' 0'"} + timeUp;
    QTest::newRow("count-up to 0:00:05, 1 s")
        << QStringList {"0:00:05", "countup", "start"} << 1
        << QStringList {"Edit1=' 0'", "Edit2=' 0'", "Edit3=' 1'", "ProgressBar1.pos=2",
                        "ProgressBar1.pos=1"};
    // The bar ends at 3 and gets there as a single third tick would: from 2 up to 4, then back to
    // 3. The steps for the first two seconds are not written.
    QTest::newRow("count-up to 0:00:05, 3 s")
        << QStringList {"0:00:05", "countup", "start"} << 3
        << QStringList {"Edit1=' 0'", "Edit2=' 0'", "Edit3=' 3'", "ProgressBar1.pos=4",
                        "ProgressBar1.pos=3"};
    // The last counted second starts with the bar at 4. The +2 is clamped to the maximum of 5, the
    // -1 gives 4, and reaching the end value fills the bar again.
    QTest::newRow("count-up to 0:00:05, 9 s: the end value fills the bar")
        << QStringList {"0:00:05", "countup", "start"} << 9
        << QStringList {"Edit1=' 0'",         "Edit2=' 0'",         "Edit3=' 5'",
                        "ProgressBar1.pos=5", "ProgressBar1.pos=4", "ProgressBar1.pos=5"}
            + timeUp;
    // No further second can be counted, so neither the fields nor the bar are written before the
    // time-up.
    QTest::newRow("count-up at the largest total, 1 s: time-up without a step")
        << QStringList {"countup", "start", "596523:14:07"} << 1 << timeUp;
    // One second is counted, to 596523:14:07, and written once. The next one ends the run, and the
    // bar stays at 0 because there is no end value to set its maximum.
    QTest::newRow("count-up a second short of the largest total, 3 s")
        << QStringList {"countup", "start", "596523:14:06"} << 3
        << QStringList {"Edit1='596523'", "Edit2='14'", "Edit3=' 7'", "ProgressBar1.pos=0",
                        "ProgressBar1.pos=0"}
            + timeUp;
}

void TimerCoreTest::tick_anyNumberOfSeconds_writesOneTicksWorthInOrder()
{
    QFETCH(QStringList, steps);
    QFETCH(int, seconds);
    QFETCH(QStringList, writes);

    runSteps(steps);
    m_form->log.clear();
    m_form->elapse(seconds);

    QCOMPARE(toStringList(m_form->log), writes);
}

// Start refuses a countdown at zero, so zero can only be met by entering it while the timer runs.
// The next tick must then end the run instead of borrowing from the hours and going negative.
void TimerCoreTest::countdownTick_startingAtZero_timesUpAtZero()
{
    startCountdown("0", "5", "0");
    m_form->elapse(1);
    m_form->enterTime("0", "0", "0");
    m_form->elapse(1);

    QCOMPARE(fieldsOf(*m_form), (QStringList {" 0", " 0", " 0"}));
    QCOMPARE(timerState.hour, 0);
    QVERIFY(!m_form->ticker.enabled);
    QCOMPARE(m_form->sound.playCount, 1);
}

// Start is pressed with no time entered, so there is no end value and only the limit of the total
// can end this run.
void TimerCoreTest::countUpTick_atLargestTotal_timesUpWithoutOverflow()
{
    selectMode(1);
    m_form->StartClick();
    m_form->enterTime("596523", "14", "7");  // 2^31 - 1 seconds
    m_form->elapse(1);

    QCOMPARE(fieldsOf(*m_form), (QStringList {"596523", "14", " 7"}));
    QVERIFY(!m_form->ticker.enabled);
}

// After one tick the bar stands one below its maximum of 2147483647, where adding 2 would no
// longer fit an int. The result must be as if the step stopped at the maximum and then went back
// by one, to 2147483646.
void TimerCoreTest::countUpTick_afterLongestCountdown_stepsBarWithoutOverflow()
{
    startCountdown("596523", "14", "7");  // bar full at 2^31 - 1
    m_form->elapse(1);
    QCOMPARE(m_form->bar.position(), 2147483646);

    selectMode(1);
    m_form->elapse(1);
    QCOMPARE(fieldsOf(*m_form), (QStringList {"596523", "14", " 7"}));
    QCOMPARE(m_form->bar.position(), 2147483646);
    // Arriving at the largest total is not a time-up. Only the attempt to count beyond it is.
    QVERIFY(m_form->ticker.enabled);
}

void TimerCoreTest::start_countdownAtZero_changesNothing()
{
    // Puts a caption in place so that clearing it would show up as a write. Without it a Start
    // that wrongly touched Label7 would be harder to tell from one that did nothing.
    m_form->label7.setCaption("積算終値 0時間 5分 0秒");
    m_form->log.clear();
    m_form->StartClick();

    QVERIFY(m_form->log.empty());
    QVERIFY(!m_form->ticker.enabled);
    QCOMPARE(m_form->btime, 0);
}

void TimerCoreTest::start_countdown_fillsBarAndRuns()
{
    // 90 minutes are carried to 1:30:00 when the field is left, which is why Start writes ' 1' and
    // '30'.
    m_form->enterTime("0", "90", "0");
    m_form->log.clear();
    m_form->StartClick();

    // The maximum has to be written before the position. The bar clamps positions to its maximum,
    // so 5400 written against the initial 100 would end up as 100. Timer1 goes on last, once the
    // display is complete.
    const QStringList expected
        = {"ProgressBar1.max=5400", "Label7=''", "Edit1=' 1'", "Edit2='30'", "Edit3=' 0'",
           "ProgressBar1.pos=5400", "Timer1=on"};
    QCOMPARE(toStringList(m_form->log), expected);
    QCOMPARE(m_form->btime, 5400);
}

void TimerCoreTest::start_whileCountingDown_rescalesBar()
{
    startCountdown("0", "1", "0");
    for (int tick = 0; tick < 20; ++tick)
        m_form->elapse(1);
    QCOMPARE(m_form->bar.position(), 40);

    // Start on a running countdown takes the remaining 40 seconds as the new full length, so the
    // bar is full again at 40 of 40 instead of 40 of 60.
    m_form->StartClick();
    QCOMPARE(m_form->btime, 40);
    QCOMPARE(m_form->bar.maximum(), 40);
    QCOMPARE(m_form->bar.position(), 40);
    QVERIFY(m_form->ticker.enabled);
}

// The caption is put together from the padded field texts, so one hour appears as " 1" between the
// Japanese units. A time of zero means no end value and leaves the caption empty.
void TimerCoreTest::start_countUp_composesEndValueCaption_data()
{
    QTest::addColumn<QStringList>("time");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("maximum");

    QTest::newRow("1:30:00") << QStringList {"1", "30", "0"}
                             << QString("積算終値") + " 1" + "時間" + "30" + "分" + " 0" + "秒"
                             << 5400;
    QTest::newRow("0:05:00") << QStringList {"0", "5", "0"}
                             << QString("積算終値") + " 0" + "時間" + " 5" + "分" + " 0" + "秒"
                             << 300;
    QTest::newRow("0:00:00 has no end") << QStringList {"0", "0", "0"} << QString() << 0;
}

void TimerCoreTest::start_countUp_composesEndValueCaption()
{
    QFETCH(QStringList, time);
    QFETCH(QString, caption);
    QFETCH(int, maximum);

    m_form->enterTime(time[0].toStdString(), time[1].toStdString(), time[2].toStdString());
    selectMode(1);
    m_form->StartClick();

    QCOMPARE(QString::fromStdString(m_form->label7.caption()), caption);
    QCOMPARE(m_form->sekisanmax, maximum);
    QCOMPARE(m_form->bar.maximum(), maximum);
    QCOMPARE(m_form->bar.position(), 0);
    // btime holds the start total of a countdown, so a count-up on a fresh form leaves it at 0 and
    // keeps its own end value in sekisanmax.
    QCOMPARE(m_form->btime, 0);
    QCOMPARE(fieldsOf(*m_form), (QStringList {" 0", " 0", " 0"}));
    QVERIFY(m_form->ticker.enabled);
}

void TimerCoreTest::start_timerUnavailable_raisesOnceAndCountsAsOn()
{
    m_form->ticker.failToStart = true;
    m_form->enterTime("0", "2", "0");

    // Caught by hand instead of with QVERIFY_THROWS_EXCEPTION, because the message text is to be
    // checked as well.
    try {
        m_form->StartClick();
        QFAIL("Start did not raise");
    } catch (const Error &error) {
        QCOMPARE(QString::fromUtf8(error.what()), "タイマーを取得できません");
    }
    // The bar was set up before the timer was asked to start, so it keeps its new values when the
    // start fails.
    QCOMPARE(m_form->bar.maximum(), 120);
    QCOMPARE(m_form->bar.position(), 120);
    QCOMPARE(m_form->log.back(), "Timer1=on");
    QVERIFY(m_form->ticker.enabled);
    QVERIFY(!m_form->ticker.running);

    // Timer1 counts as on: a further Start raises nothing; Stop and Start try again.
    m_form->StartClick();
    m_form->StopClick();
    QVERIFY_THROWS_EXCEPTION(Error, m_form->StartClick());
    m_form->ticker.failToStart = false;
    m_form->StopClick();
    m_form->StartClick();
    QVERIFY(m_form->ticker.running);
}

void TimerCoreTest::stop_runningCountdown_keepsCounters()
{
    startCountdown("0", "0", "30");
    m_form->elapse(1);
    m_form->StopClick();

    QCOMPARE(toStringList(m_form->log).last(), "Timer1=off");
    QCOMPARE(fieldsOf(*m_form), (QStringList {" 0", " 0", "29"}));

    // Start after Stop resumes from the time shown.
    m_form->StartClick();
    // The total continues from 29 to 28. Start takes the remaining time from the counters and does
    // not go back to the 30 entered at first.
    m_form->elapse(1);
    QCOMPARE(fieldsOf(*m_form), (QStringList {" 0", " 0", "28"}));
}

void TimerCoreTest::reset_running_clearsInOrder()
{
    startCountdown("0", "3", "0");
    // Fills Edit4 to Edit6, so that Reset has something to clear there.
    m_form->LAPBUTTONClick();
    // Set by hand, since a countdown leaves the end value at 0 and its clearing could not be seen.
    m_form->sekisanmax = 99;
    m_form->log.clear();
    m_form->RESETClick();

    const QStringList expected
        = {"Edit1=' 0'", "Edit2=' 0'",         "Edit3=' 0'", "Edit4=''", "Edit5=''",
           "Edit6=''",   "ProgressBar1.pos=0", "Timer1=off", "Label7=''"};
    QCOMPARE(toStringList(m_form->log), expected);
    QCOMPARE(m_form->sekisanmax, 0);
    QCOMPARE(m_form->btime, 180);  // Reset keeps btime and the bar's maximum
    QCOMPARE(m_form->bar.maximum(), 180);

    m_form->log.clear();
    // With the counters back at zero a countdown Start has nothing to do and writes nothing. This
    // shows that Reset cleared the counters and not only the fields.
    m_form->StartClick();
    QVERIFY(m_form->log.empty());
}

void TimerCoreTest::memory_whileRunning_copiesFieldTexts()
{
    startCountdown("0", "5", "10");
    m_form->elapse(1);
    m_form->LAPBUTTONClick();

    QCOMPARE(QString::fromStdString(m_form->edit4.text()), " 0");
    QCOMPARE(QString::fromStdString(m_form->edit5.text()), " 5");
    QCOMPARE(QString::fromStdString(m_form->edit6.text()), " 9");
    QVERIFY(m_form->ticker.enabled);

    // Memory copies what the fields hold, character for character.
    m_form->edit1.type("abc");
    m_form->LAPBUTTONClick();
    QCOMPARE(QString::fromStdString(m_form->edit4.text()), "abc");
}

void TimerCoreTest::modeSwitch_selectedItem_setsModeAndCaption_data()
{
    QTest::addColumn<int>("itemIndex");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("caption");

    QTest::newRow("countdown item") << 0 << 1 << "減算";
    QTest::newRow("count-up item") << 1 << 2 << "積算";
}

void TimerCoreTest::modeSwitch_selectedItem_setsModeAndCaption()
{
    QFETCH(int, itemIndex);
    QFETCH(int, mode);
    QFETCH(QString, caption);

    startCountdown("0", "1", "0");
    // Enters the group twice with the same item, as a user can. The second time must give the same
    // mode and caption and leave the running countdown alone.
    for (int repeat = 0; repeat < 2; ++repeat) {
        selectMode(itemIndex);
        QCOMPARE(timerState.timermode, mode);
        QCOMPARE(QString::fromStdString(m_form->label6.caption()), caption);
    }
    // Switching touches nothing else.
    QCOMPARE(toStringList(m_form->log),
             (QStringList {"Label6='" + caption + "'", "Label6='" + caption + "'"}));
    QVERIFY(m_form->ticker.enabled);
}

void TimerCoreTest::fieldClick_emptiesOnlyThatField()
{
    m_form->enterTime("1", "2", "3");
    m_form->log.clear();
    m_form->Edit2Click();

    QCOMPARE(toStringList(m_form->log), QStringList {"Edit2=''"});
    // The click empties the text only. The counter still holds 2, and that is what Edit2Exit
    // writes back below when it finds an empty field.
    QCOMPARE(timerState.minute, 2);

    // Leaving without typing brings the value back.
    m_form->Edit2Exit();
    QCOMPARE(fieldsOf(*m_form), (QStringList {" 1", " 2", " 3"}));
}

// Leaving a field either replaces that one part and carries what is too large, or refuses the text
// and shows the old time again. A refusal leaves all three fields as they were.
void TimerCoreTest::fieldExit_commits_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<int>("field");  // 1 hours, 2 minutes, 3 seconds
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("after");

    const QStringList zero = {"0", "0", "0"};
    QTest::newRow("90 minutes carry an hour")
        << zero << 2 << "90" << QStringList {" 1", "30", " 0"};
    // 59 * 60 + 125 is 3665 seconds, which is 1:01:05: the seconds carry into the minutes, and
    // those into the hours.
    QTest::newRow("125 s at 0:59 carry twice")
        << QStringList {"0", "59", "0"} << 3 << "125" << QStringList {" 1", " 1", " 5"};
    QTest::newRow("45 min keeps hours")
        << QStringList {"2", "0", "0"} << 2 << "45" << QStringList {" 2", "45", " 0"};
    QTest::newRow("hours have no limit") << zero << 1 << "250" << QStringList {"250", " 0", " 0"};
    // A leading $ marks a hexadecimal number, and $1E is 30.
    QTest::newRow("hex minutes") << zero << 2 << "$1E" << QStringList {" 0", "30", " 0"};
    // The padded text that the program writes itself must be accepted as input, or leaving an
    // untouched field would be refused.
    QTest::newRow("display form again")
        << QStringList {"0", "7", "0"} << 2 << " 7" << QStringList {" 0", " 7", " 0"};
    QTest::newRow("seconds 59 stay") << zero << 3 << "59" << QStringList {" 0", " 0", "59"};
    QTest::newRow("seconds 60 carry") << zero << 3 << "60" << QStringList {" 0", " 1", " 0"};
    // The typed 3600 replaces the 9 seconds instead of adding to them: 1:30:00 plus 3600 seconds
    // is 2:30:00.
    QTest::newRow("seconds 3600 carry to hours")
        << QStringList {"1", "30", "9"} << 3 << "3600" << QStringList {" 2", "30", " 0"};
    QTest::newRow("hours letters refused")
        << QStringList {"3", "0", "0"} << 1 << "abc" << QStringList {" 3", " 0", " 0"};
    QTest::newRow("hours negative refused")
        << QStringList {"3", "0", "0"} << 1 << "-3" << QStringList {" 3", " 0", " 0"};
    QTest::newRow("hours decimal point refused")
        << QStringList {"3", "0", "0"} << 1 << "1.5" << QStringList {" 3", " 0", " 0"};
    QTest::newRow("hours full-width refused")
        << QStringList {"3", "0", "0"} << 1 << "１" << QStringList {" 3", " 0", " 0"};
    // Read as a 32-bit number $FFFFFFFF is -1, so it is refused like any other negative value.
    QTest::newRow("negative hex refused")
        << QStringList {"0", "4", "0"} << 2 << "$FFFFFFFF" << QStringList {" 0", " 4", " 0"};
    QTest::newRow("empty restores")
        << QStringList {"1", "2", "3"} << 3 << "" << QStringList {" 1", " 2", " 3"};
    QTest::newRow("largest total accepted")
        << zero << 3 << "2147483647" << QStringList {"596523", "14", " 7"};
    // 35791395 * 60 is 2147483700, just above the largest total of 2147483647. One minute less
    // would still fit.
    QTest::newRow("minutes past largest total refused")
        << QStringList {"0", "0", "1"} << 2 << "35791395" << QStringList {" 0", " 0", " 1"};
    // The typed number fits an int, but the same number times 60 does not, so the limit has to be
    // checked without overflowing on the way.
    QTest::newRow("huge minutes refused")
        << zero << 2 << "2147483647" << QStringList {" 0", " 0", " 0"};
    QTest::newRow("hours past largest total refused")
        << zero << 1 << "596524" << QStringList {" 0", " 0", " 0"};
    // Together with the 14 minutes and 7 seconds already set, this gives exactly the largest
    // total. The limit applies to the whole time and not to one field.
    QTest::newRow("hours up to largest total")
        << QStringList {"0", "14", "7"} << 1 << "596523" << QStringList {"596523", "14", " 7"};
}

void TimerCoreTest::fieldExit_commits()
{
    QFETCH(QStringList, before);
    QFETCH(int, field);
    QFETCH(QString, typed);
    QFETCH(QStringList, after);

    m_form->enterTime(before[0].toStdString(), before[1].toStdString(), before[2].toStdString());
    // Makes sure that the starting time was accepted before the real input is tried. The padding
    // is removed because the rows give the starting time without it, so those times must already
    // be in carried form.
    QCOMPARE(fieldsOf(*m_form).join('|').remove(' '), before.join('|'));

    switch (field) {
    case 1:
        // The click empties the field first, as it does for a user, so a refused text can only be
        // replaced from the counters and not from what the field showed before.
        m_form->Edit1Click();
        m_form->edit1.type(typed.toStdString());
        m_form->Edit1Exit();
        break;
    case 2:
        m_form->Edit2Click();
        m_form->edit2.type(typed.toStdString());
        m_form->Edit2Exit();
        break;
    default:
        m_form->Edit3Click();
        m_form->edit3.type(typed.toStdString());
        m_form->Edit3Exit();
        break;
    }

    QCOMPARE(fieldsOf(*m_form), after);
    // Must hold after accepted and refused input alike, so it is checked for every row.
    QVERIFY(timerState.minute >= 0 && timerState.minute < 60);
    QVERIFY(timerState.second >= 0 && timerState.second < 60);
    QVERIFY(totalSeconds() <= MaximumTotalSeconds);
}

void TimerCoreTest::fieldExit_whileRunning_nextTickOverwritesTyping()
{
    startCountdown("0", "1", "0");
    m_form->Edit3Click();
    m_form->edit3.type("4");
    // The tick rewrites all three fields from the counters, so the "4" that was not committed yet
    // is lost.
    m_form->elapse(1);
    QCOMPARE(QString::fromStdString(m_form->edit3.text()), "59");

    // Leaving the field now reads the 59 written by the tick. The time stays as it is and does not
    // jump to 4 seconds.
    m_form->Edit3Exit();
    QCOMPARE(fieldsOf(*m_form), (QStringList {" 0", " 0", "59"}));
}

void TimerCoreTest::preset_setsMinutes_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("５分間 at zero")
        << 2 << QStringList {"0", "0", "0"} << QStringList {" 0", " 5", " 0"};
    // A preset replaces the minutes and keeps the hours and seconds: 1:02:03 becomes 1:10:03, not
    // 0:10:00.
    QTest::newRow("１０分間 at 1:02:03")
        << 3 << QStringList {"1", "2", "3"} << QStringList {" 1", "10", " 3"};
    QTest::newRow("１５分間 at 0:45:59")
        << 4 << QStringList {"0", "45", "59"} << QStringList {" 0", "15", "59"};
    QTest::newRow("２０分間 at 3:00:00")
        << 5 << QStringList {"3", "0", "0"} << QStringList {" 3", "20", " 0"};
    // 596523:20:07 would be 2147484007 seconds, above the largest total, so the preset is refused
    // and the time stays unchanged.
    QTest::newRow("２０分間 past largest total keeps time")
        << 5 << QStringList {"596523", "14", "7"} << QStringList {"596523", "14", " 7"};
}

void TimerCoreTest::preset_setsMinutes()
{
    QFETCH(int, button);
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);

    m_form->enterTime(before[0].toStdString(), before[1].toStdString(), before[2].toStdString());
    // The numbers in the rows are those of the buttons, 2 to 5, and any other number would fall
    // through to Button5.
    switch (button) {
    case 2:
        m_form->Button2Click();
        break;
    case 3:
        m_form->Button3Click();
        break;
    case 4:
        m_form->Button4Click();
        break;
    default:
        m_form->Button5Click();
        break;
    }
    QCOMPARE(fieldsOf(*m_form), after);
}

// The fakes need no window, so the test runs with a QCoreApplication and works without a display.
QTEST_GUILESS_MAIN(TimerCoreTest)
#include "timercore_test.moc"
