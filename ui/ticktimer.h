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
// that run them come. A QTimer, named "Timer1", wakes the window when the next second is due; an
// event that comes late (a frozen process, a machine that slept) finds every second that came
// due meanwhile, and lateness never adds up.
//
// Enabling an enabled timer keeps its schedule. A timer that could not be started still counts
// as enabled until it is disabled again, as the core expects of its ticker.
class TickTimer final : public QObject, public core::Ticker
{
    Q_OBJECT

public:
    // The clock must outlive the timer.
    TickTimer(const TickClock &clock, QObject *parent);
    Q_DISABLE_COPY_MOVE(TickTimer)

    // Throws core::Error when no timer can be had.
    void setEnabled(bool enabled) override;

    // For the handler of woke(): sets the timer for the next due second first, so that the timer
    // stays set whatever running the seconds does, then returns the seconds that came due since
    // the last call; they count as taken. Throws core::Error, as a start does, when no timer can
    // be had; the seconds then stay due.
    std::int64_t takeDueSeconds();

signals:
    // The timer's event: one or more seconds may be due (none when it came early).
    void woke();

private:
    // Starts the QTimer for the second after the given number of taken ones.
    void armAfter(std::int64_t takenSeconds);

    const TickClock &m_clock;
    QTimer *m_timer = nullptr;
    std::chrono::nanoseconds m_anchor {0};  // when the timer was switched on, on m_clock
    std::int64_t m_taken = 0;               // seconds taken since the anchor
    bool m_enabled = true;  // counts as enabled when created, until the window disables it
};

}  // namespace ulmetra::ui
