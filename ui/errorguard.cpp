// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "errorguard.h"

#include <QApplication>
#include <QMessageBox>

#include <algorithm>

namespace ulmetra::ui {

namespace {

// The program's visible window that stays on top (the floating bar), if there is one.
QWidget *windowStayingOnTop()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto found = std::find_if(windows.cbegin(), windows.cend(), [](const QWidget *window) {
        return window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
    return found != windows.cend() ? *found : nullptr;
}

}  // namespace

QString errorBoxText(const QString &message)
{
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(QWidget *parent, const QString &message)
{
    // A window that stays on top would cover the box. The box opens as that window's transient,
    // which window managers stack above it, and stays on top itself.
    QWidget *onTop = windowStayingOnTop();
    QMessageBox box(QMessageBox::Critical, QCoreApplication::applicationName(),
                    errorBoxText(message), QMessageBox::Ok, onTop ? onTop : parent);
    box.setObjectName(QStringLiteral("errorBox"));
    box.setWindowModality(Qt::ApplicationModal);
    if (onTop)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

}  // namespace ulmetra::ui
