// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "timefield.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMouseEvent>

namespace ulmetra::ui {

bool isFocusMoveWithinWindow(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

TimeField::TimeField(bool selectsAllOnFocus, QWidget *parent)
    : CopyPaintedField(parent)
    , m_selectsAllOnFocus(selectsAllOnFocus)
{ }

void TimeField::focusInEvent(QFocusEvent *event)
{
    const bool hadSelection = hasSelectedText();
    const int cursor = cursorPosition();
    QLineEdit::focusInEvent(event);
    const Qt::FocusReason reason = event->reason();
    if (m_selectsAllOnFocus) {
        if (reason != Qt::MouseFocusReason && isFocusMoveWithinWindow(reason))
            selectAll();
    } else if (!hadSelection && hasSelectedText()) {
        // QLineEdit selects all on Tab, Backtab and shortcuts by itself; this field never does.
        setCursorPosition(cursor);
    }
}

void TimeField::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    // The new focus widget is already set when the old one hears it has lost the focus.
    const QWidget *newFocus = QApplication::focusWidget();
    if (isFocusMoveWithinWindow(event->reason()) && newFocus && newFocus->window() == window())
        emit left();
}

void TimeField::mousePressEvent(QMouseEvent *event)
{
    QLineEdit::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        m_pressedInside = true;
}

void TimeField::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton || !m_pressedInside)
        return;
    m_pressedInside = false;
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void TimeField::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click is not a click of its own.
    QLineEdit::mouseDoubleClickEvent(event);
    m_pressedInside = false;
}

}  // namespace ulmetra::ui
