// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// Any sequence of what a user can do to the timer core: ticks while the timer runs, Start, Stop,
// Reset, Memory, mode switches, entries of any text into any field, the presets and the sound
// box. Each byte picks one action; entries take a length byte and that many bytes of text.
//
// After every action the time is in range and shown, and each tick moves the time by exactly
// one second in the mode's direction, or ends the run at its end, and only there: a countdown at
// 0:00:00; a count-up at the largest total, or when a tick reaches its end value or passes one
// that lay above the total the previous tick (or Start) left, which entries and presets do not
// change.
//
// A late event, where many seconds came due at once, is run both ways from the same state: as
// that many single ticks, each checked as above, and as one elapse. Both must leave the same
// counters, texts, control values and time-ups.

#include "fakeform.h"
#include "fuzzcheck.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <tuple>

using namespace ulmetra::core;
using ulmetra::core::testing::FakeForm;
using ulmetra::fuzz::check;
using ulmetra::fuzz::padded;

namespace {

bool isDisplayText(const std::string &text, std::int32_t low, std::int32_t high)
{
    int value = 0;
    char rest = 0;
    if (std::sscanf(text.c_str(), "%d%c", &value, &rest) != 1)
        return false;
    return value >= low && value <= high && padded(value) == text;
}

// previous is the total the previous tick or Start left.
void checkTick(const FakeForm &form, std::int64_t previous, std::int64_t before, bool countUp,
               std::int64_t after)
{
    if (!countUp) {
        if (before > 0)
            check(after == before - 1, "a countdown tick takes off one second");
        else
            check(after == 0, "a countdown at zero stays at zero");
        check(form.ticker.enabled == (after != 0), "a countdown stops at zero and only there");
        return;
    }
    if (before >= MaximumTotalSeconds) {
        check(after == before && !form.ticker.enabled, "a count-up stops at the largest total");
        return;
    }
    check(after == before + 1, "a count-up tick adds one second");
    const std::int64_t end = form.sekisanmax;
    const bool ends = end > 0 && (after == end || (previous < end && end < after));
    check(form.ticker.enabled == !ends, "a count-up stops at its end value and only there");
}

void checkState(const FakeForm &form)
{
    check(timerState.minute >= 0 && timerState.minute <= 59, "minutes within 0..59");
    check(timerState.second >= 0 && timerState.second <= 59, "seconds within 0..59");
    check(timerState.hour >= 0, "hours not negative");
    check(totalSeconds() <= MaximumTotalSeconds, "total within 2^31 - 1");
    check(timerState.timermode == 1 || timerState.timermode == 2, "mode is 1 or 2");
    check(form.edit1.text() == padded(timerState.hour)
              && form.edit2.text() == padded(timerState.minute)
              && form.edit3.text() == padded(timerState.second),
          "the fields show the counters");
    check(form.bar.position() >= 0 && form.bar.position() <= std::max(form.bar.maximum(), 0),
          "the bar within its range");
    const std::string memory[] = {form.edit4.text(), form.edit5.text(), form.edit6.text()};
    const bool empty = memory[0].empty() && memory[1].empty() && memory[2].empty();
    check(empty
              || (isDisplayText(memory[0], 0, 2147483647) && isDisplayText(memory[1], 0, 59)
                  && isDisplayText(memory[2], 0, 59)),
          "the memory row is empty or holds a shown time");
}

// Everything a run of ticks can change that a later handler or the screen can see.
struct Outcome
{
    TimerState state;
    std::int32_t btime = 0;
    std::int32_t sekisanmax = 0;
    std::string fields[6];
    int barMaximum = 0;
    int barPosition = 0;
    bool enabled = false;
    bool running = false;
    int plays = 0;
    int timeUps = 0;

    static Outcome of(const FakeForm &form)
    {
        return {timerState,
                form.btime,
                form.sekisanmax,
                {form.edit1.text(), form.edit2.text(), form.edit3.text(), form.edit4.text(),
                 form.edit5.text(), form.edit6.text()},
                form.bar.maximum(),
                form.bar.position(),
                form.ticker.enabled,
                form.ticker.running,
                form.sound.playCount,
                form.timeUpCount};
    }

    // Puts the form back into this state, without the writes counting as the program's.
    void restore(FakeForm &form) const
    {
        timerState = state;
        form.btime = btime;
        form.sekisanmax = sekisanmax;
        testing::FakeTextBox *boxes[]
            = {&form.edit1, &form.edit2, &form.edit3, &form.edit4, &form.edit5, &form.edit6};
        for (int i = 0; i < 6; ++i)
            boxes[i]->type(fields[i]);
        form.bar.setMaximum(barMaximum);
        form.bar.setPosition(barPosition);
        form.ticker.enabled = enabled;
        form.ticker.running = running;
        form.sound.playCount = plays;
        form.timeUpCount = timeUps;
        form.log.clear();
    }

    bool operator==(const Outcome &other) const
    {
        const auto tie = [](const Outcome &o) {
            const TimerState &t = o.state;
            return std::tie(t.hour, t.minute, t.second, t.timermode, t.hourtext, t.minutetext,
                            t.secondtext, t.lastTickTotal, o.btime, o.sekisanmax, o.fields[0],
                            o.fields[1], o.fields[2], o.fields[3], o.fields[4], o.fields[5],
                            o.barMaximum, o.barPosition, o.enabled, o.running, o.plays, o.timeUps);
        };
        return tie(*this) == tie(other);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    FakeForm form;
    form.FormCreate();
    form.log.reserve(64);
    // The total the latest tick or Start left, kept here apart from the core's own record.
    std::int64_t previous = 0;

    std::size_t at = 0;
    auto next = [&]() -> std::uint8_t {
        return at < size ? data[at++] : 0;
    };
    while (at < size) {
        const std::uint8_t action = next();
        switch (action % 16) {
        case 0:
        case 1:
        case 2: {
            // One to 256 seconds pass, or up to 4096 for a late event; the timer ticks only
            // while it runs.
            const bool late = action % 16 == 2;
            const int high = late ? next() % 16 : 0;
            const int seconds = action % 16 == 0 ? 1 : high * 256 + next() + 1;
            if (!form.ticker.enabled)
                break;
            const Outcome before = Outcome::of(form);
            for (int i = 0; i < seconds && form.ticker.enabled; ++i) {
                const std::int64_t total = totalSeconds();
                const bool countUp = timerState.timermode == 2;
                form.elapse(1);
                form.log.clear();
                checkTick(form, previous, total, countUp, totalSeconds());
                previous = totalSeconds();
            }
            if (late) {
                const Outcome ticked = Outcome::of(form);
                before.restore(form);
                form.elapse(seconds);
                check(Outcome::of(form) == ticked,
                      "a late event leaves what as many single ticks leave");
            }
            break;
        }
        case 3: {
            // A countdown Start at zero does nothing at all.
            const bool startsNothing = timerState.timermode == 1 && totalSeconds() == 0;
            form.StartClick();
            if (!startsNothing)
                previous = totalSeconds();
            break;
        }
        case 4:
            form.StopClick();
            break;
        case 5:
            form.RESETClick();
            previous = 0;
            break;
        case 6:
            form.LAPBUTTONClick();
            break;
        case 7:
            form.radio.index = next() % 2;
            form.SYURUIEnter();
            break;
        case 8:
        case 9:
        case 10: {
            const std::size_t length = next() % 24;
            std::string text;
            while (text.size() < length && at < size)
                text += char(next());
            testing::FakeTextBox &field = action % 16 == 8 ? form.edit1
                : action % 16 == 9                         ? form.edit2
                                                           : form.edit3;
            field.type(text);
            if (action % 16 == 8)
                form.Edit1Exit();
            else if (action % 16 == 9)
                form.Edit2Exit();
            else
                form.Edit3Exit();
            break;
        }
        case 11:
            form.Button2Click();
            break;
        case 12:
            form.Button3Click();
            break;
        case 13:
            form.Button4Click();
            break;
        case 14:
            form.Button5Click();
            break;
        default:
            form.checkBox.checked = !form.checkBox.checked;
            break;
        }
        form.log.clear();
        checkState(form);
    }
    return 0;
}
