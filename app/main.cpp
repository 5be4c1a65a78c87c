// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "applicationsetup.h"
#include "paintingchoice.h"
#include "platformchoice.h"
#include "tform1.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace {

// Without any display Qt aborts with a page of plugin warnings; say what is needed instead.
bool hasDisplay()
{
    const auto isSet = [](const char *name) {
        const char *value = std::getenv(name);
        return value && *value;
    };
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY") || isSet("QT_QPA_PLATFORM");
}

}  // namespace

int main(int argc, char *argv[])
{
    if (!hasDisplay()) {
        std::fputs("ulmetra needs a graphical session (X11 or Wayland); no display was found.\n",
                   stderr);
        return EXIT_FAILURE;
    }
    ulmetra::app::applyPlatformChoice(argc, argv);
    ulmetra::app::applyPaintingChoice();
    QApplication application(argc, argv);
    ulmetra::app::prepareApplication();
    ulmetra::ui::TForm1 window;
    window.show();
    return application.exec();
}
