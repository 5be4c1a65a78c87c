// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "keyboardnavigation.h"

#include <QKeyEvent>
#include <QPushButton>

#include <utility>

namespace ulmetra::ui {

// Filters key presses before the watched widgets receive them: true consumes the press, false
// leaves it to the widget. The arrow orders hold plain pointers that are dereferenced while
// looking for the next control, so their widgets must stay alive as long as arrow keys can arrive
// here.
KeyboardNavigation::KeyboardNavigation(const QList<QWidget *> &watched,
                                       QList<QList<QWidget *>> arrowOrders, QObject *parent)
    : QObject(parent)
    , m_arrowOrders(std::move(arrowOrders))
{
    for (QWidget *widget : watched)
        widget->installEventFilter(this);
}

bool KeyboardNavigation::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget || event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // False, when no other control in the ring can take the focus, leaves the arrow key to the
        // widget.
        return moveFocusByArrow(widget, key);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto *pushButton = qobject_cast<QPushButton *>(widget)) {
            pushButton->click();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool KeyboardNavigation::moveFocusByArrow(QWidget *from, int key)
{
    const int step = (key == Qt::Key_Left || key == Qt::Key_Up) ? -1 : 1;
    // A control may stand in several orders; when one yields no candidate, the next that contains
    // it is tried.
    for (const QList<QWidget *> &order : std::as_const(m_arrowOrders)) {
        const qsizetype index = order.indexOf(from);
        if (index < 0)
            continue;
        // Walk on (wrapping around) to the next control still shown here; the progress bar
        // leaves the window once it is lifted out.
        for (qsizetype offset = 1; offset < order.size(); ++offset) {
            // Adding the size keeps the dividend from going negative: in a ring of 4, Left from
            // index 0 gives (0 - 1 + 4) % 4 = 3.
            QWidget *candidate = order[(index + step * offset + order.size()) % order.size()];
            if (candidate->parentWidget() == from->parentWidget() && candidate->isVisible()
                && candidate->isEnabled()) {
                candidate->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
    }
    return false;
}

}  // namespace ulmetra::ui
