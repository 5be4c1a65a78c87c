// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

namespace ulmetra::test {

// Closes every modal message box that opens while it lives, with OK, remembering what each one
// said. It polls, because the box runs its own event loop inside the handler that raised it.
class BoxCloser
{
public:
    BoxCloser()
    {
        m_poll.setInterval(10);
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            texts << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        m_poll.start();
    }

    QStringList texts;

private:
    QTimer m_poll;
};

}  // namespace ulmetra::test
