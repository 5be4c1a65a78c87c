// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "redcaptionbutton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace ulmetra::ui {

void RedCaptionButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString caption = option.text;
    // Cleared once copied, so that the style draws the button without a caption and none shows
    // beneath the red one.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setFont(font());
    painter.setPen(QColor(255, 0, 0));
    // Centred in the whole button, so a press does not shift it.
    painter.drawText(rect(), Qt::AlignCenter, caption);
}

}  // namespace ulmetra::ui
