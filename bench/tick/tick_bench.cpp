// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// tick_bench [--floor] [--ticks N] [--verbose]
// tick_bench [--floor] --click-points
// tick_bench --catch-up
//
// Builds ulmetra's window (or, with --floor, the bare floor window), shows it, starts a count-up
// with real mouse clicks on "積算タイマー" and "スタート", and timestamps every delivery of the
// timer event to the QTimer named "Timer1" with std::chrono::steady_clock. After N ticks (120 by
// default) it prints the mean period, the 50th and 99th percentile and the largest absolute
// deviation of a period from 1000 ms, and the cumulative drift of tick N from its due time. With
// --verbose it also writes each period to standard error.
//
// With --catch-up it builds ulmetra's window on a clock that runs with CLOCK_BOOTTIME but can
// jump ahead, as after a suspend, starts a count-up without an end value, and makes the clock
// jump 10 hours and then 30 days more. For each jump it prints the time from the delivery of
// Timer1's next event to the end of the window's next repaint (the fields painted and flushed),
// and what the fields show then.
//
// With --click-points it only shows the window and prints where scripts/bench clicks to set up
// and start a count: the centres of "５分間" (Button2) and "スタート" (Start), and in ulmetra's
// window also of the minutes field (Edit2), "積算タイマー" (countUpItem) and the progress bar
// (ProgressBar1), one "name x y" line each, in the window's client coordinates.

#include "applicationsetup.h"
#include "floorwindow.h"
#include "paintingchoice.h"
#include "tform1.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <QEvent>
#include <QEventLoop>
#include <QLineEdit>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace ulmetra::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr double TickIntervalMs = 1000.0;

double toMs(Clock::duration duration)
{
    return std::chrono::duration<double, std::milli>(duration).count();
}

// Records when each timer event reaches the timer, before the timer's own slots run, so the
// figures measure the event loop's timing and not the cost of the window's tick handler.
class TickRecorder : public QObject
{
public:
    TickRecorder(QTimer *timer, int tickCount)
        : m_timer(timer)
        , m_tickCount(tickCount)
    {
        m_ticks.reserve(static_cast<std::size_t>(tickCount));
        timer->installEventFilter(this);
    }

    void start() { m_started = Clock::now(); }
    Clock::time_point started() const { return m_started; }
    const std::vector<Clock::time_point> &ticks() const { return m_ticks; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_timer && event->type() == QEvent::Timer
            && static_cast<QTimerEvent *>(event)->timerId() == m_timer->timerId()) {
            m_ticks.push_back(Clock::now());
            if (static_cast<int>(m_ticks.size()) == m_tickCount) {
                // Leave once this tick has been handled, so the window ends in a settled state.
                QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            }
        }
        return false;
    }

private:
    QTimer *m_timer;
    int m_tickCount;
    Clock::time_point m_started;
    std::vector<Clock::time_point> m_ticks;
};

// The value below which the given share of the sorted values lies (nearest rank).
double percentile(const std::vector<double> &sorted, double share)
{
    const auto rank
        = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}

std::unique_ptr<QWidget> makeWindow(bool floor)
{
    if (floor) {
        return std::make_unique<FloorWindow>();
    }
    // As app/main.cpp does, so that the window gets its fonts.
    app::prepareApplication();
    return std::make_unique<ui::TForm1>();
}

template<typename T> T *child(QWidget *window, const char *name)
{
    auto *found = window->findChild<T *>(QString::fromLatin1(name));
    if (found == nullptr) {
        std::fprintf(stderr, "tick_bench: the window has no %s\n", name);
        std::exit(2);
    }
    return found;
}

void printClickPoints(QWidget *window)
{
    // The preset and Start are in both windows; the minutes field, the count-up item and the
    // progress bar only in ulmetra's. scripts/bench names any point it needs and did not get.
    for (const char *name : {"Button2", "Start", "Edit2", "countUpItem", "ProgressBar1"}) {
        const auto *control = window->findChild<QWidget *>(QString::fromLatin1(name));
        if (!control)
            continue;
        const QPoint centre = control->mapTo(window, control->rect().center());
        std::printf("%s %d %d\n", name, centre.x(), centre.y());
    }
}

// CLOCK_BOOTTIME, moved ahead by a chosen amount: a suspend of that length, as the window sees it.
class JumpingClock : public ui::TickClock
{
public:
    std::chrono::nanoseconds now() const override { return ui::bootTimeClock().now() + m_ahead; }
    void jump(std::chrono::nanoseconds by) { m_ahead += by; }

private:
    std::chrono::nanoseconds m_ahead {0};
};

// Marks when Timer1's next event is delivered, before its slot runs, and when the hours field has
// been painted after it: its paint event comes while the window paints its dirty parts, and the
// zero timer posted then runs once that paint is flushed.
class CatchUpTimer : public QObject
{
public:
    CatchUpTimer(QTimer *timer, QWidget *hoursField)
        : m_timer(timer)
        , m_hoursField(hoursField)
    {
        timer->installEventFilter(this);
        hoursField->installEventFilter(this);
    }

    // Runs the event loop from now until the hours field has been painted after Timer1's next
    // event. (QCoreApplication::quit would close the window as well.)
    void measureNext()
    {
        m_armed = true;
        markedAt.reset();
        paintedAt.reset();
        m_loop.exec();
    }

    std::optional<Clock::time_point> markedAt;
    std::optional<Clock::time_point> paintedAt;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_armed && watched == m_timer && event->type() == QEvent::Timer) {
            m_armed = false;
            markedAt = Clock::now();
        } else if (markedAt && !m_painting && watched == m_hoursField
                   && event->type() == QEvent::Paint) {
            m_painting = true;
            QTimer::singleShot(0, this, [this] {
                m_painting = false;
                paintedAt = Clock::now();
                m_loop.quit();
            });
        }
        return false;
    }

private:
    QTimer *m_timer;
    QWidget *m_hoursField;
    bool m_armed = false;
    bool m_painting = false;
    QEventLoop m_loop;
};

struct Options
{
    bool floor = false;
    bool verbose = false;
    bool clickPoints = false;
    bool catchUp = false;
    int tickCount = 120;
};

// The options from the command line, or nothing after printing why they are wrong.
std::optional<Options> parseOptions(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--floor")) {
            options.floor = true;
        } else if (arguments[i] == QLatin1String("--verbose")) {
            options.verbose = true;
        } else if (arguments[i] == QLatin1String("--click-points")) {
            options.clickPoints = true;
        } else if (arguments[i] == QLatin1String("--catch-up")) {
            options.catchUp = true;
        } else if (arguments[i] == QLatin1String("--ticks") && i + 1 < arguments.size()) {
            options.tickCount = arguments[++i].toInt();
        } else {
            std::fprintf(stderr,
                         "usage: tick_bench [--floor] [--ticks N] [--verbose]\n"
                         "       tick_bench [--floor] --click-points\n"
                         "       tick_bench --catch-up\n");
            return std::nullopt;
        }
    }
    if (options.tickCount < 2) {
        std::fprintf(stderr, "tick_bench: --ticks needs at least 2\n");
        return std::nullopt;
    }
    return options;
}

// Starts a count-up with real clicks and runs the event loop until the recorder has all ticks.
void recordCountUp(QApplication &app, QWidget *window, TickRecorder &recorder)
{
    QTest::mouseClick(child<QRadioButton>(window, "countUpItem"), Qt::LeftButton);
    // The timer starts inside the click on Start; its due times count from just before it.
    recorder.start();
    QTest::mouseClick(child<QPushButton>(window, "Start"), Qt::LeftButton);
    app.exec();
}

void printFigures(const TickRecorder &recorder, const Options &options)
{
    const auto &ticks = recorder.ticks();
    std::vector<double> deviations;
    Clock::time_point previous = recorder.started();
    for (const Clock::time_point tick : ticks) {
        const double periodMs = toMs(tick - previous);
        if (options.verbose) {
            std::fprintf(stderr, "period %zu: %.3f ms\n", deviations.size() + 1, periodMs);
        }
        deviations.push_back(std::abs(periodMs - TickIntervalMs));
        previous = tick;
    }
    std::sort(deviations.begin(), deviations.end());
    const double elapsedMs = toMs(ticks.back() - recorder.started());
    std::printf("window=%s ticks=%zu mean_period_ms=%.3f p50_dev_ms=%.3f p99_dev_ms=%.3f "
                "max_dev_ms=%.3f drift_ms=%.3f\n",
                options.floor ? "floor" : "ulmetra", ticks.size(),
                elapsedMs / static_cast<double>(ticks.size()), percentile(deviations, 0.50),
                percentile(deviations, 0.99), deviations.back(),
                elapsedMs - TickIntervalMs * static_cast<double>(ticks.size()));
}

// A count-up without an end value, then the clock jumps; prints how long the window took to show
// each catch-up.
int measureCatchUps()
{
    app::prepareApplication();
    JumpingClock clock;
    ui::TForm1 form(clock);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "tick_bench: the window was never shown\n");
        return 2;
    }
    QTest::mouseClick(child<QRadioButton>(&form, "countUpItem"), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>(&form, "Start"), Qt::LeftButton);
    CatchUpTimer catchUp(child<QTimer>(&form, "Timer1"), child<QLineEdit>(&form, "Edit1"));
    QTest::qWait(1500);

    using namespace std::chrono_literals;
    const struct
    {
        const char *name;
        std::chrono::nanoseconds jump;
    } jumps[] = {{"10h", 10h}, {"30d", 30 * 24h}};
    for (const auto &jump : jumps) {
        clock.jump(jump.jump);
        catchUp.measureNext();
        const auto number = [&form](const char *name) {
            return child<QLineEdit>(&form, name)->text().trimmed().toInt();
        };
        std::printf("window=ulmetra catch_up=%s shown=%d:%02d:%02d show_ms=%.3f\n", jump.name,
                    number("Edit1"), number("Edit2"), number("Edit3"),
                    toMs(*catchUp.paintedAt - *catchUp.markedAt));
    }
    return 0;
}

}  // namespace

}  // namespace ulmetra::bench

int main(int argc, char *argv[])
{
    using namespace ulmetra::bench;
    // ulmetra's window is measured as its main() runs it, with Qt's painting switches set.
    if (std::none_of(argv + 1, argv + argc,
                     [](const char *argument) { return std::strcmp(argument, "--floor") == 0; }))
        ulmetra::app::applyPaintingChoice();
    QApplication app(argc, argv);

    const std::optional<Options> options = parseOptions(QCoreApplication::arguments());
    if (!options) {
        return 2;
    }

    if (options->catchUp) {
        return measureCatchUps();
    }

    const std::unique_ptr<QWidget> window = makeWindow(options->floor);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) {
        std::fprintf(stderr, "tick_bench: the window was never shown\n");
        return 2;
    }
    if (options->clickPoints) {
        printClickPoints(window.get());
        return 0;
    }

    TickRecorder recorder(child<QTimer>(window.get(), "Timer1"), options->tickCount);
    recordCountUp(app, window.get(), recorder);
    printFigures(recorder, *options);
    return 0;
}
