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
// - Fusion draws the chunk's edge the same wherever it lies: copied.
// - Breeze works out the chunk's width in floating point, which the bar learns: copied.
// - Adwaita-qt antialiases the chunk's rounded end a little differently along the laid-out bar
//   where it lies across device pixels at 125 % and 150 %: there the edge is drawn at each change,
//   the rest copied. A bar of another size may be copied at such a scale.
// - Windows draws the chunk in blocks, which its tests hold to being right, however it is
//   painted: drawn whole, or the edge drawn where the blocks' columns beside it stay those of the
//   full and the empty bar, or (Qt 6.8, at some sizes) copied.
inline QList<CopyPaintedBar::Painting> expectedBarPainting(const QString &style, qreal ratio,
                                                           const QSize &size)
{
    using Painting = CopyPaintedBar::Painting;
    const QString name = style.toLower();
    const bool laidOut = size == QSize(361, 229);
    if (name == QLatin1String("windows"))
        return {Painting::DrawnWhole, Painting::EdgesDrawn, Painting::Copied};
    const bool edgeMoves = name != QLatin1String("adwaita") || (ratio != 1.25 && ratio != 1.5);
    if (!edgeMoves)
        return laidOut ? QList {Painting::EdgesDrawn}
                       : QList {Painting::Copied, Painting::EdgesDrawn};
    return {Painting::Copied};
}

// How a time field showing two digits is painted in each style, at each size the tests use. Two
// digits of the fields' font fit the hours and seconds fields in every style; in the minutes
// field, three pixels narrower, they fit only within Adwaita-qt's and Breeze's thinner frames.
// QLineEdit scrolls a text that does not fit, and draws the field; so it does in a proportional
// font, whose space is narrower than its digits.
inline CopyPaintedField::Painting expectedFieldPainting(const QString &style, const QSize &size,
                                                        bool proportional)
{
    using Painting = CopyPaintedField::Painting;
    if (proportional || size.width() < 102)
        return Painting::Plain;
    const QString name = style.toLower();
    if (size.width() < 105 && name != QLatin1String("adwaita") && name != QLatin1String("breeze"))
        return Painting::Plain;
    return Painting::Copied;
}

}  // namespace ulmetra::ui::testing
