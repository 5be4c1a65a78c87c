// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "copypaintedbar.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ulmetra::ui {

namespace {

// A tile the style draws into, in device pixels. The raster engine shares a blend among threads
// from 96 spans on. On whole device pixels a shape has at most five spans a row in a tile of 32 x
// 16 and an antialiased line at most one span a pixel. Where the ratio is not whole, every edge
// is antialiased and may take a span a pixel, so the tile holds fewer than 96 pixels.
struct TileSize
{
    int columns;
    int rows;
};
constexpr TileSize WholePixelsTile {32, 16};
constexpr TileSize AcrossPixelsTile {11, 8};
// In layout pixels: the columns at either end of the bar that differ from their neighbours, and
// the columns around the chunk's edge that the edge changes. The edge's own drawing (the chunk's
// highlight outline with its rounded corners, its clipped end, and the two lines after it) spans
// five columns before the edge and one after.
constexpr int EndPx = 8;
constexpr int EdgeBeforePx = 8;
constexpr int EdgeAfterPx = 4;

// Everything but the range and the value, which the pieces are drawn for themselves.
bool sameLook(const QStyleOptionProgressBar &a, const QStyleOptionProgressBar &b)
{
    return a.rect == b.rect && a.state == b.state && a.direction == b.direction
        && a.palette == b.palette && a.palette.currentColorGroup() == b.palette.currentColorGroup()
        && a.invertedAppearance == b.invertedAppearance && a.textVisible == b.textVisible;
}

// How many device pixels a run of layout pixels covers that starts into of the way into a device
// pixel, partly covered ones included.
int deviceLength(int length, qreal ratio, qreal into)
{
    return int(std::ceil(into + length * ratio - 1e-9));
}

bool started(const QStyleOptionProgressBar &option)
{
    return option.progress > option.minimum;
}

bool full(const QStyleOptionProgressBar &option)
{
    return option.progress >= option.maximum;
}

}  // namespace

CopyPaintedBar::CopyPaintedBar(QWidget *parent)
    : QProgressBar(parent)
{
    // Every pixel comes from a picture that holds the background too.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CopyPaintedBar::showProgress(int maximum, int value)
{
    if (maximum == this->maximum() && value == this->value())
        return;
    m_valueShown = true;
    QStyleOptionProgressBar before;
    initStyleOption(&before);
    // Changed without a paint of its own, the way Qt sends a hidden widget's pending resize:
    // setUpdatesEnabled(true) would repaint the whole bar again.
    const bool painting = !testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setRange(0, maximum);
    setValue(value);
    setAttribute(Qt::WA_UpdatesDisabled, !painting);
    QStyleOptionProgressBar after;
    initStyleOption(&after);
    update(changedArea(before, after));
}

void CopyPaintedBar::initStyleOption(QStyleOptionProgressBar *option) const
{
    if (isTextVisible()) {
        QProgressBar::initStyleOption(option);
        return;
    }
    option->initFrom(this);
    if (orientation() == Qt::Horizontal)
        option->state |= QStyle::State_Horizontal;
    option->minimum = minimum();
    option->maximum = maximum();
    option->progress = value();
    option->textAlignment = alignment();
    option->textVisible = false;
    option->text.clear();
    option->invertedAppearance = invertedAppearance();
    option->bottomToTop = textDirection() == QProgressBar::BottomToTop;
}

void CopyPaintedBar::paintEvent(QPaintEvent *event)
{
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    QPainter painter(this);
    // The device the bar is painted on decides the ratio: the window's backing store, or the
    // image a grab renders into.
    const QTransform toDevice = painter.deviceTransform();
    const qreal ratio = toDevice.m11();
    // The pieces are drawn on the device's own rows, so a bar that starts above the device (in
    // a grab of part of the window) is left to the style too.
    const bool scaledOnly = toDevice.type() <= QTransform::TxScale && toDevice.m22() == ratio
        && ratio > 0 && toDevice.dy() >= 0;
    // Until the bar first shows a value, the style draws it as it is, once: the pieces are drawn
    // when the count begins, so that the window's first frame costs what a plain bar's does.
    if (!scaledOnly || !copyable(option) || !m_valueShown) {
        painter.fillRect(rect(), backgroundColor());
        painter.end();
        QProgressBar::paintEvent(event);
        return;
    }

    const QPointF origin(std::floor(toDevice.dx()), std::floor(toDevice.dy()));
    const Placement placement {int(origin.y()), QPointF(toDevice.dx(), toDevice.dy()) - origin};
    QImage drawnNow;
    const std::vector<Piece> pieces = piecesFor(option, ratio, placement, drawnNow);
    const int rows = deviceLength(option.rect.height(), ratio, placement.into.y());
    const QRectF bar(QPointF(0, 0), QSizeF(size()));
    // From here on the painter counts in device pixels from the bar's first device column and
    // row, so that every piece is copied pixel for pixel, also where the bar lies across pixels.
    const QTransform toBarPixels(1 / ratio, 0, 0, 1 / ratio, -placement.into.x() / ratio,
                                 -placement.into.y() / ratio);
    painter.setWorldTransform(toBarPixels);
    for (const QRect &area : event->region()) {
        // One rectangle at a time keeps the clip a rectangle, inside which images are copied row
        // by row instead of being blended span by span.
        painter.setClipRect(
            toDevice.mapRect(QRectF(area).intersected(bar)).translated(-origin).toAlignedRect());
        for (const Piece &piece : pieces) {
            const int columns = piece.right - piece.left;
            if (columns <= 0)
                continue;
            painter.drawImage(QRectF(piece.left, 0, columns, rows), *piece.image,
                              QRectF(piece.sourceLeft, 0, piece.repeated ? 1 : columns, rows));
        }
    }
}

bool CopyPaintedBar::copyable(const QStyleOptionProgressBar &option)
{
    return (option.state & QStyle::State_Horizontal) && !option.invertedAppearance
        && option.direction == Qt::LeftToRight && !option.textVisible
        && option.minimum < option.maximum;
}

std::vector<CopyPaintedBar::Piece> CopyPaintedBar::piecesFor(const QStyleOptionProgressBar &option,
                                                             qreal ratio,
                                                             const Placement &placement,
                                                             QImage &drawnNow)
{
    const int width = deviceLength(option.rect.width(), ratio, placement.into.x());
    const int end = qRound(EndPx * ratio);
    if (width < 2 * end + 2) {
        drawnNow = drawnColumns(option, ratio, placement, 0, width);
        return {{&drawnNow, 0, width, 0, false}};
    }
    refreshPieces(option, ratio, placement);
    const auto piece = [&](Cached which, int left, int right) {
        return Piece {&cached(which), left, right, 0,
                      which == Cached::Chunk || which == Cached::Groove};
    };
    const std::optional<int> edge = edgeAt(option, ratio);
    if (!edge) {
        return {piece(started(option) ? Cached::StartedLeftEnd : Cached::LeftEnd, 0, end),
                piece(full(option) ? Cached::Chunk : Cached::Groove, end, width - end),
                piece(full(option) ? Cached::FullRightEnd : Cached::RightEnd, width - end, width)};
    }

    const int edgeLeft = *edge - qRound(EdgeBeforePx * ratio);
    const int edgeRight = *edge + qRound(EdgeAfterPx * ratio);
    // Near an end, the columns from that end to the edge are drawn for this paint.
    const bool nearLeftEnd = edgeLeft < end;
    const bool nearRightEnd = edgeRight > width - end;
    const int drawnLeft = nearLeftEnd ? 0 : edgeLeft;
    const int drawnRight = nearRightEnd ? width : edgeRight;
    std::vector<Piece> pieces;
    if (!nearLeftEnd) {
        pieces.push_back(piece(Cached::StartedLeftEnd, 0, end));
        pieces.push_back(piece(Cached::Chunk, end, drawnLeft));
    }
    if (!nearLeftEnd && !nearRightEnd && std::floor(ratio) == ratio
        && edgeFitsBetweenEnds(middleEdge(option, ratio), width, ratio)) {
        pieces.push_back(piece(Cached::Edge, edgeLeft, edgeRight));
    } else {
        drawnNow = drawnColumns(option, ratio, placement, drawnLeft, drawnRight);
        pieces.push_back({&drawnNow, drawnLeft, drawnRight, 0, false});
    }
    if (!nearRightEnd) {
        pieces.push_back(piece(Cached::Groove, drawnRight, width - end));
        pieces.push_back(piece(Cached::RightEnd, width - end, width));
    }
    return pieces;
}

QImage CopyPaintedBar::drawnColumns(const QStyleOptionProgressBar &option, qreal ratio,
                                    const Placement &placement, int left, int right) const
{
    const int deviceTop = placement.top;
    const int rows = deviceLength(option.rect.height(), ratio, placement.into.y());
    QImage columns(right - left, rows, QImage::Format_RGB32);
    const QColor background = backgroundColor();
    // Qt works out a gradient's colour from the device row it fills, so each tile lies on the rows
    // the bar lies on; the rows above it are never drawn.
    const TileSize tile = std::floor(ratio) == ratio ? WholePixelsTile : AcrossPixelsTile;
    QImage strip(std::min(tile.columns, right - left), deviceTop + rows, QImage::Format_RGB32);
    // Bands of equal height, so that no band is so thin that a rounded corner crosses its border.
    const int bands = std::max(1, (rows + tile.rows - 1) / tile.rows);
    for (int tileLeft = left; tileLeft < right; tileLeft += tile.columns) {
        const int tileWidth = std::min(tile.columns, right - tileLeft);
        strip.fill(background);
        for (int band = 0; band < bands; ++band) {
            const int top = rows * band / bands;
            const int bottom = rows * (band + 1) / bands;
            // A clip of the device, as a window's paint has, which the style's own clip cannot
            // widen.
            strip.paintEngine()->setSystemClip(
                QRegion(0, deviceTop + top, tileWidth, bottom - top));
            QPainter painter(&strip);
            // What a painter on this widget starts with.
            painter.setPen(QPen(palette().brush(foregroundRole()), 1));
            painter.setBackground(palette().brush(backgroundRole()));
            painter.setFont(font());
            painter.translate(placement.into.x() - tileLeft, placement.into.y() + deviceTop);
            painter.scale(ratio, ratio);
            style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, this);
        }
        strip.paintEngine()->setSystemClip(QRegion());
        for (int row = 0; row < rows; ++row) {
            std::memcpy(columns.scanLine(row) + (tileLeft - left) * 4,
                        strip.constScanLine(deviceTop + row), size_t(tileWidth) * 4);
        }
    }
    return columns;
}

void CopyPaintedBar::refreshPieces(const QStyleOptionProgressBar &option, qreal ratio,
                                   const Placement &placement)
{
    const QColor background = backgroundColor();
    if (m_piecesRatio == ratio && m_piecesPlacement == placement && m_piecesBackground == background
        && sameLook(m_piecesOption, option))
        return;
    m_pieces = {};
    m_piecesOption = option;
    m_piecesBackground = background;
    m_piecesRatio = ratio;
    m_piecesPlacement = placement;
}

const QImage &CopyPaintedBar::cached(Cached which)
{
    QImage &image = m_pieces[size_t(which)];
    if (!image.isNull())
        return image;
    const qreal ratio = m_piecesRatio;
    const int width = deviceLength(m_piecesOption.rect.width(), ratio, m_piecesPlacement.into.x());
    const int end = qRound(EndPx * ratio);
    // The pieces are drawn for a range with one step per column of the bar's contents: empty,
    // half full (the edge in the middle) or full.
    QStyleOptionProgressBar shown = m_piecesOption;
    shown.minimum = 0;
    shown.maximum = std::max(contentsWidth(shown), 2);
    shown.progress = shown.maximum / 2;
    switch (which) {
    case Cached::LeftEnd:
        shown.progress = 0;
        image = drawnColumns(shown, ratio, m_piecesPlacement, 0, end);
        break;
    case Cached::StartedLeftEnd:
        image = drawnColumns(shown, ratio, m_piecesPlacement, 0, end);
        break;
    case Cached::RightEnd:
        image = drawnColumns(shown, ratio, m_piecesPlacement, width - end, width);
        break;
    case Cached::FullRightEnd:
        shown.progress = shown.maximum;
        image = drawnColumns(shown, ratio, m_piecesPlacement, width - end, width);
        break;
    case Cached::Chunk:
        shown.progress = shown.maximum;
        image = drawnColumns(shown, ratio, m_piecesPlacement, end, end + 1);
        break;
    case Cached::Groove:
        shown.progress = 0;
        image = drawnColumns(shown, ratio, m_piecesPlacement, width - end - 1, width - end);
        break;
    case Cached::Edge: {
        const int edge = middleEdge(shown, ratio);
        image = drawnColumns(shown, ratio, m_piecesPlacement, edge - qRound(EdgeBeforePx * ratio),
                             edge + qRound(EdgeAfterPx * ratio));
        break;
    }
    }
    return image;
}

int CopyPaintedBar::contentsWidth(const QStyleOptionProgressBar &option) const
{
    return style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this).width();
}

std::optional<int> CopyPaintedBar::edgeAt(const QStyleOptionProgressBar &option, qreal ratio) const
{
    if (!started(option) || full(option))
        return std::nullopt;
    // Where the style ends the chunk: the same sum, in 64 bits.
    const QRect contents = style()->subElementRect(QStyle::SE_ProgressBarContents, &option, this);
    const qint64 steps = qint64(option.progress) - option.minimum;
    const qint64 totalSteps = qint64(option.maximum) - option.minimum;
    const int chunkWidth = int(steps * contents.width() / totalSteps);
    return qRound((contents.x() + chunkWidth) * ratio);
}

int CopyPaintedBar::middleEdge(const QStyleOptionProgressBar &option, qreal ratio) const
{
    QStyleOptionProgressBar middle = option;
    middle.minimum = 0;
    middle.maximum = std::max(contentsWidth(option), 2);
    middle.progress = middle.maximum / 2;
    return edgeAt(middle, ratio).value_or(-1);
}

bool CopyPaintedBar::edgeFitsBetweenEnds(int edge, int width, qreal ratio)
{
    const int end = qRound(EndPx * ratio);
    return edge - qRound(EdgeBeforePx * ratio) >= end
        && edge + qRound(EdgeAfterPx * ratio) <= width - end;
}

QColor CopyPaintedBar::backgroundColor() const
{
    // The bar lies on the background of the nearest widget that paints one.
    for (const QWidget *widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (widget->isWindow() || widget->autoFillBackground())
            return widget->palette().color(widget->backgroundRole());
    }
    return palette().color(QPalette::Window);
}

QRect CopyPaintedBar::changedArea(const QStyleOptionProgressBar &before,
                                  const QStyleOptionProgressBar &after) const
{
    if (!copyable(before) || !copyable(after) || !sameLook(before, after)
        || started(before) != started(after) || full(before) != full(after))
        return rect();
    // In device pixels of the window's whole ratio: where the ratio is not whole, the columns of
    // the layout that hold the change, which cover the device pixels that hold it.
    const qreal ratio = std::max(qreal(1), std::floor(devicePixelRatioF()));
    const std::optional<int> from = edgeAt(before, ratio);
    const std::optional<int> to = edgeAt(after, ratio);
    if (!from || !to || *from == *to)
        return {};
    const int width = qRound(this->width() * ratio);
    const int end = qRound(EndPx * ratio);
    int left = std::min(*from, *to) - qRound(EdgeBeforePx * ratio);
    int right = std::max(*from, *to) + qRound(EdgeAfterPx * ratio);
    if (left < end)
        left = 0;
    if (right > width - end)
        right = width;
    const int logicalLeft = int(std::floor(left / ratio));
    return QRect(logicalLeft, 0, int(std::ceil(right / ratio)) - logicalLeft, height());
}

}  // namespace ulmetra::ui
