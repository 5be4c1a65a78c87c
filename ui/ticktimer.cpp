// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "ticktimer.h"

#include <QTimer>

#include <algorithm>
#include <ctime>
#include <optional>

namespace ulmetra::ui {

namespace {

using namespace std::chrono_literals;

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

TickTimer::TickTimer(const TickClock &clock, QObject *parent)
    : QObject(parent)
    , m_clock(clock)
    , m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("Timer1"));
    // Set anew at each event for the next due second; a precise timer fires on the millisecond,
    // a coarse one may wander by up to 5 %.
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &TickTimer::timerFired);
}

void TickTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (!enabled) {
        m_timer->stop();
        return;
    }
    ++m_switchOns;
    m_anchor = m_clock.now();
    m_taken = 0;
    armAfter(0);
}

void TickTimer::timerFired()
{
    if (!m_enabled)
        return;
    const std::int64_t due = std::max<std::int64_t>((m_clock.now() - m_anchor) / 1s, 0);
    const std::int64_t seconds = std::max<std::int64_t>(due - m_taken, 0);
    m_taken += seconds;
    // Set first, so that nothing the handler does or throws can leave the timer silent.
    std::optional<QString> notSet;
    try {
        armAfter(m_taken);
    } catch (const core::Error &error) {
        notSet = QString::fromUtf8(error.what());
    }
    const std::uint64_t run = m_switchOns;
    if (seconds > 0)
        emit secondsDue(seconds);
    // Said only while the run that failed goes on: a handler that switched the timer off, or off
    // and on again, has left it in a state of its own.
    if (notSet && m_enabled && m_switchOns == run)
        emit failed(*notSet);
}

void TickTimer::armAfter(std::int64_t takenSeconds)
{
    // Rounded up to whole milliseconds, so that the timer never fires before the second is due.
    const std::chrono::nanoseconds next = m_anchor + std::chrono::seconds(takenSeconds + 1);
    m_timer->start(
        std::max(std::chrono::ceil<std::chrono::milliseconds>(next - m_clock.now()), 0ms));
    // When the registration failed, QTimer gives the id 0 (Qt 6.4, which still claims to be
    // active) or -1 (later versions); a valid id is positive.
    if (m_timer->timerId() <= 0)
        throw core::Error("タイマーを取得できません");
}

}  // namespace ulmetra::ui
