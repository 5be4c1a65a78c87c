// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "applicationsetup.h"

#include <QGuiApplication>

namespace ulmetra::app {

void prepareApplication()
{
    QCoreApplication::setApplicationName(QLatin1String(ApplicationName));
    QGuiApplication::setDesktopFileName(QLatin1String(DesktopFileId));
}

}  // namespace ulmetra::app
