// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// What runs when: the table of control events and the handlers they run, each a single call into
// the core inside runGuarded.

#include "tform1.h"

#include "errorguard.h"
#include "radiogroupfocus.h"
#include "timefield.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace ulmetra::ui {

// Event bindings: one handler per control event, nothing else.
void TForm1::bindHandlers()
{
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(Start, &QPushButton::clicked, this, &TForm1::StartClick);
    connect(Stop, &QPushButton::clicked, this, &TForm1::StopClick);
    connect(RESET, &QPushButton::clicked, this, &TForm1::RESETClick);
    connect(LAPBUTTON, &QPushButton::clicked, this, &TForm1::LAPBUTTONClick);
    // "Click" on the radio group = an item's toggled(true): a change of the selected item.
    // Clicking the selected item again changes nothing and runs nothing.
    for (QRadioButton *item : {m_countdownItem, m_countUpItem}) {
        connect(item, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked)
                SYURUIEnter();
        });
    }
    // "Enter" = the focus came into the radio group from outside it.
    connect(m_radioGroupFocus, &RadioGroupFocus::entered, this, &TForm1::SYURUIEnter);
    connect(m_closeButton, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Edit1, &TimeField::clicked, this, &TForm1::Edit1Click);
    connect(Edit2, &TimeField::clicked, this, &TForm1::Edit2Click);
    connect(Edit3, &TimeField::clicked, this, &TForm1::Edit3Click);
    // "Exit" = the focus moved to another control of this window (TimeField::left), not
    // editingFinished, which also fires on Return and on switching applications.
    connect(Edit1, &TimeField::left, this, &TForm1::Edit1Exit);
    connect(Edit2, &TimeField::left, this, &TForm1::Edit2Exit);
    connect(Edit3, &TimeField::left, this, &TForm1::Edit3Exit);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
}

void TForm1::FormCreate()
{
    runGuarded(this, [this] { TimerCore::FormCreate(); });
}

void TForm1::Timer1Timer()
{
    const bool wasTicking = Timer1->isActive();
    runGuarded(this, [this] { TimerCore::Timer1Timer(); });
    // The tick stops Timer1 only at time-up. Then a window in the background asks for attention:
    // its taskbar entry stays marked until it is activated (QApplication::alert does nothing to the
    // active window).
    if (wasTicking && !Timer1->isActive())
        QApplication::alert(this);
}

void TForm1::StartClick()
{
    runGuarded(this, [this] { TimerCore::StartClick(); });
}

void TForm1::StopClick()
{
    runGuarded(this, [this] { TimerCore::StopClick(); });
}

void TForm1::RESETClick()
{
    runGuarded(this, [this] { TimerCore::RESETClick(); });
}

void TForm1::LAPBUTTONClick()
{
    runGuarded(this, [this] { TimerCore::LAPBUTTONClick(); });
}

void TForm1::SYURUIEnter()
{
    runGuarded(this, [this] { TimerCore::SYURUIEnter(); });
}

void TForm1::Button1Click()
{
    runGuarded(this, [this] { TimerCore::Button1Click(); });
}

void TForm1::Edit1Click()
{
    runGuarded(this, [this] { TimerCore::Edit1Click(); });
}

void TForm1::Edit2Click()
{
    runGuarded(this, [this] { TimerCore::Edit2Click(); });
}

void TForm1::Edit3Click()
{
    runGuarded(this, [this] { TimerCore::Edit3Click(); });
}

void TForm1::Edit1Exit()
{
    runGuarded(this, [this] { TimerCore::Edit1Exit(); });
}

void TForm1::Edit2Exit()
{
    runGuarded(this, [this] { TimerCore::Edit2Exit(); });
}

void TForm1::Edit3Exit()
{
    runGuarded(this, [this] { TimerCore::Edit3Exit(); });
}

void TForm1::Button2Click()
{
    runGuarded(this, [this] { TimerCore::Button2Click(); });
}

void TForm1::Button3Click()
{
    runGuarded(this, [this] { TimerCore::Button3Click(); });
}

void TForm1::Button4Click()
{
    runGuarded(this, [this] { TimerCore::Button4Click(); });
}

void TForm1::Button5Click()
{
    runGuarded(this, [this] { TimerCore::Button5Click(); });
}

}  // namespace ulmetra::ui
