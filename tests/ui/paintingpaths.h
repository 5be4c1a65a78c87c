// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "copypaintedbar.h"
#include "copypaintedfield.h"

#include <QList>
#include <QSize>
#include <QString>

namespace ulmetra::ui::testing {

// How the bar is painted while counting in each style the tests run under, at each scale and
// size the tests use: what is known of the styles, so that a test fails when a bar that should be
// copied falls back to drawing.
// - Fusion and Breeze draw the chunk's edge the same wherever it lies: copied.
// - Windows draws the chunk in blocks: not copied. Drawn whole, but where the blocks' columns
//   beside the edge are those of the full and the empty bar (the small bar at 175 %, depending on
//   the pixmaps the style keeps from earlier drawings) only the edge is drawn at each change.
// - Adwaita-qt antialiases the chunk's rounded end a little differently along the laid-out bar
//   where it lies across device pixels (125 %, 150 %): there the edge is drawn at each change; a
//   bar of another size may be copied at such a scale.
inline QList<CopyPaintedBar::Painting> expectedBarPainting(const QString &style, qreal ratio,
                                                           const QSize &size)
{
    using Painting = CopyPaintedBar::Painting;
    const QString name = style.toLower();
    const bool laidOut = size == QSize(361, 229);
    if (name == QLatin1String("windows"))
        return {Painting::DrawnWhole, Painting::EdgesDrawn};
    const bool acrossDevicePixels = ratio != 1 && ratio != 2;
    if (name == QLatin1String("adwaita") && acrossDevicePixels) {
        if (laidOut && (ratio == 1.25 || ratio == 1.5))
            return {Painting::EdgesDrawn};
        if (!laidOut)
            return {Painting::Copied, Painting::EdgesDrawn};
    }
    return {Painting::Copied};
}

// How a time field showing two digits is painted in each style, at each size the tests use. Two
// digits of the fields' font fit the hours and seconds fields in every style; in the minutes
// field, three pixels narrower, they fit only within Adwaita-qt's thinner frame. QLineEdit
// scrolls a text that does not fit, and draws the field; so it does in a proportional font, whose
// space is narrower than its digits.
inline CopyPaintedField::Painting expectedFieldPainting(const QString &style, const QSize &size,
                                                        bool proportional)
{
    using Painting = CopyPaintedField::Painting;
    if (proportional || size.width() < 102)
        return Painting::Plain;
    if (size.width() < 105 && style.toLower() != QLatin1String("adwaita"))
        return Painting::Plain;
    return Painting::Copied;
}

}  // namespace ulmetra::ui::testing
