// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "picturetwin.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace ulmetra::ui {

namespace {

// Qt's raster engine hands a fill of 96 spans or more to a thread pool and waits for it.
constexpr int WideBandRows = 32;
constexpr int NarrowStripBandRows = 64;

bool fillsMayGoToThreadPool()
{
#if QT_VERSION < QT_VERSION_CHECK(6, 6, 0)
    // Qt 6.4 shares large fills with QThreadPool::globalInstance(), with no switch to stop it.
    return true;
#else
    static const bool pooled = !qEnvironmentVariableIsSet("QT_NO_GUI_THREADPOOL");
    return pooled;
#endif
}

bool isWhole(qreal value)
{
    return std::abs(value - std::round(value)) < 1e-6;
}

// Where the layout rows [top, bottom) of a control whose top lies at deviceTop are cut into
// bands: only between layout rows that lie between two device rows, so that bands never share a
// device row (a row drawn twice would blend its translucent parts twice).
std::vector<int> bandBorders(int top, int bottom, qreal deviceTop, qreal ratio, int bandRows)
{
    std::vector<int> borders {top};
    if (bandRows == 0) {
        borders.push_back(bottom);
        return borders;
    }
    const int longestBand = std::max(1, int(bandRows / ratio));
    while (borders.back() < bottom) {
        const int start = borders.back();
        int end = std::min(bottom, start + longestBand);
        while (end > start + 1 && end < bottom && !isWhole(deviceTop + end * ratio))
            --end;
        if (end < bottom && !isWhole(deviceTop + end * ratio))
            end = bottom;  // no border between device rows within reach: the rest in one
        borders.push_back(end);
    }
    return borders;
}

}  // namespace

QImage renderPicture(QWidget &widget, const DevicePlace &place, const QRect &area,
                     const QColor &background, Banding banding, QImage &scratch)
{
    prepareScratch(scratch, place, place.pixels(widget.size()), area, background);
    const qreal ratio = place.ratio;
    const QPointF into = place.into();
    // The layout pixels that cover the area, and one more column on either side, so that a clip
    // at a layout column that lies across device columns cannot cut into the area.
    const int left = int(std::floor((area.left() - into.x()) / ratio)) - 1;
    const int right = int(std::ceil((area.right() + 1 - into.x()) / ratio)) + 1;
    const int top = std::max(0, int(std::floor((area.top() - into.y()) / ratio)));
    const int bottom
        = std::min(widget.height(), int(std::ceil((area.bottom() + 1 - into.y()) / ratio)));
    // render() puts the top left of the region it draws at the offset it is given.
    const QPoint offset = (place.origin / ratio).toPoint();
    int bandRows = 0;
    if (fillsMayGoToThreadPool() && banding != Banding::None)
        bandRows = banding == Banding::Wide ? WideBandRows : NarrowStripBandRows;
    const std::vector<int> borders = bandBorders(top, bottom, place.origin.y(), ratio, bandRows);
    for (size_t band = 1; band < borders.size(); ++band) {
        const QRect source
            = QRect(left, borders[band - 1], right - left, borders[band] - borders[band - 1])
                  .intersected(widget.rect());
        if (!source.isEmpty())
            widget.render(&scratch, offset + source.topLeft(), QRegion(source), {});
    }
    return pictureOf(scratch, place, area);
}

QPalette paletteAsPaintedNow(const QPalette &palette)
{
    QPalette painted = palette;
    const QPalette::ColorGroup now = palette.currentColorGroup();
    for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto colorRole = QPalette::ColorRole(role);
        for (const QPalette::ColorGroup group :
             {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            painted.setBrush(group, colorRole, palette.brush(now, colorRole));
    }
    return painted;
}

}  // namespace ulmetra::ui
