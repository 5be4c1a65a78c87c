// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "copypaintedfield.h"

namespace ulmetra::ui {

// One of the three large time fields: display and entry at once. While nobody edits it, it
// repaints by copying pixels (copypaintedfield.h).
class TimeField : public CopyPaintedField
{
    Q_OBJECT

public:
    // selectsAllOnFocus: select the whole text whenever the field gains the focus other than by
    // a mouse press on it (the minutes and seconds fields do, the hours field never does).
    TimeField(bool selectsAllOnFocus, QWidget *parent);
    Q_DISABLE_COPY_MOVE(TimeField)

signals:
    // The left button was pressed and released inside the field; a double click counts once.
    void clicked();
    // The focus moved from this field to another control of the same window. Switching to
    // another window or application, or a modal box opening, is not a leave.
    void left();

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    bool m_selectsAllOnFocus;
    bool m_pressedInside = false;
};

// True for focus changes that stay inside one window: not a window activation or a popup.
bool isFocusMoveWithinWindow(Qt::FocusReason reason);

}  // namespace ulmetra::ui
