// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <cstdint>

namespace ulmetra::ui {

// The clock Timer1's seconds are counted on. It never goes back.
class TickClock
{
public:
    virtual ~TickClock() = default;
    virtual std::chrono::nanoseconds now() const = 0;
};

// CLOCK_BOOTTIME: it keeps counting while the machine is suspended, which the monotonic clock
// behind Qt's timers does not.
const TickClock &bootTimeClock();

// When Timer1's seconds are due: second N is due N seconds after the moment Timer1 was switched
// on, whenever the events that run them come. An event that comes late (a frozen process, a
// machine that slept) finds every second that came due meanwhile, and lateness never adds up.
class TickSchedule
{
public:
    explicit TickSchedule(const TickClock &clock)
        : m_clock(clock)
    { }

    // Timer1 was switched on: the first second is due one second from now.
    void anchor();
    // The seconds that came due since the anchor and were not taken yet; they count as taken.
    std::int64_t takeDueSeconds();
    // The time from now until the next second is due, rounded up to whole milliseconds so that
    // a timer set to it never fires before; zero when it is due already.
    std::chrono::milliseconds untilNextSecond() const;

private:
    const TickClock &m_clock;
    std::chrono::nanoseconds m_anchor {0};
    std::int64_t m_taken = 0;  // seconds taken since the anchor
};

}  // namespace ulmetra::ui
