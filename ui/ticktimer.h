// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "controls.h"

#include <QObject>

#include <chrono>
#include <cstdint>

class QTimer;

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

// Timer1, the window's one-second tick. Its seconds are due on a schedule anchored when it is
// switched on: second N is due N seconds after that moment on the clock, whenever the events
// that run them come. A QTimer, named "Timer1", wakes it when the next second is due; an event
// that comes late (a frozen process, a machine that slept) finds every second that came due
// meanwhile, and lateness never adds up.
//
// At each event the timer sets itself for the next due second before it hands the seconds on, so
// it keeps ticking whatever its handler does or throws; only switching it off stops it. A new
// timer is off. Enabling an enabled timer keeps its schedule. A timer that could not be set still
// counts as enabled, silent, until it is switched off again, as the core expects of its ticker.
class TickTimer final : public QObject, public core::Ticker
{
    Q_OBJECT

public:
    // The clock must outlive the timer.
    TickTimer(const TickClock &clock, QObject *parent);
    Q_DISABLE_COPY_MOVE(TickTimer)

    // Throws core::Error when no timer can be had.
    void setEnabled(bool enabled) override;
    // Switched on, as the core sees it: also while silent after a failure to set it.
    bool isEnabled() const { return m_enabled; }

signals:
    // The seconds that came due since the last event: 1 on time, more after a freeze, never 0.
    // The timer is already set for the next second.
    void secondsDue(std::int64_t seconds);
    // The timer could not be set for the next second at an event, after the seconds that were due
    // had been handed on; the message is the error box's.
    void failed(const QString &message);

private:
    void timerFired();
    // Starts the QTimer for the second after the given number of taken ones.
    void armAfter(std::int64_t takenSeconds);

    const TickClock &m_clock;
    QTimer *m_timer = nullptr;
    std::chrono::nanoseconds m_anchor {0};  // when the timer was switched on, on m_clock
    std::int64_t m_taken = 0;               // seconds handed on since the anchor
    std::uint64_t m_switchOns = 0;          // how often it was switched on, to tell runs apart
    bool m_enabled = false;
};

}  // namespace ulmetra::ui
