// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "devicepicture.h"

#include <QImage>
#include <QPalette>
#include <QPointF>
#include <QPointer>
#include <QProgressBar>
#include <QStyleOptionProgressBar>

#include <map>
#include <memory>
#include <optional>
#include <utility>

class QStyle;

namespace ulmetra::ui {

// The progress bar, looking exactly as the style in use draws it, but repainted by copying
// pixels while it counts.
//
// A style's bar is large (361 x 229 pixels as laid out) and some styles take a millisecond to draw
// it, with fills that Qt 6.4 shares with its thread pool. So the bar learns, once for each look
// and range, what it may copy, from pictures the style draws of this bar in this place:
// - the full and the empty bar;
// - how the style turns a value into the chunk's width (whole pixels rounded down or to nearest),
//   and how many columns around the chunk's edge differ from both the full and the empty bar;
// - a picture of those columns for each value whose edge lies near an end, and one for each place
//   within a device pixel that an edge can take elsewhere, which is moved along with the edge.
// A value's bar is then the full bar's columns left of its edge, the edge's picture, and the empty
// bar's columns right of it. Before relying on that, the bar checks it: it draws further values
// whole and compares them with what it would copy. A style that fails the check (one that draws
// the chunk in blocks, or its edge across pixels, or that changes columns far from the edge) is
// drawn whole by the style at each change, and only the columns that changed are shown anew.
//
// A change of range or value repaints only the columns that change, at the window's next paint,
// together with whatever else the same handler changed: QProgressBar::setValue would repaint the
// whole bar at once. A change of style, palette, font or scale, or a move to another place or
// screen, makes the bar learn again.
class CopyPaintedBar : public QProgressBar
{
public:
    explicit CopyPaintedBar(QWidget *parent);
    ~CopyPaintedBar() override;
    Q_DISABLE_COPY_MOVE(CopyPaintedBar)

    // Sets the range 0..maximum and the value; the changed columns are painted with the window's
    // next paint.
    void showProgress(int maximum, int value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    // As QProgressBar's, but a bar that shows no text gets none: QProgressBar formats its
    // percentage through the locale for every option, twice a tick.
    void initStyleOption(QStyleOptionProgressBar *option) const override;

private:
    // Everything the style's drawing depends on besides the range and the value, and where the bar
    // lies on the device (its pixels depend on the device rows and columns it is drawn on).
    struct Look
    {
        QPointer<QStyle> style;
        QString styleName;
        QPalette palette;
        QPalette::ColorGroup group = QPalette::Active;
        QFont font;
        QRect rect;
        int state = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        DevicePlace place;
        QColor background;
        bool operator==(const Look &other) const;
    };
    struct Learnt;
    class PictureDrawer;

    static bool copyable(const QStyleOptionProgressBar &option);
    std::optional<Look> lookFor(const QTransform &toDevice) const;
    Look lookOnScreen() const;
    // Device columns [left, right) of the bar as the style draws it with option, on the background
    // it lies on, drawn where the bar lies on the device.
    QImage drawn(const Look &look, const QStyleOptionProgressBar &option, int left,
                 int right) const;
    QStyleOptionProgressBar optionAt(int maximum, int value) const;
    Learnt &learntFor(const Look &look, const QStyleOptionProgressBar &option);
    void learn(Learnt &learnt, const QStyleOptionProgressBar &option) const;
    // The picture of those columns for value; drawn when it was not learnt.
    QImage edgePicture(Learnt &learnt, int value) const;
    // The whole bar for value as the pieces make it.
    QImage composedOf(Learnt &learnt, int value) const;
    QRect changedArea(int maximum, int before, int after) const;
    void forget();

    std::unique_ptr<Learnt> m_learnt;
    mutable std::unique_ptr<PictureDrawer> m_pictureDrawer;  // draws the pictures; never shown
    bool m_valueShown = false;  // showProgress changed the range or the value
};

}  // namespace ulmetra::ui
