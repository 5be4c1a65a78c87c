// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "applicationsetup.h"

#include "applicationicon.h"
#include "fontfamilies.h"

#include <QFont>
#include <QGuiApplication>

namespace ulmetra::app {

void prepareApplication()
{
    QCoreApplication::setApplicationName(QLatin1String(ApplicationName));
    QGuiApplication::setDesktopFileName(QLatin1String(DesktopFileId));
    QGuiApplication::setWindowIcon(applicationIcon());
    // A line edit lays out its text in the application's font while it is built, before the
    // window's font reaches it, and windows of their own (the error box) keep that font. Qt's
    // default, "Sans Serif", is no family fontconfig lists: looking it up would sort every font
    // installed for a fallback. The window font is one it lists.
    QFont windowFont(ui::SystemFamily);
    windowFont.setPixelSize(ui::WindowFontPx);
    QGuiApplication::setFont(windowFont);
}

}  // namespace ulmetra::app
