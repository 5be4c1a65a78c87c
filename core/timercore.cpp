// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "timercore.h"

#include "timetext.h"

#include <algorithm>
#include <stdexcept>

namespace ulmetra::core {

TimerCore *Form1 = nullptr;

namespace {

constexpr std::int32_t CountdownMode = 1;
constexpr std::int32_t SecondsPerMinute = 60;
constexpr std::int32_t MinutesPerHour = 60;

// hour, minute and second as one number of seconds. The parts are bounded by 32-bit counters
// or inputs, so the 64-bit result cannot overflow.
constexpr std::int64_t totalOf(std::int64_t hour, std::int64_t minute, std::int64_t second)
{
    return (hour * MinutesPerHour + minute) * SecondsPerMinute + second;
}

const std::string CountdownCaption = "減算";
const std::string CountUpCaption = "積算";

enum class Field { Hours, Minutes, Seconds };

// 64-bit counters, so that a carry can be computed before it is known to fit.
struct WideTime
{
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t second = 0;
};

// Applies an entered value v >= 0 to its field: a value under 60 replaces its own unit, the part
// of a larger one that overflows 60 is carried into the next unit. The hours field replaces the
// hours outright.
WideTime committed(Field field, std::int64_t v)
{
    WideTime time {timerState.hour, timerState.minute, timerState.second};
    switch (field) {
    case Field::Hours:
        time.hour = v;
        break;
    case Field::Minutes:
        if (v < MinutesPerHour) {
            time.minute = v;
        } else {
            time.hour += v / MinutesPerHour;
            time.minute = v % MinutesPerHour;
        }
        break;
    case Field::Seconds:
        if (v < SecondsPerMinute) {
            time.second = v;
        } else {
            time.second = v % SecondsPerMinute;
            time.minute += v / SecondsPerMinute;
            if (time.minute >= MinutesPerHour) {
                time.hour += time.minute / MinutesPerHour;
                time.minute %= MinutesPerHour;
            }
        }
        break;
    }
    return time;
}

bool fitsTotal(const WideTime &time)
{
    return totalOf(time.hour, time.minute, time.second) <= MaximumTotalSeconds;
}

// A total as counters whose minutes and seconds lie within 0..59, as the tick keeps them.
WideTime timeOf(std::int64_t total)
{
    return {total / (MinutesPerHour * SecondsPerMinute), total / SecondsPerMinute % MinutesPerHour,
            total % SecondsPerMinute};
}

void store(const WideTime &time)
{
    timerState.hour = std::int32_t(time.hour);
    timerState.minute = std::int32_t(time.minute);
    timerState.second = std::int32_t(time.second);
}

// The count-up from total ends when a second reaches the end value, or when the end value lies
// between the total the previous second (or Start) left and the one this second reaches: an entry
// or a preset made since then jumped over it. Only the first second can jump; every later one
// steps from the total the one before left. An end value the time was already past when counting
// up began (one kept from an earlier count-up, met by a countdown switched to count-up) never ends
// it. The result is the number of the second that ends it, counted from 1, or 0 for none.
std::int64_t ticksToEndValue(std::int64_t total, std::int64_t previous, std::int64_t end)
{
    const std::int64_t first = total + 1;
    if (end <= 0)
        return 0;
    if (end == first || (previous < end && end < first))
        return 1;
    return end > first ? end - total : 0;
}

// Leaving a field: an acceptable, non-negative entry whose result stays within the supported
// total is committed; anything else changes nothing. The fields show the counters again either
// way.
void commitField(TextBox &edit, Field field)
{
    const auto v = textToInteger(edit.text());
    if (v && *v >= 0) {
        const WideTime time = committed(field, *v);
        if (fitsTotal(time))
            store(time);
    }
    showtime();
}

}  // namespace

std::int64_t totalSeconds()
{
    return totalOf(timerState.hour, timerState.minute, timerState.second);
}

void showtime()
{
    timerState.hourtext = displayText(timerState.hour);
    timerState.minutetext = displayText(timerState.minute);
    timerState.secondtext = displayText(timerState.second);
    Controls &controls = Form1->controls();
    controls.Edit1().setText(timerState.hourtext);
    controls.Edit2().setText(timerState.minutetext);
    controls.Edit3().setText(timerState.secondtext);
}

// showtime and the handlers share the one program-wide state, so a second live form would
// silently take it over: that is a programming error, raised where it happens.
TimerCore::TimerCore()
{
    if (Form1)
        throw std::logic_error("a second main window was created while the first one lives");
    Form1 = this;
}

TimerCore::~TimerCore()
{
    Form1 = nullptr;
}

// The time goes to 0:00:00 with no end value, and the memory row empties. The first control
// write is Edit1's.
void TimerCore::clearTimeAndMemory()
{
    Controls &c = controls();
    sekisanmax = 0;
    timerState.second = 0;
    timerState.minute = 0;
    timerState.hour = 0;
    timerState.lastTickTotal = 0;
    showtime();
    c.Edit4().setText("");
    c.Edit5().setText("");
    c.Edit6().setText("");
}

void TimerCore::FormCreate()
{
    Controls &c = controls();
    c.Timer1().setEnabled(false);
    clearTimeAndMemory();
    timerState.timermode = CountdownMode;
    c.Label7().setCaption("");
}

// One second and a catch-up of many take the same path, so each rule of the tick lives in one
// place; a run of several seconds leaves out only the writes a single tick makes in between.
void TimerCore::elapse(std::int64_t seconds)
{
    if (seconds <= 0)
        return;
    // The mode is read afresh on every event, so a switch while running applies to the next one.
    if (timerState.timermode == CountdownMode)
        countDown(seconds);
    else
        countUp(seconds);
}

void TimerCore::countDown(std::int64_t seconds)
{
    // Each second takes one off, down to the last second: the one that begins at 1 or at 0,
    // which ends the countdown at 0:00:00. A second begins at zero when zero was entered while
    // running, or when a count-up Start (which begins at zero) was switched to countdown before
    // its first tick; it stays at zero instead of borrowing into negative hours.
    const std::int64_t total = totalSeconds();
    const std::int64_t ticksToLastSecond = std::max<std::int64_t>(total, 1);
    const std::int64_t ticks = std::min(seconds, ticksToLastSecond);
    const std::int64_t left = std::max<std::int64_t>(total - ticks, 0);
    store(timeOf(left));
    timerState.lastTickTotal = std::int32_t(left);

    // One step of -1 per second; the bar clamps at 0. The position is at most the largest
    // total, so the difference fits 32 bits.
    ProgressBar &bar = controls().ProgressBar1();
    bar.setPosition(std::int32_t(bar.position() - ticks));
    showtime();
    if (ticks == ticksToLastSecond)
        timeUp();
}

void TimerCore::countUp(std::int64_t seconds)
{
    // The counters never go past the largest total: a second that begins there ends the count-up
    // without a step, and without filling the bar for an end value an entry jumped over.
    const std::int64_t total = totalSeconds();
    const std::int64_t ticksToLargest = MaximumTotalSeconds - total;

    const std::int64_t ticksToEnd = ticksToEndValue(total, timerState.lastTickTotal, sekisanmax);
    const bool endsAtEndValue = ticksToEnd > 0 && ticksToEnd <= std::min(seconds, ticksToLargest);
    const bool endsAtLargest = !endsAtEndValue && ticksToLargest < seconds;
    const std::int64_t steps = endsAtEndValue ? ticksToEnd : std::min(seconds, ticksToLargest);

    ProgressBar &bar = controls().ProgressBar1();
    if (steps > 0) {
        store(timeOf(total + steps));
        showtime();
        // Each second moves the bar as two writes, +2 then -1; with the steps of all seconds in
        // the first, the bar's clamp to 0..maximum leaves it where that many seconds would. At
        // the top of the range the net step is zero until the end value fills it. The position
        // can be near the 32-bit limit (a countdown of that length switched to count-up), so
        // the first write saturates there.
        bar.setPosition(std::int32_t(
            std::min<std::int64_t>(std::int64_t(bar.position()) + steps + 1, MaximumTotalSeconds)));
        bar.setPosition(bar.position() - 1);
    }
    timerState.lastTickTotal = std::int32_t(total + steps);

    if (endsAtEndValue)
        bar.setPosition(sekisanmax);
    if (endsAtEndValue || endsAtLargest)
        timeUp();
}

void TimerCore::timeUp()
{
    Controls &c = controls();
    c.Timer1().setEnabled(false);
    c.notifyTimeUp();
    if (c.CheckBox1().isChecked())
        c.MediaPlayer1().play();
}

void TimerCore::StartClick()
{
    Controls &c = controls();
    // Commits keep the total within 32 bits, so it fits btime and sekisanmax.
    const auto total = std::int32_t(totalSeconds());
    if (timerState.timermode == CountdownMode) {
        btime = total;
        if (btime < 1)
            return;
        c.ProgressBar1().setMaximum(btime);
        c.Label7().setCaption("");
    } else {
        sekisanmax = total;
        c.ProgressBar1().setMaximum(sekisanmax);
        if (sekisanmax > 0) {
            c.Label7().setCaption("積算終値" + timerState.hourtext + "時間" + timerState.minutetext
                                  + "分" + timerState.secondtext + "秒");
        } else {
            c.Label7().setCaption("");
        }
        btime = 0;
        timerState.hour = 0;
        timerState.minute = 0;
        timerState.second = 0;
    }
    timerState.lastTickTotal = std::int32_t(totalSeconds());
    showtime();
    c.ProgressBar1().setPosition(btime);
    c.Timer1().setEnabled(true);
}

void TimerCore::StopClick()
{
    controls().Timer1().setEnabled(false);
}

void TimerCore::RESETClick()
{
    Controls &c = controls();
    clearTimeAndMemory();
    c.ProgressBar1().setPosition(0);
    c.Timer1().setEnabled(false);
    c.Label7().setCaption("");
}

void TimerCore::LAPBUTTONClick()
{
    Controls &c = controls();
    c.Edit4().setText(c.Edit1().text());
    c.Edit5().setText(c.Edit2().text());
    c.Edit6().setText(c.Edit3().text());
}

void TimerCore::SYURUIEnter()
{
    Controls &c = controls();
    timerState.timermode = c.SYURUI().itemIndex() + 1;
    c.Label6().setCaption(timerState.timermode == CountdownMode ? CountdownCaption
                                                                : CountUpCaption);
}

void TimerCore::Button1Click()
{
    controls().closeWindow();
}

void TimerCore::Edit1Click()
{
    controls().Edit1().setText("");
}

void TimerCore::Edit2Click()
{
    controls().Edit2().setText("");
}

void TimerCore::Edit3Click()
{
    controls().Edit3().setText("");
}

void TimerCore::Edit1Exit()
{
    commitField(controls().Edit1(), Field::Hours);
}

void TimerCore::Edit2Exit()
{
    commitField(controls().Edit2(), Field::Minutes);
}

void TimerCore::Edit3Exit()
{
    commitField(controls().Edit3(), Field::Seconds);
}

void TimerCore::applyPreset(std::int32_t minutes)
{
    // A preset that would carry the total past the supported range (only possible with hours
    // in the hundreds of thousands) leaves the time as it is.
    const WideTime time {timerState.hour, minutes, timerState.second};
    if (fitsTotal(time))
        timerState.minute = minutes;
    showtime();
}

void TimerCore::Button2Click()
{
    applyPreset(5);
}

void TimerCore::Button3Click()
{
    applyPreset(10);
}

void TimerCore::Button4Click()
{
    applyPreset(15);
}

void TimerCore::Button5Click()
{
    applyPreset(20);
}

}  // namespace ulmetra::core
