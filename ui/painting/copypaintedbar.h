// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "barpictures.h"
#include "lookcache.h"
#include "picturetwin.h"

#include <QFont>
#include <QPalette>
#include <QPointer>
#include <QProgressBar>
#include <QStyleOptionProgressBar>

#include <memory>
#include <optional>

class QStyle;

namespace ulmetra::ui {

// The progress bar, looking exactly as the style in use draws it, but repainted while it counts by
// copying pixels of pictures the style drew once (barpictures.h): some styles take a millisecond
// to draw the whole bar, and Qt 6.4 shares those fills with its thread pool.
//
// A change of range or value repaints only the columns that change, with the window's next paint
// and whatever else the same handler changed (QProgressBar::setValue repaints the whole bar at
// once). Until the bar first shows a value the style draws it, so that the window's first frame
// costs what a plain bar's does.
//
// The pictures are kept in a LookCache keyed by what the style's drawing depends on besides the
// value: style, colours as painted now, font, size, the state bits the style may draw (hover only
// where the style asks Qt to repaint on hover; not activation, on which Qt repaints a widget only
// when its active and inactive colours differ, and those are in the key), direction, and where the
// bar lies on the device with the background beneath. A miss first asks whether the style draws
// the new look as a kept one (the full and the empty bar drawn whole, one edge): if so the entry
// is shared, otherwise the look is learnt. A change of style, palette, font, direction or scale
// invalidates the cache.
class CopyPaintedBar : public QProgressBar
{
    Q_OBJECT

public:
    enum class Painting {
        Plain,       // as QProgressBar paints it: no value shown yet, or not on a copyable device
        Copied,      // from the look's pictures
        EdgesDrawn,  // from the full and the empty bar, the edge's columns drawn by the style
        DrawnWhole,  // drawn whole by the style: the look failed the check
    };

    explicit CopyPaintedBar(QWidget *parent);
    Q_DISABLE_COPY_MOVE(CopyPaintedBar)

    // Sets the range 0..maximum and the value; the changed columns are painted with the window's
    // next paint.
    void showProgress(int maximum, int value);

    // How the last paint was done, and what the cache did: what the tests hold the bar to.
    Painting lastPainting() const { return m_lastPainting; }
    const LookCacheCounts &cacheCounts() const { return m_cache.counts(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;
    // As QProgressBar's, but a bar that shows no text gets none: QProgressBar formats its
    // percentage through the locale for every option, twice a tick.
    void initStyleOption(QStyleOptionProgressBar *option) const override;

private:
    // The cache's key: everything the style's drawing depends on besides the range and the value.
    struct Look
    {
        QPointer<QStyle> style;
        QString styleName;
        QPalette colours;  // the colour group the bar is painted with now, in every group
        QFont font;
        QSize size;
        int state = 0;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        DevicePlace place;
        QColor background;
        bool operator==(const Look &other) const;
    };
    using Twin = PictureTwin<QProgressBar, QStyleOptionProgressBar>;

    static bool copyable(const QStyleOptionProgressBar &option);
    Look lookOf(const QStyleOptionProgressBar &option, const DevicePlace &place) const;
    BarPictures::Geometry geometryOf(const Look &look) const;
    // Draws the bar in look, through the twin.
    BarPictures::Drawer drawerFor(const Look &look, const QStyleOptionProgressBar &option);
    BarPictures &picturesFor(const Look &look, const QStyleOptionProgressBar &option);
    // The bar drawn whole at value of maximum, for a look that failed the check; the picture shown
    // last is kept, so that a change repaints only the columns that differ from it.
    const QImage &drawnWhole(BarPictures &pictures, const BarPictures::Drawer &draw, int value,
                             int maximum);
    QRect changedArea(int maximumBefore, int before, int maximum, int after);
    // The bar's full height over device columns [from, to), in the bar's own pixels.
    QRect areaOfColumns(const DevicePlace &place, int from, int to) const;
    // Learns the ends of the look on screen (BarPictures::learnEnds), once its frame is shown.
    void learnEndsOnScreen();
    void invalidate();

    LookCache<Look, BarPictures, 6> m_cache;
    Twin m_twin;
    std::optional<Look> m_twinLook;  // the look the twin has now
    Painting m_lastPainting = Painting::Plain;
    bool m_valueShown = false;   // showProgress changed the range or the value
    bool m_endsPending = false;  // learnEndsOnScreen is due
    // The bar drawn whole for a look that failed the check, and what it shows.
    QImage m_drawnWhole;
    const BarPictures *m_drawnWholeOf = nullptr;
    int m_drawnWholeValue = -1;
    int m_drawnWholeMaximum = -1;
};

}  // namespace ulmetra::ui
