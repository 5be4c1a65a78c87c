// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QObject>

class QAbstractButton;

namespace ulmetra::ui {

// Tells when the focus enters a radio group from outside it: a move between its own items is
// not an entry, and neither is a window activation or a popup. A mouse press gives an item the
// focus before the release changes the selection, so a listener sees the old selection.
class RadioGroupFocus : public QObject
{
    Q_OBJECT

public:
    RadioGroupFocus(QAbstractButton *first, QAbstractButton *second, QObject *parent);
    Q_DISABLE_COPY_MOVE(RadioGroupFocus)

signals:
    void entered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isItem(const QObject *object) const;

    QAbstractButton *m_first;
    QAbstractButton *m_second;
    bool m_groupHasFocus = false;  // one of the items has the focus
};

}  // namespace ulmetra::ui
