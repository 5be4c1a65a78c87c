// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

// Small helpers shared by the tests that drive the real window.

#include "applicationsetup.h"
#include "tform1.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <memory>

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
    window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::mouseClick(childOf(window, "Edit3"), Qt::LeftButton);
    QTest::keyClicks(childOf(window, "Edit3"), "1");
    QTest::mouseClick(childOf(window, "Start"), Qt::LeftButton);
    QVERIFY(childOf<QTimer>(window, "Timer1")->isActive());
}

// Whether the tests run on a real X server (with-xvfb.sh), which the screenshots need.
inline bool onRealXServer()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The window as main() shows it, on a real X server, once the server has drawn it; null when it
// never showed.
inline std::unique_ptr<TForm1> showOnRealXServer()
{
    app::prepareApplication();
    auto form = std::make_unique<TForm1>();
    form->show();
    // Without a window manager nothing activates the window by itself.
    form->activateWindow();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    // Without a window manager the window has no frame: the title bar guessed before the show
    // is given back when the window is exposed, and the server draws the window at its new size.
    QTest::qWait(200);
    return form;
}

// Saves a screenshot where ULMETRA_SCREENSHOT names, for a person to look at; true when none is
// asked for.
inline bool keepScreenshot(const QImage &shot)
{
    const QString path = qEnvironmentVariable("ULMETRA_SCREENSHOT");
    return path.isEmpty() || shot.save(path);
}

}  // namespace ulmetra::ui::testing
