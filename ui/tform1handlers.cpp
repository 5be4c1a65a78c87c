// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// What runs when: the table of control events and the core's handlers they run, the one guarded
// adaptor they all run through, and Timer1's entry.

#include "tform1.h"

#include "errorguard.h"
#include "radiogroupfocus.h"
#include "taskbarentry.h"
#include "timefield.h"
#include "timeupnotice.h"
#include "widgetcontrols.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

namespace ulmetra::ui {

// Event bindings: one handler per control event, each through runHandler, and the error box for
// a Timer1 that could not be set again.
void TForm1::bindHandlers()
{
    using Handler = void (TimerCore::*)();
    const auto bind = [this](const auto *sender, auto signal, Handler handler) {
        connect(sender, signal, this,
                [this, handler] { runHandler([this, handler] { (this->*handler)(); }); });
    };
    // Timer1's event hands on every second that came due; Timer1 is set for the next one by then.
    connect(Timer1, &TickTimer::secondsDue, this, &TForm1::Timer1Timer);
    // Timer1 could not be set for the next second: the error box says so, and no handler runs.
    // Timer1 stays silent until Stop and Start switch it off and on again.
    connect(Timer1, &TickTimer::failed, this,
            [this](const QString &message) { showErrorBox(this, message); });
    // One notice for one time-up: the window asks for attention only when no notification could
    // be posted, since GNOME Shell turns an attention request into a notice of its own.
    // QApplication::alert does nothing to the active window. On X11 Qt's xcb plugin sends the
    // request only when its event loop next wakes for an X event or a wake-up call; asked from a
    // timer on an idle desktop that may be never, so the loop is woken to send it now.
    connect(m_timeUpNotice, &TimeUpNotice::notPosted, this, [this] {
        QApplication::alert(this);
        QAbstractEventDispatcher::instance()->wakeUp();
    });
    // The next Start or Reset withdraws the notification of the last time-up and takes the urgent
    // mark off the taskbar entry. Connected before the handlers: the entry shows the mark's end
    // with the bar the handler leaves, in one Update.
    for (QPushButton *button : {Start, RESET}) {
        connect(button, &QPushButton::clicked, m_timeUpNotice, &TimeUpNotice::withdraw);
        connect(button, &QPushButton::clicked, m_taskbarEntry,
                [this] { m_taskbarEntry->setTimeUp(false); });
    }
    bind(Start, &QPushButton::clicked, &TForm1::StartClick);
    bind(Stop, &QPushButton::clicked, &TForm1::StopClick);
    bind(RESET, &QPushButton::clicked, &TForm1::RESETClick);
    bind(LAPBUTTON, &QPushButton::clicked, &TForm1::LAPBUTTONClick);
    // "Click" on the radio group = an item's toggled(true): a change of the selected item.
    // Clicking the selected item again changes nothing and runs nothing.
    for (QRadioButton *item : {m_countdownItem, m_countUpItem}) {
        connect(item, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                runHandler([this] { SYURUIEnter(); });
        });
    }
    // "Enter" = the focus came into the radio group from outside it.
    bind(m_radioGroupFocus, &RadioGroupFocus::entered, &TForm1::SYURUIEnter);
    bind(m_closeButton, &QPushButton::clicked, &TForm1::Button1Click);
    bind(Edit1, &TimeField::clicked, &TForm1::Edit1Click);
    bind(Edit2, &TimeField::clicked, &TForm1::Edit2Click);
    bind(Edit3, &TimeField::clicked, &TForm1::Edit3Click);
    // "Exit" = the focus moved to another control of this window (TimeField::left), not
    // editingFinished, which also fires on Return and on switching applications.
    bind(Edit1, &TimeField::left, &TForm1::Edit1Exit);
    bind(Edit2, &TimeField::left, &TForm1::Edit2Exit);
    bind(Edit3, &TimeField::left, &TForm1::Edit3Exit);
    bind(Button2, &QPushButton::clicked, &TForm1::Button2Click);
    bind(Button3, &QPushButton::clicked, &TForm1::Button3Click);
    bind(Button4, &QPushButton::clicked, &TForm1::Button4Click);
    bind(Button5, &QPushButton::clicked, &TForm1::Button5Click);
}

namespace {

// Shows the progress bar's final value when a handler ends, also when it ends with an exception,
// before the error box opens: on the bar, and on the taskbar entry while Timer1 counts.
class BarShownAtEnd
{
public:
    BarShownAtEnd(BarPosition &bar, TaskbarEntry &taskbarEntry, const TickTimer &timer)
        : m_bar(bar)
        , m_taskbarEntry(taskbarEntry)
        , m_timer(timer)
    { }
    ~BarShownAtEnd()
    {
        m_bar.show();
        m_taskbarEntry.showCount(m_bar.maximum(), m_bar.position(), m_timer.isEnabled());
    }
    BarShownAtEnd(const BarShownAtEnd &) = delete;
    BarShownAtEnd &operator=(const BarShownAtEnd &) = delete;

private:
    BarPosition &m_bar;
    TaskbarEntry &m_taskbarEntry;
    const TickTimer &m_timer;
};

}  // namespace

void TForm1::runHandler(const std::function<void()> &handler)
{
    runGuarded(this, [this, &handler] {
        const BarShownAtEnd showBar(m_controls->bar(), *m_taskbarEntry, *Timer1);
        handler();
    });
}

void TForm1::Timer1Timer(std::int64_t seconds)
{
    runHandler([this, seconds] { elapse(seconds); });
}

}  // namespace ulmetra::ui
