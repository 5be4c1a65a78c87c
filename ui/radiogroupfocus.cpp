// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "radiogroupfocus.h"

#include "timefield.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>

namespace ulmetra::ui {

RadioGroupFocus::RadioGroupFocus(QAbstractButton *first, QAbstractButton *second, QObject *parent)
    : QObject(parent)
    , m_first(first)
    , m_second(second)
{
    first->installEventFilter(this);
    second->installEventFilter(this);
}

bool RadioGroupFocus::eventFilter(QObject *watched, QEvent *event)
{
    if (!isItem(watched))
        return false;
    if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
        return false;
    // Other reasons leave m_groupHasFocus as it was: a group that had the focus still counts as
    // having it.
    if (!isFocusMoveWithinWindow(static_cast<QFocusEvent *>(event)->reason()))
        return false;
    if (event->type() == QEvent::FocusOut) {
        // Qt has already set the new focus widget when it sends FocusOut: from first to second the
        // flag stays true, and the FocusIn that follows emits nothing.
        m_groupHasFocus = isItem(QApplication::focusWidget());
    } else if (!m_groupHasFocus) {
        // Set first, so a slot that moves the focus between the items causes no second signal.
        m_groupHasFocus = true;
        emit entered();
    }
    return false;
}

bool RadioGroupFocus::isItem(const QObject *object) const
{
    return object == m_first || object == m_second;
}

}  // namespace ulmetra::ui
