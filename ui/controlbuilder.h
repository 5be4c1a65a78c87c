// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPushButton>
#include <QRect>
#include <QString>

class QLabel;
class QLineEdit;
class QWidget;

namespace ulmetra::ui {

class LayoutScale;
class TimeField;

// The named colours of the captions, the memory row and the mode indicator.
inline const QColor Navy(0, 0, 128);
inline const QColor Blue(0, 0, 255);
inline const QColor MoneyGreen(192, 220, 192);

QFont fontOf(const QString &family, int pixelHeight, bool bold = false);
// Sets one colour of the widget's palette: a text colour or a background, by role.
void setPaletteColor(QWidget *widget, QPalette::ColorRole role, const QColor &color);

// Builds controls into one parent, each at its place. Every place and font size is in layout
// pixels: the LayoutScale records them and draws them at the window's factor. Each function names
// the widget (its object name, which tests and scripts/bench look up) and returns it.
class ControlBuilder
{
public:
    ControlBuilder(LayoutScale &layout, QWidget *parent)
        : m_layout(layout)
        , m_parent(parent)
    { }

    template<typename Widget>
    Widget *place(Widget *widget, const char *name, const QRect &layoutRect) const
    {
        placeWidget(widget, name, layoutRect);
        return widget;
    }
    QLabel *label(const char *name, const QString &text, const QRect &layoutRect) const;
    // A push button, or one of its subclasses that takes the same arguments, with its font.
    template<typename Button = QPushButton>
    Button *button(const char *name, const QString &caption, const QRect &layoutRect,
                   const QFont &font) const
    {
        auto *created = new Button(caption, m_parent);
        placeWidget(created, name, layoutRect);
        setFont(created, font);
        return created;
    }
    // A large time field in black 96 px Gothic, see TimeField for selectsAllOnFocus.
    TimeField *timeField(const char *name, bool selectsAllOnFocus, const QRect &layoutRect) const;
    // A read-only memory field in blue 85 px Gothic; meaning is its accessible name.
    QLineEdit *memoryField(const char *name, const QRect &layoutRect, const QString &meaning) const;

private:
    void placeWidget(QWidget *widget, const char *name, const QRect &layoutRect) const;
    void setFont(QWidget *widget, const QFont &layoutFont) const;

    LayoutScale &m_layout;
    QWidget *m_parent;
};

}  // namespace ulmetra::ui
