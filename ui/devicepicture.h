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

// What the copy-painted controls (the progress bar, the time fields) may copy, and how.
//
// - A picture holds the device pixels of the control as it lies on the device, the window's
//   backing store or the image a grab renders into: Qt works out gradients, antialiasing and
//   glyphs from absolute device pixels, so a picture drawn elsewhere differs a little. It is drawn
//   by the style (or a hidden twin of the control) on an image on which the control lies at the
//   same device pixels, with the same scale.
// - A picture holds the background the control lies on, that of the nearest widget that paints
//   one, so it is copied opaquely.
// - Only a device transform of one scale and a translation that keeps the control on the device
//   is copied; the control is otherwise painted as its base class paints it.
// - A picture is copied one clip rectangle at a time, in device pixels, which Qt does row by row.
// - Pictures are checked against what the style draws before they are relied on, and drawn anew
//   whenever anything they depend on changes (each control keeps its look for that).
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

// Gives the hidden twin that draws a control's pictures the control's look: style, palette, font,
// direction and size.
void lookAlike(QWidget *twin, const QWidget *original);

// The colour of the nearest widget under this one that paints its background.
QColor backgroundBeneath(const QWidget *widget);

// An image on which a control at place lies where it lies on the device, with the control's
// device pixels in area (picture coordinates, from its first pixel) filled with background, and
// the place's device pixel ratio: render or draw the control onto it, then take pictureOf.
QImage deviceScratch(const DevicePlace &place, const QRect &area, const QColor &background);
// The pixels of area (picture coordinates) of a scratch image.
QImage pictureOf(const QImage &scratch, const DevicePlace &place, const QRect &area);

// Sets painter, which paints the control, to count in device pixels from the control's first
// device pixel, so that pictures are copied pixel for pixel, also where the control lies across
// device pixels.
void countInDevicePixels(QPainter &painter, const DevicePlace &place);
// The device pixels, from the control's first, that hold area (layout pixels of the control),
// partly covered ones included: the clip of one rectangle of a paint.
QRect devicePixelsOf(const QTransform &toDevice, const DevicePlace &place, const QRectF &area);

}  // namespace ulmetra::ui
