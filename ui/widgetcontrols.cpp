// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "widgetcontrols.h"

#include "copypaintedfield.h"

#include "copypaintedbar.h"
#include "taskbarentry.h"
#include "timeupannouncement.h"
#include "timeupnotice.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

#include <algorithm>

namespace ulmetra::ui {

std::string LineEditBox::text() const
{
    return m_edit->text().toStdString();
}

// The comparison is made on the converted QString, before either write path. It matters most for a
// plain QLineEdit, where setText moves the cursor to the end and clears the selection and undo
// history.
void LineEditBox::setText(const std::string &text)
{
    const QString newText = QString::fromStdString(text);
    if (m_edit->text() == newText)
        return;
    // A time field paints only the characters that changed.
    if (auto *field = dynamic_cast<CopyPaintedField *>(m_edit))
        field->showText(newText);
    else
        m_edit->setText(newText);
}

void LabelCaption::setCaption(const std::string &caption)
{
    const QString newCaption = QString::fromStdString(caption);
    if (m_label->text() == newCaption)
        return;
    // An unchanged caption has already returned, so a self-sizing label is resized only along with
    // a new text.
    m_label->setText(newCaption);
    if (m_sizesToText)
        m_label->adjustSize();
}

// Takes over the range and value the bar has now, so these replace the in-class defaults of 100
// and 0.
BarPosition::BarPosition(CopyPaintedBar *bar)
    : m_bar(bar)
{
    m_maximum = bar->maximum();
    m_position = bar->value();
}

void BarPosition::setMaximum(int maximum)
{
    // The maximum is raised to at least 0 first, because std::clamp needs its lower bound not to
    // exceed the upper.
    m_maximum = std::max(maximum, 0);
    m_position = std::clamp(m_position, 0, m_maximum);
}

// Set a larger maximum before the position: with a maximum of 50, 80 is stored as 50, and a later
// maximum of 100 does not bring 80 back.
void BarPosition::setPosition(int position)
{
    m_position = std::clamp(position, 0, m_maximum);
}

void BarPosition::show()
{
    // An empty range is shown as an empty bar of one step.
    m_bar->showProgress(std::max(m_maximum, 1), m_position);
}

// Gives -1 when neither item is checked, which selectedItem() turns into null.
int RadioIndex::itemIndex() const
{
    if (m_first->isChecked())
        return 0;
    if (m_second->isChecked())
        return 1;
    return -1;
}

const QAbstractButton *RadioIndex::selectedItem() const
{
    switch (itemIndex()) {
    case 0:
        return m_first;
    case 1:
        return m_second;
    default:
        return nullptr;
    }
}

bool CheckState::isChecked() const
{
    return m_box->isChecked();
}

// The controls and services are kept as pointers and references, not owned, so they must outlive
// this object.
FormControls::FormControls(QWidget &window, const std::array<QLineEdit *, 6> &edits,
                           CopyPaintedBar *bar, QLabel *label6, QLabel *label7,
                           QAbstractButton *countdownItem, QAbstractButton *countUpItem,
                           QCheckBox *checkBox, core::Ticker &timer, core::SoundPlayer &sound,
                           TimeUpNotice &notice, TaskbarEntry &taskbarEntry)
    : m_window(window)
    , m_edits {LineEditBox(edits[0]), LineEditBox(edits[1]), LineEditBox(edits[2]),
               LineEditBox(edits[3]), LineEditBox(edits[4]), LineEditBox(edits[5])}
    , m_bar(bar)
    , m_label6(label6, false)
    , m_label7(label7, true)
    , m_radio(countdownItem, countUpItem)
    , m_checkBox(checkBox)
    , m_timer(timer)
    , m_sound(sound)
    , m_notice(notice)
    , m_taskbarEntry(taskbarEntry)
{ }

void FormControls::closeWindow()
{
    m_window.close();
}

// The mode is read at the time of the call; with none selected, the notice gets an empty name.
void FormControls::notifyTimeUp()
{
    const QAbstractButton *mode = m_radio.selectedItem();
    m_notice.post(mode ? mode->text() : QString(), m_checkBox.isChecked());
    announceTimeUp(&m_window);
    m_taskbarEntry.setTimeUp(true);
}

}  // namespace ulmetra::ui
