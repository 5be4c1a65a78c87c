// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "devicepicture.h"

#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ulmetra::ui {

// Converts between a control's layout pixels and the device pixels it covers, and prepares, cuts
// out and compares the pictures copied there. A DevicePlace, taken from a painter's transform or
// from the widget's position in its window, is what the conversions share. Pictures count from
// firstPixel, and into is the fraction left over: origin 10.5 gives pixel 10 and 0.5. A picture is
// made by prepareScratch, a drawing onto the scratch, then pictureOf.
QPoint DevicePlace::firstPixel() const
{
    return QPoint(int(std::floor(origin.x())), int(std::floor(origin.y())));
}

QPointF DevicePlace::into() const
{
    return origin - QPointF(firstPixel());
}

QSize DevicePlace::pixels(const QSize &layoutSize) const
{
    // The 1e-9 keeps rounding noise from adding a pixel: at ratio 1.5 and 0.5 into a pixel, 101
    // layout pixels end at exactly 152.
    const QPointF part = into();
    return QSize(int(std::ceil(part.x() + layoutSize.width() * ratio - 1e-9)),
                 int(std::ceil(part.y() + layoutSize.height() * ratio - 1e-9)));
}

std::optional<DevicePlace> devicePlaceOf(const QTransform &toDevice)
{
    const qreal ratio = toDevice.m11();
    // Types above TxScale rotate, shear or project; a negative offset puts the top left off the
    // device.
    if (toDevice.type() > QTransform::TxScale || toDevice.m22() != ratio || ratio <= 0
        || toDevice.dx() < 0 || toDevice.dy() < 0)
        return std::nullopt;
    return DevicePlace {ratio, QPointF(toDevice.dx(), toDevice.dy())};
}

DevicePlace devicePlaceOnScreen(const QWidget *widget)
{
    // CopyPaintedField::changedArea looks up its cache with this place, so it must equal the one
    // devicePlaceOf finds during a paint, or the whole field is repainted.
    const qreal ratio = widget->devicePixelRatioF();
    return DevicePlace {ratio, QPointF(widget->mapTo(widget->window(), QPoint(0, 0))) * ratio};
}

QColor backgroundBeneath(const QWidget *widget)
{
    for (const QWidget *under = widget->parentWidget(); under; under = under->parentWidget()) {
        if (under->isWindow() || under->autoFillBackground())
            return under->palette().color(under->backgroundRole());
    }
    return widget->palette().color(QPalette::Window);
}

void prepareScratch(QImage &scratch, const DevicePlace &place, const QSize &extent,
                    const QRect &area, const QColor &background)
{
    const QPoint first = place.firstPixel();
    const QSize needed(first.x() + std::max(extent.width(), area.right() + 1),
                       first.y() + std::max(extent.height(), area.bottom() + 1));
    // A new image holds undefined pixels and a reused one its earlier drawing, so only the filled
    // area may be read back.
    if (scratch.width() < needed.width() || scratch.height() < needed.height())
        scratch = QImage(needed, QImage::Format_RGB32);
    const QRgb colour = background.rgb();
    const QRect filled = area.translated(first);
    for (int row = filled.top(); row <= filled.bottom(); ++row) {
        auto *line = reinterpret_cast<QRgb *>(scratch.scanLine(row));
        std::fill(line + filled.left(), line + filled.right() + 1, colour);
    }
    scratch.setDevicePixelRatio(place.ratio);
}

QImage pictureOf(const QImage &scratch, const DevicePlace &place, const QRect &area)
{
    const QRect taken = area.translated(place.firstPixel());
    QImage picture(area.size(), QImage::Format_RGB32);
    for (int row = 0; row < area.height(); ++row) {
        // Both images use four bytes a pixel; area must lie within the scratch, as no bounds are
        // checked.
        std::memcpy(picture.scanLine(row),
                    scratch.constScanLine(taken.top() + row) + taken.left() * 4,
                    size_t(area.width()) * 4);
    }
    return picture;
}

void countInDevicePixels(QPainter &painter, const DevicePlace &place)
{
    // Picture column 0 must land on the first device pixel: with origin 10.5 and ratio 1.5 it maps
    // to layout -1/3, then to -0.5 + 10.5 = 10.
    const QPointF part = place.into();
    painter.setWorldTransform(QTransform(1 / place.ratio, 0, 0, 1 / place.ratio,
                                         -part.x() / place.ratio, -part.y() / place.ratio));
}

QRect devicePixelsOf(const QTransform &toDevice, const DevicePlace &place, const QRectF &area)
{
    return toDevice.mapRect(area).translated(-QPointF(place.firstPixel())).toAlignedRect();
}

QRect layoutPixelsOf(const DevicePlace &place, const QRect &area)
{
    const QPointF into = place.into();
    const QRectF layout((area.left() - into.x()) / place.ratio,
                        (area.top() - into.y()) / place.ratio, area.width() / place.ratio,
                        area.height() / place.ratio);
    // Rounds outward: at ratio 1.5 and 0.5 into a pixel, device column 3 spans layout 1.67 to
    // 2.33, so columns 1 and 2 are repainted.
    return layout.toAlignedRect();
}

std::pair<int, int> differingColumns(const QImage &picture, const QImage &other, int left,
                                     int right)
{
    // Starts as an empty span that only widens, so later rows scan just the columns outside it;
    // differences at 3 and 7 give [3, 8).
    int first = right;
    int last = left - 1;
    for (int row = 0; row < picture.height(); ++row) {
        const auto *a = reinterpret_cast<const QRgb *>(picture.constScanLine(row));
        const auto *b = reinterpret_cast<const QRgb *>(other.constScanLine(row));
        for (int column = left; column < first; ++column) {
            if (a[column] != b[column]) {
                first = column;
                break;
            }
        }
        for (int column = right - 1; column > last; --column) {
            if (a[column] != b[column]) {
                last = column;
                break;
            }
        }
    }
    return first > last ? std::pair {right, right} : std::pair {first, last + 1};
}

}  // namespace ulmetra::ui
