// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

// The timer core: the counters, the one-second tick, the commands and the time entry.
//
// The counters and their display texts are program-wide: one TimerState instance, timerState,
// lives for the whole run. The handlers are methods of the main window; TimerCore is the Qt-free
// base of the window class (ui's TForm1 derives from it), so the handlers and the window's own
// fields btime and sekisanmax belong to the window as they should, while the core still builds
// and is tested without Qt. A test derives a small fake form from TimerCore instead, which makes
// the handlers public again.
//
// TimerCore's constructor points the program-wide Form1 at the new form, so Form1 is valid before
// the derived window calls FormCreate. There is one form at a time: constructing a second while
// the first lives throws std::logic_error, and destroying the form clears Form1. FormCreate resets
// timerState, so every form (and every test) starts from the same initial state. The core never
// reads a clock: the window's side of Timer1 keeps the schedule and hands every second that came
// due to the core's one tick, elapse, one second on time or several after a late event, and
// everything reaches the screen through Controls.
//
// The handlers are protected: the window runs each through its one guarded adaptor, which turns
// an exception into an error box, so that adaptor is the one way in, whatever type a caller holds.

#include "controls.h"

#include <cstdint>
#include <string>

namespace ulmetra::core {

struct TimerState
{
    std::int32_t hour = 0;       // hours counter, 0 or more, no cap of its own
    std::int32_t minute = 0;     // minutes counter, 0..59
    std::int32_t second = 0;     // seconds counter, 0..59
    std::int32_t timermode = 0;  // 1 = countdown, 2 = count-up; 0 until FormCreate runs
    std::string hourtext;        // display text last written for hour
    std::string minutetext;      // display text last written for minute
    std::string secondtext;      // display text last written for second
    // The total the latest tick or Start left, in seconds; 0 after FormCreate and Reset. Entries,
    // presets and mode switches leave it alone, so a count-up tick can tell an end value that an
    // entry jumped over from one that was behind the time before the count-up began.
    std::int32_t lastTickTotal = 0;
};

// The largest total, in seconds, that the counters may hold (2^31 - 1).
inline constexpr std::int64_t MaximumTotalSeconds = 2147483647;

inline TimerState timerState;

// The counters of timerState as one number of seconds, in 64 bits so that no counter value can
// overflow it.
std::int64_t totalSeconds();

class TimerCore
{
public:
    TimerCore();
    virtual ~TimerCore();
    TimerCore(const TimerCore &) = delete;
    TimerCore &operator=(const TimerCore &) = delete;

    // The controls of this window; valid from FormCreate on.
    virtual Controls &controls() = 0;

    std::int32_t btime
        = 0;  // total at the latest countdown Start, in seconds; 0 after a count-up Start
    std::int32_t sekisanmax = 0;  // count-up end value, in seconds; 0 when none is set

protected:
    void FormCreate();
    // The tick: the given number of seconds came due, one on time, more at an event of Timer1
    // that came late. The result is that of as many one-second calls, ended by a time-up as they
    // would be: the same counters, texts, control values and time-up. Only the writes in between
    // are left out, so a catch-up of any length costs one tick's work.
    void elapse(std::int64_t seconds);

    void StartClick();
    void StopClick();
    void RESETClick();
    void LAPBUTTONClick();
    void SYURUIEnter();
    void Button1Click();

    void Edit1Click();
    void Edit2Click();
    void Edit3Click();
    void Edit1Exit();
    void Edit2Exit();
    void Edit3Exit();

    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Button5Click();

private:
    void clearTimeAndMemory();
    void countDown(std::int64_t seconds);
    void countUp(std::int64_t seconds);
    void timeUp();
    void applyPreset(std::int32_t minutes);
};

// The main window; set by TimerCore's constructor, cleared when that form is destroyed.
extern TimerCore *Form1;

// Writes the display texts of the counters into hourtext, minutetext, secondtext and into the
// three fields of Form1.
void showtime();

}  // namespace ulmetra::core
