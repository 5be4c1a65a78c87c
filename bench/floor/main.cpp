// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "floorwindow.h"

#include <QApplication>

#include <cstring>

// floor [--tick-repaints-field-and-bar]
int main(int argc, char *argv[])
{
    using ulmetra::bench::FloorWindow;
    // Must exist before any widget, and removes Qt's own options from argc and argv before they
    // are read below.
    QApplication app(argc, argv);
    // Only the first remaining argument counts; without one, argc > 1 keeps strcmp from a null
    // pointer.
    const bool repaintsMore
        = argc > 1 && std::strcmp(argv[1], "--tick-repaints-field-and-bar") == 0;
    FloorWindow window(repaintsMore ? FloorWindow::TickRepaint::LabelFieldAndBar
                                    : FloorWindow::TickRepaint::Label);
    window.show();
    return app.exec();
}
