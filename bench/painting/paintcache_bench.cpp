// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// paintcache_bench [--runs N]: what the copy-painted bar and time fields cost, in the style and at
// the scale Qt is given (QT_STYLE_OVERRIDE, QT_SCALE_FACTOR), in a window on the screen. For each
// control it prints the CPU time of all the process's threads and the wall time, per run, of:
//   drawing   the control drawn whole by the style (QProgressBar) or QLineEdit, as they repaint;
//   learning  a new look: the control's first paint after it shows a value or a new text;
//   after     what the bar learns once that frame is shown (its ends);
//   matching  a look the style draws alike (the pointer over the control, where the style asks
//             Qt to repaint on hover): the kept pictures shared, or a cache hit where it does not;
//   keeping   a paint of a kept look;
// and each in drawings of the control. The controls lie where the window lays out the progress bar
// and the seconds field.

#include "copypaintedbar.h"
#include "copypaintedfield.h"
#include "fontfamilies.h"

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QStyle>
#include <QWindow>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>

namespace {

struct Cost
{
    double cpuMs = 0;
    double wallMs = 0;
};

double processCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The mean cost of run over runs, prepare (not counted) run before each.
Cost measure(int runs, const std::function<void()> &prepare, const std::function<void()> &run)
{
    Cost total;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const double cpu = processCpuMs();
        const auto wall = std::chrono::steady_clock::now();
        run();
        total.cpuMs += processCpuMs() - cpu;
        total.wallMs
            += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall)
                   .count();
    }
    return {total.cpuMs / runs, total.wallMs / runs};
}

// A window holding one control at its place in ulmetra's window, shown; paint() paints the
// control at once, as the window's next frame would.
template<typename Control> struct Placed
{
    explicit Placed(const QRect &geometry)
    {
        window.resize(872, 667);
        control = new Control(&window);
        control->setGeometry(geometry);
        // As while counting, nobody edits the fields.
        control->setFocusPolicy(Qt::NoFocus);
        window.show();
        while (!window.windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QCoreApplication::processEvents();
    }
    void paint() { control->repaint(); }

    QWidget window;
    Control *control = nullptr;
};

void print(const char *what, const Cost &cost, const Cost &drawing)
{
    std::printf("%-10s %8.3f ms CPU %8.3f ms wall  %5.1f drawings\n", what, cost.cpuMs, cost.wallMs,
                cost.cpuMs / drawing.cpuMs);
}

void benchBar(int runs)
{
    const QRect geometry(496, 32, 361, 229);
    constexpr int Maximum = 120;
    int value = 60;
    Placed<QProgressBar> plain(geometry);
    plain.control->setTextVisible(false);
    plain.control->setRange(0, Maximum);
    const Cost drawing = measure(
        runs, [&] { plain.control->setValue(++value % Maximum); }, [&] { plain.paint(); });
    std::unique_ptr<Placed<ulmetra::ui::CopyPaintedBar>> copied;
    const auto newBar = [&] {
        copied = std::make_unique<Placed<ulmetra::ui::CopyPaintedBar>>(geometry);
        copied->control->setTextVisible(false);
        copied->control->showProgress(Maximum, 60);
        copied->control->ensurePolished();
    };
    const Cost learning = measure(runs, newBar, [&] { copied->paint(); });
    const Cost after = measure(
        runs,
        [&] {
            newBar();
            copied->paint();
        },
        [&] { QCoreApplication::processEvents(); });
    const auto hovered = [&] {
        newBar();
        copied->paint();
        QCoreApplication::processEvents();
        copied->control->setAttribute(Qt::WA_UnderMouse, true);
    };
    const Cost matching = measure(runs, hovered, [&] { copied->paint(); });
    const Cost keeping = measure(
        runs, [&] { copied->control->setAttribute(Qt::WA_UnderMouse, false); },
        [&] { copied->paint(); });
    const auto &counts = copied->control->cacheCounts();
    std::printf("progress bar, %s at %.0f %% (%s; hovered look %s)\n",
                qPrintable(QApplication::style()->name()),
                copied->control->devicePixelRatioF() * 100,
                copied->control->lastPainting() == ulmetra::ui::CopyPaintedBar::Painting::Copied
                    ? "copied"
                    : "not copied",
                counts.matched > 0 ? "matched" : (counts.learnt > 1 ? "learnt" : "the same key"));
    print("drawing", drawing, drawing);
    print("learning", learning, drawing);
    print("after", after, drawing);
    print("matching", matching, drawing);
    print("keeping", keeping, drawing);
}

void benchField(int runs)
{
    const QRect geometry(328, 16, 105, 105);
    QFont font(ulmetra::ui::GothicFamily);
    font.setPixelSize(96);
    int second = 0;
    const auto text = [&] {
        return QString::number(++second % 60).rightJustified(2);
    };
    Placed<QLineEdit> plain(geometry);
    plain.control->setFont(font);
    const Cost drawing = measure(
        runs, [&] { plain.control->setText(text()); }, [&] { plain.paint(); });
    std::unique_ptr<Placed<ulmetra::ui::CopyPaintedField>> copied;
    // Shown with no text first, so that the paint of "59" is one of a changed text.
    const auto newField = [&] {
        copied = std::make_unique<Placed<ulmetra::ui::CopyPaintedField>>(geometry);
        copied->control->setFont(font);
        copied->paint();
        copied->control->setText(QStringLiteral("59"));
    };
    const Cost learning = measure(runs, newField, [&] { copied->paint(); });
    const auto hovered = [&] {
        newField();
        copied->paint();
        copied->control->setAttribute(Qt::WA_UnderMouse, true);
        copied->control->showText(QStringLiteral("58"));
    };
    const Cost matching = measure(runs, hovered, [&] { copied->paint(); });
    const Cost keeping = measure(
        runs, [&] { copied->control->showText(text()); }, [&] { copied->paint(); });
    const auto &counts = copied->control->cacheCounts();
    std::printf("seconds field, %s at %.0f %% (%s; hovered look %s)\n",
                qPrintable(QApplication::style()->name()),
                copied->control->devicePixelRatioF() * 100,
                copied->control->lastPainting() == ulmetra::ui::CopyPaintedField::Painting::Copied
                    ? "copied"
                    : "not copied",
                counts.matched > 0 ? "matched" : (counts.learnt > 1 ? "learnt" : "the same key"));
    print("drawing", drawing, drawing);
    print("learning", learning, drawing);
    print("matching", matching, drawing);
    print("keeping", keeping, drawing);
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    int runs = 20;
    const QStringList arguments = QApplication::arguments();
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == QLatin1String("--runs"))
            runs = arguments[i + 1].toInt();
    }
    benchBar(runs);
    benchField(runs);
    return 0;
}
