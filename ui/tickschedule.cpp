// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "tickschedule.h"

#include <algorithm>
#include <ctime>

namespace ulmetra::ui {

namespace {

using namespace std::chrono_literals;

// Counts whole seconds from an anchor: anchor() restarts the count, takeDueSeconds() hands out
// those not yet taken, and untilNextSecond() measures the wait from that same count.
class BootTimeClock final : public TickClock
{
public:
    std::chrono::nanoseconds now() const override
    {
        timespec time {};
        clock_gettime(CLOCK_BOOTTIME, &time);
        return std::chrono::seconds(time.tv_sec) + std::chrono::nanoseconds(time.tv_nsec);
    }
};

}  // namespace

const TickClock &bootTimeClock()
{
    static const BootTimeClock clock;
    return clock;
}

void TickSchedule::anchor()
{
    m_anchor = m_clock.now();
    m_taken = 0;
}

std::int64_t TickSchedule::takeDueSeconds()
{
    // The division drops the fraction: 3.7 s after the anchor with 1 taken, due is 3 and 2 are
    // returned.
    const std::int64_t due = std::max<std::int64_t>((m_clock.now() - m_anchor) / 1s, 0);
    const std::int64_t seconds = std::max<std::int64_t>(due - m_taken, 0);
    // Never lowered, so no second is handed out twice.
    m_taken = std::max(m_taken, due);
    return seconds;
}

std::chrono::milliseconds TickSchedule::untilNextSecond() const
{
    // With 3 taken at 3.7 s, the wait is 300 ms.
    const std::chrono::nanoseconds next = m_anchor + std::chrono::seconds(m_taken + 1);
    return std::max(std::chrono::ceil<std::chrono::milliseconds>(next - m_clock.now()), 0ms);
}

}  // namespace ulmetra::ui
