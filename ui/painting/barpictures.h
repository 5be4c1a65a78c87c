// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "devicepicture.h"
#include "picturetwin.h"

#include <QImage>
#include <QRect>

#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace ulmetra::ui {

// What the progress bar copies in one look, learnt from the style in use: the pieces every value's
// bar is made of. A value's bar is the full bar's device columns left of its chunk's edge, a
// picture of the columns around the edge, and the empty bar's columns right of it.
//
// The edge's picture is the same for every chunk width whose edge takes the same place within a
// device pixel, moved along with the edge (one place at 100 % and 200 %, two at 150 %, four at
// 125 % and 175 %). Near the ends, where the chunk meets the groove's ends or is too short for its
// rounded corners, each chunk width has a picture of its own, from that end to where the bar beside
// it begins.
//
// Learning a look, in four steps:
// - measure: the style draws the full and the empty bar whole, the bar whole at one chunk width in
//   the middle, and the columns around an edge in the middle for each other place. Comparing them
//   gives the columns in which both bars repeat one column (the middle, between the ends), how
//   many columns around an edge differ from both bars (a style that changes columns far from the
//   edge shows in the whole bar), and whether the edge moves with each chunk width (Windows draws
//   the chunk in blocks: drawn whole). One more edge drawn halfway between two chunk widths tells
//   whether the style rounds a value's chunk width down or to nearest, and one more where whole
//   numbers and floating point differ, in which of them (Breeze works in floating point);
// - cut: those columns around the middle edges become the place pictures;
// - check: edges at the first and the last chunk width clear of the ends and spread over the bar
//   are drawn with their surroundings, for a range with a fraction at nearly every value, and
//   again for each range the bar shows. Where the bar beside each edge is the full and the empty
//   bar, the look is painted from the pieces: Copied where each edge is also its place picture
//   moved there; EdgesDrawn where it is not (Adwaita-qt antialiases the chunk's rounded end a
//   little differently along the bar at 125 % and 150 %), the edge's columns, also near the
//   ends, then drawn by the style at each change at the value shown. Otherwise (Windows draws the
//   chunk in blocks) the style draws the bar whole at each change (DrawnWhole), as QProgressBar
//   does, and only the columns that changed are shown anew;
// - ends, once the frame that needed the rest is shown (learnEnds): from each end inwards, the
//   chunk widths whose edge leaves the middle columns, and those further in that the middle's
//   pictures do not make, until several in a row are, get pictures of their own. Until then those
//   near an end are drawn as they first show.
//
// A bar too short for a middle between its ends is drawn a few more times whole instead, to check
// that each chunk width is drawn alike in another range and unlike the next.
//
// The first three steps draw the bar whole three times and some fifteen narrow strips around edges;
// the fourth some ten strips at each end. The pictures hold no range: a change of the bar's
// maximum needs only its check.
class BarPictures
{
public:
    // Draws device columns [left, right) of the bar showing value of maximum, in the look learnt,
    // rendered as banding says.
    using Drawer
        = std::function<QImage(int value, int maximum, int left, int right, Banding banding)>;

    // What the style draws besides the pictures: where the chunk lies when full (layout pixels of
    // the bar), the bar's size and where it lies on the device.
    struct Geometry
    {
        QRect contents;
        QSize size;
        DevicePlace place;
        bool operator==(const Geometry &other) const = default;
    };

    // Learns a look; full and empty are its full and empty bar, when drawn already.
    static std::shared_ptr<BarPictures> learn(const Drawer &draw, const Geometry &geometry,
                                              QImage full = {}, QImage empty = {});
    // Whether draw, another look of this geometry, draws the bar as these pictures show it: its
    // full and empty bar (drawn into full and empty unless drawn already, for learning the look
    // when it differs) and one edge.
    bool drawnAlike(const Drawer &draw, QImage &full, QImage &empty) const;

    const Geometry &geometry() const { return m_geometry; }
    enum class Mode { Copied, EdgesDrawn, DrawnWhole };
    // How the bar is painted in this look (see above); an edge drawn near an end may turn it to
    // DrawnWhole.
    Mode mode() const { return m_mode; }
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    const QImage &full() const { return m_full; }
    const QImage &empty() const { return m_empty; }

    // Learns which chunk widths near each end have pictures of their own, and draws them: the
    // learning a look may leave until the frame that needed it is shown. Until then an end's
    // picture is drawn when it first shows; this may find that the middle's pictures do not make
    // the bar near an end (mode() then turns EdgesDrawn).
    void learnEnds(const Drawer &draw);
    bool endsLearnt() const { return m_endsLearnt || m_mode == Mode::DrawnWhole; }

    // Checks the pieces once for each range the bar shows: a style may turn a value into the
    // chunk in another way than the range learnt with shows (one that draws the chunk in blocks,
    // say); mode() then turns EdgesDrawn or DrawnWhole.
    void checkRange(int maximum, const Drawer &draw);

    // The device columns [left, right) that differ from both the full and the empty bar at value
    // of maximum: those of the edge's picture.
    std::pair<int, int> edgeColumns(int value, int maximum) const;
    // The edge's picture at value of maximum; drawn by draw where it is not kept (which may find
    // that the look cannot be copied after all: mode() then turns DrawnWhole).
    const QImage &edgePicture(int value, int maximum, const Drawer &draw);

private:
    // How the style turns a value into the chunk's width: rounded down or to nearest in whole
    // numbers, or the value's fraction of the range times the width rounded down in floating point.
    enum class Rounding { Down, Nearest, FractionDown };

    BarPictures() = default;
    // The chunk's width in layout pixels at value of maximum.
    int chunk(int value, int maximum) const;
    // The smallest value of maximum whose chunk is at least chunkWidth; maximum + 1 when none is.
    int firstValueOf(int chunkWidth, int maximum) const;
    // The device column in which the edge of a chunk of this width lies.
    int edgeColumn(int chunkWidth) const;
    int placeOf(int chunkWidth) const;
    // Whether a chunk of this width has an end's picture of its own.
    bool nearLeftEnd(int chunkWidth) const;
    bool nearRightEnd(int chunkWidth) const;
    // Whether the edge of a chunk of this width reaches out of the middle columns.
    bool edgeLeavesMiddle(int chunkWidth) const;
    // The columns [left, right) of the edge of a chunk width clear of the ends.
    std::pair<int, int> middleEdgeColumns(int chunkWidth) const;
    // The columns an end's picture of this chunk width is drawn from.
    std::pair<int, int> endDrawnColumns(int chunkWidth) const;
    const QImage &middleEdgePicture(int value, int maximum, const Drawer &draw);

    bool measure(const Drawer &draw, std::map<int, QImage> &middleEdges);
    bool learnRounding(const Drawer &draw);
    // Which of the chunk widths narrower and narrower + 1 the style draws value of maximum with;
    // -1 when neither.
    int drawnWidthOf(const Drawer &draw, int value, int maximum, int narrower) const;
    // A value and a range whose chunk, clear of the ends, floating point takes a pixel short of
    // what whole numbers make; {-1, 0} when no range up to an hour has one.
    std::pair<int, int> shortInFloatingPoint() const;
    void cut(const std::map<int, QImage> &middleEdges);
    Mode check(const Drawer &draw);
    // The check of a bar whose ends meet: no columns between them repeat one column.
    Mode checkEndsOnly(const Drawer &draw) const;
    // Draws columns [left, right) at value of maximum.
    QImage drawn(const Drawer &draw, int value, int maximum, int left, int right) const;
    // A value, and its maximum, that every way of rounding takes to chunkWidth.
    std::pair<int, int> valueAtWidth(int chunkWidth) const;
    // Draws columns [left, right) at that value.
    QImage drawnAtWidth(const Drawer &draw, int chunkWidth, int left, int right) const;
    // Mode::Copied when the edges of chunkWidths, drawn for values of maximum, are their place
    // pictures with the full and the empty bar beside them; EdgesDrawn when only the bar beside
    // them is; DrawnWhole otherwise.
    Mode checkEdges(const Drawer &draw, int maximum, const std::vector<int> &chunkWidths);
    // Draws columns [left, right) of the bar at value of maximum, and whether the columns left of
    // fullUntil and from emptyFrom on are the full and the empty bar's.
    QImage drawnBeside(const Drawer &draw, int value, int maximum, int left, int right,
                       int fullUntil, int emptyFrom, bool &besideHolds) const;

    Geometry m_geometry;
    int m_columns = 0;  // device columns and rows of the pictures
    int m_rows = 0;
    Mode m_mode = Mode::DrawnWhole;
    QImage m_full;
    QImage m_empty;
    Rounding m_rounding = Rounding::Down;
    // Device columns in which the full and the empty bar each repeat one column.
    int m_middleLeft = 0;
    int m_middleRight = 0;
    // Device columns of an edge's picture before and after the edge's own column.
    int m_before = 0;
    int m_after = 0;
    // Chunk widths after which an edge takes the same place within a device pixel.
    int m_period = 1;
    std::map<int, QImage> m_placePictures;  // by place
    struct EndPicture
    {
        int left = 0;  // the device columns it shows
        int right = 0;
        QImage image;
    };
    // The end's picture of a chunk width, drawn at valueOf (value, maximum), or at a value every
    // way of rounding takes to it.
    EndPicture drawnEnd(const Drawer &draw, int chunkWidth,
                        std::pair<int, int> valueOf = {-1, 0}) const;
    // How many chunk widths in a row the middle's pictures must make to end an end.
    int agreeingNeeded() const;
    // Whether the middle's pictures make the bar an end's picture shows.
    bool middleMakes(const EndPicture &picture, int chunkWidth) const;
    std::map<int, EndPicture> m_endPictures;  // by chunk width
    int m_leftEndWidths = 0;                  // chunk widths below this have a left end's picture
    int m_rightEndFrom = std::numeric_limits<int>::max();  // and above this a right end's
    bool m_middleMakesEnds = true;  // the middle's pictures make the bar near both ends
    bool m_endsLearnt = false;
    std::set<int> m_checkedRanges;  // the maxima checkRange saw
    // EdgesDrawn: the edge drawn last, in the middle or near an end, and its value and maximum.
    QImage m_drawnEdge;
    EndPicture m_drawnEnd;
    std::pair<int, int> m_drawnEdgeOf {-1, 0};
};

}  // namespace ulmetra::ui
