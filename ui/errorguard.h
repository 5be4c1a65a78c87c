// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>

#include <exception>

class QWidget;

namespace ulmetra::ui {

// The text the error box shows: the message, with "." appended when its last character's code
// is above that of ".".
QString errorBoxText(const QString &message);

// Shows the modal error box (stop icon, one OK button, caption "ulmetra"). All of the program's
// windows are blocked while it is open; timers keep running. It opens above every window of the
// program, also above one that stays on top.
void showErrorBox(QWidget *parent, const QString &message);

// Runs one event handler and turns any exception it raises into the error box, so that no C++
// exception ever unwinds through Qt's event dispatch. The program goes on with whatever state the
// handler had reached.
template<typename Handler> void runGuarded(QWidget *parent, Handler &&handler) noexcept
{
    QString message;
    try {
        handler();
        return;
    } catch (const std::exception &error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
        message = QStringLiteral("原因不明のエラー");
    }
    showErrorBox(parent, message);
}

}  // namespace ulmetra::ui
