// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

// The fixture of the tests that drive the real window: its controls by name, showing it active,
// Timer1 on a clock the test moves, and closing the error boxes it opens.

#include "applicationsetup.h"
#include "tform1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>

#include <chrono>
#include <functional>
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

// Timer1's clock, moved only by the test: no second comes due unless the test lets it pass.
class ManualClock : public TickClock
{
public:
    std::chrono::nanoseconds now() const override { return m_now; }
    void advance(std::chrono::nanoseconds by) { m_now += by; }

private:
    std::chrono::nanoseconds m_now = std::chrono::hours(1000);
};

// Shows the window and makes it the active one, as a click into it does; false when it does not
// become active. Also after an error box closed, which leaves no window active on the offscreen
// platform.
inline bool showActive(QWidget *window)
{
    window->show();
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

// Delivers the event of the window's Timer1 now, as the event loop does once the time Timer1 was
// set for has come; false when Timer1 is not set. What runs then is what runs in the program: the
// seconds that came due on the window's clock.
inline bool deliverTimer1Event(QWidget *window)
{
    auto *timer = childOf<QTimer>(window, "Timer1");
    if (!timer->isActive())
        return false;
    QTimerEvent event(timer->timerId());
    QCoreApplication::sendEvent(timer, &event);
    return true;
}

// What a modal window showed while it was open.
struct BoxSeen
{
    QString className;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
    bool applicationModal = false;  // the program's other windows were blocked
};

// Closes every modal window that opens while it lives: a message box with its first button,
// anything else by closing it. Before that it runs inspect, if set, on the open window and
// remembers what the window showed. It polls, because a box runs its own event loop inside the
// handler that raised it.
class ErrorBoxCloser
{
public:
    explicit ErrorBoxCloser(std::chrono::milliseconds pollInterval = std::chrono::milliseconds(10))
    {
        m_poll.setInterval(pollInterval);
        QObject::connect(&m_poll, &QTimer::timeout, &m_poll, [this] { closeOpenBox(); });
        m_poll.start();
    }

    // Runs on each modal window while it is open, before it is closed.
    std::function<void(QWidget *)> inspect;
    QList<BoxSeen> seen;
    QStringList texts;  // the text of each box, in order

private:
    void closeOpenBox()
    {
        QWidget *modal = QApplication::activeModalWidget();
        // An inspection that waits runs the event loop, and with it this poll again.
        if (!modal || m_inspecting)
            return;
        auto *box = qobject_cast<QMessageBox *>(modal);
        BoxSeen shown {QString::fromLatin1(modal->metaObject()->className()),
                       modal->windowTitle(),
                       box ? box->text() : QString(),
                       box ? box->icon() : QMessageBox::NoIcon,
                       box ? int(box->buttons().size()) : 0,
                       modal->windowModality() == Qt::ApplicationModal};
        if (inspect) {
            m_inspecting = true;
            inspect(modal);
            m_inspecting = false;
        }
        seen << shown;
        texts << shown.text;
        if (box && !box->buttons().isEmpty())
            box->buttons().constFirst()->click();
        else
            modal->close();
    }

    QTimer m_poll;
    bool m_inspecting = false;
};

// The window under test, as main() builds it, on the test's ManualClock unless a test asks for
// another: the lookup of its controls, and time passing on its clock.
class WindowFixture
{
protected:
    // A fresh window, shown and active; false when it does not become active.
    bool createWindow(const TickClock &clock)
    {
        m_form.reset();
        m_form = std::make_unique<TForm1>(clock);
        return showActive(m_form.get());
    }
    bool createWindow() { return createWindow(m_clock); }

    template<typename T = QWidget> T *child(const char *name) const
    {
        return childOf<T>(m_form.get(), name);
    }
    QStringList fields() const { return fieldTexts(m_form.get()); }

    // Moves the window's clock on, then delivers Timer1's event if it is set: every second that
    // came due runs as it does in the program, in one event.
    void passTime(std::chrono::nanoseconds time)
    {
        m_clock.advance(time);
        deliverTimer1Event(m_form.get());
    }

    ManualClock m_clock;
    std::unique_ptr<TForm1> m_form;
};

// Types a one-second countdown into the seconds field and starts it, as a user would; false, with
// a warning saying which step failed, when the window does not become active or Timer1 is not set
// after the click on Start. Callers check it (QVERIFY), so the test stops at the first failure.
[[nodiscard]] inline bool startOneSecondCountdown(QWidget *window)
{
    // An error box closed just before leaves no window active on the offscreen platform.
    if (!showActive(window)) {
        qWarning("startOneSecondCountdown: the window did not become active");
        return false;
    }
    QTest::mouseClick(childOf(window, "Edit3"), Qt::LeftButton);
    QTest::keyClicks(childOf(window, "Edit3"), "1");
    QTest::mouseClick(childOf(window, "Start"), Qt::LeftButton);
    if (!childOf<QTimer>(window, "Timer1")->isActive()) {
        qWarning("startOneSecondCountdown: Timer1 is not set after the click on Start");
        return false;
    }
    return true;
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
