// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

// Small helpers shared by the tests that drive the real window.

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace ulmetra::ui::testing {

// A control of the window by its object name; a missing control ends the run at once.
template<typename T = QWidget> T *childOf(const QWidget *window, const char *name)
{
    auto *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// The texts of the hours, minutes and seconds fields.
inline QStringList fieldTexts(const QWidget *window)
{
    return {childOf<QLineEdit>(window, "Edit1")->text(),
            childOf<QLineEdit>(window, "Edit2")->text(),
            childOf<QLineEdit>(window, "Edit3")->text()};
}

// Types a one-second countdown into the seconds field and starts it, as a user would.
inline void startOneSecondCountdown(QWidget *window)
{
    // An error box closed just before leaves no window active on the offscreen platform.
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::mouseClick(childOf(window, "Edit3"), Qt::LeftButton);
    QTest::keyClicks(childOf(window, "Edit3"), "1");
    QTest::mouseClick(childOf(window, "Start"), Qt::LeftButton);
    QVERIFY(childOf<QTimer>(window, "Timer1")->isActive());
}

}  // namespace ulmetra::ui::testing
