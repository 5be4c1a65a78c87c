// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QList>
#include <QObject>

class QWidget;

namespace ulmetra::ui {

// Moves the focus with the arrow keys and presses push buttons with Enter, on the controls it
// watches (the window's buttons and check box; the fields and the radio items keep their own keys).
//
// Each arrow order is a ring of controls with one parent, in tab order, tab stop or not. Left and
// Up step back through the ring, Right and Down forward, wrapping around and skipping controls
// that are hidden, disabled or no longer children of that parent. Return or Enter on a push
// button clicks it; on anything else it does what the control itself does.
class KeyboardNavigation : public QObject
{
    Q_OBJECT

public:
    KeyboardNavigation(const QList<QWidget *> &watched, QList<QList<QWidget *>> arrowOrders,
                       QObject *parent);
    Q_DISABLE_COPY_MOVE(KeyboardNavigation)

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool moveFocusByArrow(QWidget *from, int key);

    QList<QList<QWidget *>> m_arrowOrders;
};

}  // namespace ulmetra::ui
