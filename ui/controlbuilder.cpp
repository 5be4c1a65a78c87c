// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "controlbuilder.h"

#include "fontfamilies.h"
#include "layoutscale.h"
#include "timefield.h"

#include <QLabel>
#include <QLineEdit>

namespace ulmetra::ui {

// Creates labels and text fields under one parent and gives them their name, place, font and
// colours. New controls go through place(), which hands the rectangle to the LayoutScale. Control
// fonts go there too, rather than straight to the widget, so sizes here stay in layout pixels.
QFont fontOf(const QString &family, int pixelHeight, bool bold)
{
    QFont font(family);
    // Sized in pixels, like the layout rectangles, so the screen's DPI does not change it.
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

void setPaletteColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    // Without a colour group this sets the role for active, inactive and disabled alike; the other
    // roles keep their colours.
    palette.setColor(role, color);
    widget->setPalette(palette);
}

void ControlBuilder::placeWidget(QWidget *widget, const char *name, const QRect &layoutRect) const
{
    widget->setObjectName(QLatin1String(name));
    m_layout.place(widget, layoutRect);
}

QLabel *ControlBuilder::label(const char *name, const QString &text, const QRect &layoutRect) const
{
    // The Qt parent owns the label, so the returned pointer carries no ownership.
    return place(new QLabel(text, m_parent), name, layoutRect);
}

void ControlBuilder::setFont(QWidget *widget, const QFont &layoutFont) const
{
    m_layout.setFont(widget, layoutFont);
}

TimeField *ControlBuilder::timeField(const char *name, bool selectsAllOnFocus,
                                     const QRect &layoutRect) const
{
    auto *field = place(new TimeField(selectsAllOnFocus, m_parent), name, layoutRect);
    m_layout.setFont(field, fontOf(GothicFamily, 96));
    field->setTextMargins(0, 0, 0, 0);
    setPaletteColor(field, QPalette::Text, Qt::black);
    return field;
}

QLineEdit *ControlBuilder::memoryField(const char *name, const QRect &layoutRect,
                                       const QString &meaning) const
{
    auto *field = place(new QLineEdit(m_parent), name, layoutRect);
    m_layout.setFont(field, fontOf(GothicFamily, 85));
    // The user can still select and copy the text, and code can still set it.
    field->setReadOnly(true);
    // Not reached by Tab, but a click still takes the focus and so commits the field being edited.
    field->setFocusPolicy(Qt::ClickFocus);
    field->setTextMargins(0, 0, 0, 0);
    setPaletteColor(field, QPalette::Text, Blue);
    field->setAccessibleName(meaning);
    return field;
}

}  // namespace ulmetra::ui
