// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QTransform>

#include <optional>

class QPainter;
class QWidget;

namespace ulmetra::ui {

// Where a copy-painted control lies on the device it is painted on, and the pictures of it.
//
// - A picture holds device pixels of the control as it lies on the device (the window's backing
//   store, or the image a grab renders into): Qt works out gradients, antialiasing and glyphs from
//   absolute device pixels, so a picture drawn elsewhere would differ a little. Pictures are
//   counted in device pixels from the control's first device pixel, the one its top left lies in.
// - A picture holds the background the control lies on (that of the nearest widget that paints
//   one), so it is copied opaquely.
// - Only a device transform of one scale and a translation that keeps the control on the device is
//   copied; the control is otherwise painted as its base class paints it.
// - A picture is copied one clip rectangle at a time, which Qt does row by row, on the window's
//   thread.
struct DevicePlace
{
    qreal ratio = 0;
    QPointF origin;  // the control's top left on the device, in device pixels

    // The device pixel the control's top left lies in, and how far into it.
    QPoint firstPixel() const;
    QPointF into() const;
    // The device pixels a control of this layout size covers, partly covered ones included.
    QSize pixels(const QSize &layoutSize) const;
    bool operator==(const DevicePlace &other) const = default;
};

// Where a painter with this device transform puts the control; nullopt when it cannot be copied.
std::optional<DevicePlace> devicePlaceOf(const QTransform &toDevice);
// Where the window's backing store holds the widget.
DevicePlace devicePlaceOnScreen(const QWidget *widget);

// The colour of the nearest widget under this one that paints its background.
QColor backgroundBeneath(const QWidget *widget);

// Makes scratch an image on which a control at place, extent device pixels large, lies where it
// lies on the device, with its device pixels in area (picture coordinates) filled with background
// and the place's device pixel ratio: render the control onto it, then take pictureOf. A scratch
// large enough already is reused, so that its memory is not cleared again for each picture.
void prepareScratch(QImage &scratch, const DevicePlace &place, const QSize &extent,
                    const QRect &area, const QColor &background);
// The pixels of area (picture coordinates) of a scratch image.
QImage pictureOf(const QImage &scratch, const DevicePlace &place, const QRect &area);

// Sets painter, which paints the control, to count in device pixels from the control's first
// device pixel, so that pictures are copied pixel for pixel, also where the control lies across
// device pixels.
void countInDevicePixels(QPainter &painter, const DevicePlace &place);
// The device pixels, from the control's first, that hold area (layout pixels of the control),
// partly covered ones included: the clip of one rectangle of a paint.
QRect devicePixelsOf(const QTransform &toDevice, const DevicePlace &place, const QRectF &area);
// The layout pixels of the control that cover the device pixels area, partly covering ones
// included: what to repaint when those device pixels change.
QRect layoutPixelsOf(const DevicePlace &place, const QRect &area);

// The columns [left, right) in which two pictures of one size differ, as [first, last + 1); empty
// (first == last + 1 == right) when they are the same there.
std::pair<int, int> differingColumns(const QImage &picture, const QImage &other, int left,
                                     int right);

}  // namespace ulmetra::ui
