// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QImage>
#include <QPointF>
#include <QProgressBar>
#include <QStyleOptionProgressBar>

#include <array>
#include <optional>
#include <vector>

namespace ulmetra::ui {

// The progress bar, looking exactly as the style draws it, but repainted by copying pixels.
//
// Qt's raster engine hands every blend of 96 spans or more (rows of a shape, pixels of an
// antialiased line) to a thread pool and waits for it. The style's bar is 229 rows tall and 361
// wide, so each repaint woke pool threads and the window's thread several times a second. Here the
// style only ever draws into tiles small enough to stay on the window's thread, and only a few
// columns of the bar: its two ends, the columns around the chunk's edge, and one column each of
// chunk and groove, which every other column of theirs repeats. A paint puts these pieces side by
// side. Where the chunk's edge comes near an end, the columns from that end to the edge are drawn
// for that paint, and so are the columns around the edge where the device pixel ratio is not whole
// (125 %, 150 %): the edge then falls on a different part of a pixel at each step.
//
// A change of range or value repaints only the columns that change, at the window's next paint,
// together with whatever else the same handler changed: QProgressBar::setValue would repaint the
// whole bar at once.
class CopyPaintedBar : public QProgressBar
{
public:
    explicit CopyPaintedBar(QWidget *parent);
    Q_DISABLE_COPY_MOVE(CopyPaintedBar)

    // Sets the range 0..maximum and the value; the changed columns are painted with the window's
    // next paint.
    void showProgress(int maximum, int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    // As QProgressBar's, but a bar that shows no text gets none: QProgressBar formats its
    // percentage through the locale for every option, twice a tick.
    void initStyleOption(QStyleOptionProgressBar *option) const override;

private:
    // One run of device columns of the painted bar: the image's columns from sourceLeft on, or its
    // one column sourceLeft repeated.
    struct Piece
    {
        const QImage *image;
        int left;
        int right;
        int sourceLeft;
        bool repeated;
    };
    enum class Cached { LeftEnd, StartedLeftEnd, RightEnd, FullRightEnd, Chunk, Groove, Edge };
    // Where the bar lies on the device: the device row its top lies in, and how far into their
    // device pixels its left and top edges lie (0 on whole pixels). The bar's device columns and
    // rows count from the pixels its left and top edges lie in.
    struct Placement
    {
        int top = 0;
        QPointF into;
        bool operator==(const Placement &other) const = default;
    };

    // Whether a bar of this orientation and range can be painted from pieces; otherwise the style
    // draws it.
    static bool copyable(const QStyleOptionProgressBar &option);
    // Where the bar's pieces go for this option, left to right; columns drawn for this paint
    // only are kept in drawnNow.
    std::vector<Piece> piecesFor(const QStyleOptionProgressBar &option, qreal ratio,
                                 const Placement &placement, QImage &drawnNow);
    // Device columns [left, right) of the bar as the style draws it with option, on the background
    // it lies on, drawn tile by tile.
    QImage drawnColumns(const QStyleOptionProgressBar &option, qreal ratio,
                        const Placement &placement, int left, int right) const;
    // Forgets the pieces when the bar's look changed since they were drawn.
    void refreshPieces(const QStyleOptionProgressBar &option, qreal ratio,
                       const Placement &placement);
    const QImage &cached(Cached which);
    int contentsWidth(const QStyleOptionProgressBar &option) const;
    // The chunk's edge in device pixels from the bar's left, or nullopt when the bar shows no edge
    // (empty or full).
    std::optional<int> edgeAt(const QStyleOptionProgressBar &option, qreal ratio) const;
    // The edge of the half-full bar that the edge piece is drawn from.
    int middleEdge(const QStyleOptionProgressBar &option, qreal ratio) const;
    static bool edgeFitsBetweenEnds(int edge, int width, qreal ratio);
    QColor backgroundColor() const;
    QRect changedArea(const QStyleOptionProgressBar &before,
                      const QStyleOptionProgressBar &after) const;

    // The pieces, drawn for the look they were drawn with.
    std::array<QImage, 7> m_pieces;
    QStyleOptionProgressBar m_piecesOption;
    QColor m_piecesBackground;
    qreal m_piecesRatio = 0;
    Placement m_piecesPlacement;
    bool m_valueShown = false;  // showProgress changed the range or the value
};

}  // namespace ulmetra::ui
