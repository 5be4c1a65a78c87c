// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "layoutscale.h"

#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ulmetra::ui {

// Computes a window's scale factor and applies it to recorded widgets. The frame is subtracted
// unscaled and the tighter direction decides: a 1000 x 600 layout in 800 x 540 of room gives
// min(0.8, 0.9) = 0.8. Places and fonts are recorded in layout pixels and recomputed from those at
// each change, so rounding errors never accumulate.
double fitFactor(const QSize &available, const QMargins &frame, const QSize &layoutSize)
{
    if (layoutSize.isEmpty())
        return 1.0;
    const int roomWidth = available.width() - frame.left() - frame.right();
    const int roomHeight = available.height() - frame.top() - frame.bottom();
    if (roomWidth >= layoutSize.width() && roomHeight >= layoutSize.height())
        return 1.0;
    const double factor = std::min(double(roomWidth) / layoutSize.width(),
                                   double(roomHeight) / layoutSize.height());
    return std::max(factor, MinimumFitFactor);
}

void LayoutScale::setFactor(double factor)
{
    // Every recorded widget already stands at this factor.
    if (factor == m_factor)
        return;
    m_factor = factor;
    for (const Placed &placed : std::as_const(m_placed)) {
        if (placed.widget && placed.widget->parentWidget() == placed.parent)
            placed.widget->setGeometry(rect(placed.layoutRect));
    }
    for (const Fonted &fonted : std::as_const(m_fonted)) {
        if (fonted.widget)
            fonted.widget->setFont(scaledFont(fonted.layoutFont));
    }
}

int LayoutScale::length(int layoutPx) const
{
    // Layout numbers are small (a few thousand at most), so the product stays far inside int.
    return int(std::lround(layoutPx * m_factor));
}

QRect LayoutScale::rect(const QRect &layoutRect) const
{
    // With factor 0.5, neighbours spanning 0 to 3 and 3 to 6 become 0 to 2 and 2 to 3: the widths
    // differ, but the shared edge does not. The far edge is left plus width because QRect::right()
    // is one less.
    const int left = length(layoutRect.left());
    const int top = length(layoutRect.top());
    const int right = length(layoutRect.left() + layoutRect.width());
    const int bottom = length(layoutRect.top() + layoutRect.height());
    return QRect(left, top, right - left, bottom - top);
}

QSize LayoutScale::size(const QSize &layoutSize) const
{
    return rect(QRect(QPoint(0, 0), layoutSize)).size();
}

int LayoutScale::fontPixels(int layoutPx) const
{
    return std::max(1, length(layoutPx));
}

void LayoutScale::place(QWidget *widget, const QRect &layoutRect)
{
    // Records are appended, not replaced: for a widget placed twice, setFactor applies both in
    // order and the later one stands.
    m_placed.append({widget, widget->parentWidget(), layoutRect});
    widget->setGeometry(rect(layoutRect));
}

void LayoutScale::setFont(QWidget *widget, const QFont &layoutFont)
{
    m_fonted.append({widget, layoutFont});
    widget->setFont(scaledFont(layoutFont));
}

QFont LayoutScale::scaledFont(const QFont &layoutFont) const
{
    QFont font = layoutFont;
    // The layout font needs a pixel size: one set in points reports -1, which would end up as 1
    // pixel.
    font.setPixelSize(fontPixels(layoutFont.pixelSize()));
    return font;
}

}  // namespace ulmetra::ui
