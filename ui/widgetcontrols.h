// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "controls.h"

#include <array>

class QLabel;
class QLineEdit;
class QAbstractButton;
class QCheckBox;
class QWidget;

namespace ulmetra::ui {

class CopyPaintedBar;
class TaskbarEntry;
class TimeUpNotice;

// Adapters that let the timer core drive real widgets. Texts are converted between UTF-8 and
// QString here and nowhere else. Writes of an unchanged text are skipped, as the controls'
// own text property does, so an idle field keeps its caret and selection.

class LineEditBox : public core::TextBox
{
public:
    explicit LineEditBox(QLineEdit *edit)
        : m_edit(edit)
    { }
    std::string text() const override;
    void setText(const std::string &text) override;

private:
    QLineEdit *m_edit;
};

class LabelCaption : public core::Label
{
public:
    // A self-sizing label grows or shrinks to its text, like the count-up end value caption.
    LabelCaption(QLabel *label, bool sizesToText)
        : m_label(label)
        , m_sizesToText(sizesToText)
    { }
    void setCaption(const std::string &caption) override;

private:
    QLabel *m_label;
    bool m_sizesToText;
};

// Keeps the bar's logical range: a maximum of 0 must show an empty bar, while QProgressBar
// would turn a 0..0 range into an animated busy indicator. Writes reach the bar only through
// show(), which the window calls once a handler is done: a count-up tick writes the position
// twice, and the bar shows the last with the window's next paint.
class BarPosition : public core::ProgressBar
{
public:
    explicit BarPosition(CopyPaintedBar *bar);
    // The logical maximum, 0 for an empty range.
    int maximum() const { return m_maximum; }
    void setMaximum(int maximum) override;
    int position() const override { return m_position; }
    void setPosition(int position) override;
    // Shows the latest range and position on the bar.
    void show();

private:
    CopyPaintedBar *m_bar;
    int m_maximum = 100;
    int m_position = 0;
};

class RadioIndex : public core::RadioGroup
{
public:
    RadioIndex(QAbstractButton *first, QAbstractButton *second)
        : m_first(first)
        , m_second(second)
    { }
    int itemIndex() const override;
    // The selected item, null when none is.
    const QAbstractButton *selectedItem() const;

private:
    QAbstractButton *m_first;
    QAbstractButton *m_second;
};

class CheckState : public core::CheckBox
{
public:
    explicit CheckState(QCheckBox *box)
        : m_box(box)
    { }
    bool isChecked() const override;

private:
    QCheckBox *m_box;
};

// The core's view of the window's controls: one adapter per control, and the window to close.
class FormControls : public core::Controls
{
public:
    FormControls(QWidget &window, const std::array<QLineEdit *, 6> &edits, CopyPaintedBar *bar,
                 QLabel *label6, QLabel *label7, QAbstractButton *countdownItem,
                 QAbstractButton *countUpItem, QCheckBox *checkBox, core::Ticker &timer,
                 core::SoundPlayer &sound, TimeUpNotice &notice, TaskbarEntry &taskbarEntry);

    core::TextBox &Edit1() override { return m_edits[0]; }
    core::TextBox &Edit2() override { return m_edits[1]; }
    core::TextBox &Edit3() override { return m_edits[2]; }
    core::TextBox &Edit4() override { return m_edits[3]; }
    core::TextBox &Edit5() override { return m_edits[4]; }
    core::TextBox &Edit6() override { return m_edits[5]; }
    core::ProgressBar &ProgressBar1() override { return m_bar; }
    core::Label &Label6() override { return m_label6; }
    core::Label &Label7() override { return m_label7; }
    core::RadioGroup &SYURUI() override { return m_radio; }
    core::CheckBox &CheckBox1() override { return m_checkBox; }
    core::Ticker &Timer1() override { return m_timer; }
    core::SoundPlayer &MediaPlayer1() override { return m_sound; }
    void closeWindow() override;
    // Posts the desktop notification, named by the mode that ended and asking for no sound of the
    // server's own when the window plays its own, tells a screen reader, and marks the taskbar
    // entry urgent.
    void notifyTimeUp() override;

    BarPosition &bar() { return m_bar; }

private:
    QWidget &m_window;
    std::array<LineEditBox, 6> m_edits;
    BarPosition m_bar;
    LabelCaption m_label6;
    LabelCaption m_label7;
    RadioIndex m_radio;
    CheckState m_checkBox;
    core::Ticker &m_timer;
    core::SoundPlayer &m_sound;
    TimeUpNotice &m_notice;
    TaskbarEntry &m_taskbarEntry;
};

}  // namespace ulmetra::ui
