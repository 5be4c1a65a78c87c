// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "barpictures.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace ulmetra::ui {

namespace {

// Places within a device pixel repeat after this many chunk widths at most (1 at whole scales, 2
// at 150 %, 4 at 125 % and 175 %); a scale whose places repeat later is drawn whole.
constexpr int LongestPlacePeriod = 8;
// Device columns drawn on either side of an edge to measure it; an edge that reaches further
// (a chunk drawn with a gradient along it, say) is drawn whole.
constexpr int MeasuredReach = 24;
// The check draws edges at this many parts of the bar.
constexpr int CheckedParts = 4;
// How many chunk widths past those whose edge leaves the middle may have an end's picture of their
// own before the middle's pictures are taken not to make the bar near that end.
constexpr int ExtraEndWidths = 6;

// Narrows [left, right) to the columns around middle in which every row of picture repeats its
// pixel of the middle column.
void narrowToRepeatedMiddle(const QImage &picture, int middle, int &left, int &right)
{
    for (int row = 0; row < picture.height(); ++row) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(row));
        const QRgb pixel = line[middle];
        int column = middle;
        while (column > left && line[column - 1] == pixel)
            --column;
        left = column;
        column = middle + 1;
        while (column < right && line[column] == pixel)
            ++column;
        right = column;
    }
}

bool sameColumns(const QImage &a, int fromA, const QImage &b, int fromB, int count)
{
    for (int row = 0; row < a.height(); ++row) {
        if (std::memcmp(a.constScanLine(row) + fromA * 4, b.constScanLine(row) + fromB * 4,
                        size_t(count) * 4)
            != 0)
            return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<BarPictures> BarPictures::learn(const Drawer &draw, const Geometry &geometry,
                                                QImage full, QImage empty)
{
    std::shared_ptr<BarPictures> pictures(new BarPictures);
    BarPictures &learnt = *pictures;
    learnt.m_geometry = geometry;
    const QSize pixels = geometry.place.pixels(geometry.size);
    learnt.m_columns = pixels.width();
    learnt.m_rows = pixels.height();
    const int maximum = std::max(1, geometry.contents.width());
    learnt.m_full = full.isNull() ? learnt.drawn(draw, maximum, maximum, 0, learnt.m_columns)
                                  : std::move(full);
    learnt.m_empty
        = empty.isNull() ? learnt.drawn(draw, 0, maximum, 0, learnt.m_columns) : std::move(empty);
    std::map<int, QImage> middleEdges;
    if (learnt.measure(draw, middleEdges)) {
        learnt.cut(middleEdges);
        if (learnt.learnRounding(draw))
            learnt.m_mode = learnt.check(draw);
    }
    if (learnt.m_mode == Mode::DrawnWhole)
        learnt.m_placePictures.clear();
    return pictures;
}

bool BarPictures::drawnAlike(const Drawer &draw, QImage &full, QImage &empty) const
{
    const int maximum = std::max(1, m_geometry.contents.width());
    if (full.isNull())
        full = drawn(draw, maximum, maximum, 0, m_columns);
    if (full != m_full)
        return false;
    if (empty.isNull())
        empty = drawn(draw, 0, maximum, 0, m_columns);
    if (empty != m_empty)
        return false;
    if (m_mode == Mode::DrawnWhole)
        return true;
    // One edge in the middle, where the chunk's own drawing shows.
    const int middle = m_geometry.contents.width() / 2;
    const auto [left, right] = middleEdgeColumns(middle);
    const QImage edge = drawn(draw, middle, m_geometry.contents.width(), left, right);
    return edge == m_placePictures.at(placeOf(middle));
}

int BarPictures::chunk(int value, int maximum) const
{
    const qint64 scaled = qint64(value) * m_geometry.contents.width();
    switch (m_rounding) {
    case Rounding::Down:
        break;
    case Rounding::Nearest:
        return int((2 * scaled + maximum) / (2 * qint64(maximum)));
    case Rounding::FractionDown: {
        // As the style works it out, in floating point: a chunk of a whole number of pixels may
        // come out a pixel short.
        const double fraction = std::min(1.0, double(value) / double(maximum));
        return int(fraction * m_geometry.contents.width());
    }
    }
    return int(scaled / maximum);
}

int BarPictures::firstValueOf(int chunkWidth, int maximum) const
{
    int low = 0;
    int high = maximum + 1;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (chunk(middle, maximum) >= chunkWidth)
            high = middle;
        else
            low = middle + 1;
    }
    return low;
}

int BarPictures::edgeColumn(int chunkWidth) const
{
    const DevicePlace &place = m_geometry.place;
    return int(std::floor(place.origin.x() + (m_geometry.contents.x() + chunkWidth) * place.ratio
                          + 1e-9))
        - place.firstPixel().x();
}

int BarPictures::placeOf(int chunkWidth) const
{
    return chunkWidth % m_period;
}

bool BarPictures::nearLeftEnd(int chunkWidth) const
{
    return chunkWidth < m_leftEndWidths;
}

bool BarPictures::nearRightEnd(int chunkWidth) const
{
    return chunkWidth > m_rightEndFrom;
}

bool BarPictures::edgeLeavesMiddle(int chunkWidth) const
{
    const int edge = edgeColumn(chunkWidth);
    return edge - m_before < m_middleLeft || edge + m_after > m_middleRight;
}

std::pair<int, int> BarPictures::middleEdgeColumns(int chunkWidth) const
{
    const int edge = edgeColumn(chunkWidth);
    return {edge - m_before, edge + m_after};
}

std::pair<int, int> BarPictures::edgeColumns(int value, int maximum) const
{
    if (value <= 0)
        return {0, 0};
    if (value >= maximum)
        return {m_columns, m_columns};
    const int chunkWidth = chunk(value, maximum);
    if (!nearLeftEnd(chunkWidth) && !nearRightEnd(chunkWidth))
        return middleEdgeColumns(chunkWidth);
    if (m_mode == Mode::EdgesDrawn) {
        if (m_drawnEdgeOf == std::pair(value, maximum))
            return {m_drawnEnd.left, m_drawnEnd.right};
        return endDrawnColumns(chunkWidth);
    }
    const auto found = m_endPictures.find(chunkWidth);
    if (found != m_endPictures.end())
        return {found->second.left, found->second.right};
    return endDrawnColumns(chunkWidth);
}

std::pair<int, int> BarPictures::endDrawnColumns(int chunkWidth) const
{
    const int edge = edgeColumn(chunkWidth);
    return {nearLeftEnd(chunkWidth) ? 0 : std::max(0, edge - m_before - MeasuredReach),
            nearRightEnd(chunkWidth) ? m_columns
                                     : std::min(m_columns, edge + m_after + MeasuredReach)};
}

const QImage &BarPictures::edgePicture(int value, int maximum, const Drawer &draw)
{
    const int chunkWidth = chunk(value, maximum);
    if (!nearLeftEnd(chunkWidth) && !nearRightEnd(chunkWidth))
        return middleEdgePicture(value, maximum, draw);
    if (m_mode == Mode::EdgesDrawn) {
        // Not the pieces: drawn at this very value, as the edges in the middle are.
        if (m_drawnEdgeOf != std::pair(value, maximum)) {
            m_drawnEnd = drawnEnd(draw, chunkWidth, {value, maximum});
            m_drawnEdgeOf = {value, maximum};
        }
        return m_drawnEnd.image;
    }
    auto found = m_endPictures.find(chunkWidth);
    if (found == m_endPictures.end())
        found = m_endPictures.emplace(chunkWidth, drawnEnd(draw, chunkWidth)).first;
    return found->second.image;
}

BarPictures::EndPicture BarPictures::drawnEnd(const Drawer &draw, int chunkWidth,
                                              std::pair<int, int> valueOf) const
{
    if (valueOf.first < 0)
        valueOf = valueAtWidth(chunkWidth);
    const auto [value, maximum] = valueOf;
    const bool left = nearLeftEnd(chunkWidth);
    const bool right = nearRightEnd(chunkWidth);
    // Drawn from that end to well past the edge; the picture ends where the bar beside it begins.
    // A short chunk may change columns further along than an edge in the middle does (one style
    // draws the groove anew while the chunk has no width): where the difference reaches the end of
    // the columns drawn, the bar is drawn whole.
    auto [drawnLeft, drawnRight] = endDrawnColumns(chunkWidth);
    QImage columns = drawn(draw, value, maximum, drawnLeft, drawnRight);
    EndPicture picture;
    for (bool whole = false;; whole = true) {
        picture = {drawnLeft, drawnRight, {}};
        if (!right) {
            const QImage empty = m_empty.copy(drawnLeft, 0, drawnRight - drawnLeft, m_rows);
            picture.right
                = drawnLeft + differingColumns(columns, empty, 0, drawnRight - drawnLeft).second;
        }
        if (!left) {
            const QImage full = m_full.copy(drawnLeft, 0, drawnRight - drawnLeft, m_rows);
            picture.left = std::min(
                picture.right,
                drawnLeft + differingColumns(columns, full, 0, drawnRight - drawnLeft).first);
        }
        const bool reachesEnd = (!right && picture.right > drawnRight - MeasuredReach / 2)
            || (!left && picture.left < drawnLeft + MeasuredReach / 2);
        if (whole || !reachesEnd || (drawnLeft == 0 && drawnRight == m_columns))
            break;
        drawnLeft = 0;
        drawnRight = m_columns;
        columns = drawn(draw, value, maximum, drawnLeft, drawnRight);
    }
    picture.image = columns.copy(picture.left - drawnLeft, 0,
                                 std::max(0, picture.right - picture.left), m_rows);
    return picture;
}

int BarPictures::agreeingNeeded() const
{
    // As many chunk widths as the edge's picture is wide.
    return std::max(2, int(std::ceil((m_before + m_after) / m_geometry.place.ratio)));
}

bool BarPictures::middleMakes(const EndPicture &picture, int chunkWidth) const
{
    // Column by column, what the end's picture shows and what the middle's pictures make, each with
    // the full bar left of it and the empty bar right of it.
    const auto [left, right] = middleEdgeColumns(chunkWidth);
    const QImage &placePicture = m_placePictures.at(placeOf(chunkWidth));
    const auto shown = [&](int column) -> std::pair<const QImage *, int> {
        if (column < picture.left)
            return {&m_full, column};
        if (column < picture.right)
            return {&picture.image, column - picture.left};
        return {&m_empty, column};
    };
    const auto made = [&](int column) -> std::pair<const QImage *, int> {
        if (column < left)
            return {&m_full, column};
        if (column < right)
            return {&placePicture, column - left};
        return {&m_empty, column};
    };
    const int from = std::min(picture.left, left);
    const int to = std::max(picture.right, right);
    for (int column = from; column < to; ++column) {
        const auto [a, atA] = shown(column);
        const auto [b, atB] = made(column);
        if (a != b || atA != atB) {
            if (!sameColumns(*a, atA, *b, atB, 1))
                return false;
        }
    }
    return true;
}

void BarPictures::learnEnds(const Drawer &draw)
{
    if (m_endsLearnt || m_mode == Mode::DrawnWhole)
        return;
    m_endsLearnt = true;
    // From each end inwards, every chunk width whose edge leaves the middle columns gets a picture
    // of its own, and so does each one further in that the middle's pictures do not make (a short
    // chunk may be drawn with smaller corners), until several in a row are. Where that takes more
    // than a few widths, the middle's pictures do not make the bar near that end, and the edges are
    // drawn as they show instead.
    const int width = m_geometry.contents.width();
    const auto learnEnd = [&](int first, int step, bool leftEnd) {
        int agreeing = 0;
        int lastOwn = first - step;
        int lastLeaving = first - step;
        int beyondLeaving = 0;
        for (int chunkWidth = first;
             chunkWidth >= 0 && chunkWidth <= width && agreeing < agreeingNeeded();
             chunkWidth += step) {
            const bool leaves = edgeLeavesMiddle(chunkWidth);
            if (leaves)
                lastLeaving = chunkWidth;
            else if (++beyondLeaving > agreeingNeeded() + ExtraEndWidths) {
                m_middleMakesEnds = false;
                lastOwn = lastLeaving;
                break;
            }
            if (leftEnd)
                m_leftEndWidths = chunkWidth + 1;
            else
                m_rightEndFrom = chunkWidth - 1;
            auto kept = m_endPictures.find(chunkWidth);
            if (kept == m_endPictures.end())
                kept = m_endPictures.emplace(chunkWidth, drawnEnd(draw, chunkWidth)).first;
            const bool madeByMiddle = !leaves && middleMakes(kept->second, chunkWidth);
            if (madeByMiddle) {
                ++agreeing;
            } else {
                agreeing = 0;
                lastOwn = chunkWidth;
            }
        }
        // The widths that agreed after the last of an end's own are the middle's.
        if (leftEnd)
            m_leftEndWidths = lastOwn + 1;
        else
            m_rightEndFrom = lastOwn - 1;
    };
    // The right end first: a countdown starts there. A bar rounded down is full only when
    // complete, which the full bar shows.
    learnEnd(m_rounding == Rounding::Nearest ? width : width - 1, -1, false);
    learnEnd(0, 1, true);
    std::erase_if(m_endPictures, [&](const auto &kept) {
        return kept.first >= m_leftEndWidths && kept.first <= m_rightEndFrom;
    });
    if (!m_middleMakesEnds && m_mode == Mode::Copied)
        m_mode = Mode::EdgesDrawn;
}

const QImage &BarPictures::middleEdgePicture(int value, int maximum, const Drawer &draw)
{
    const int chunkWidth = chunk(value, maximum);
    if (m_mode == Mode::Copied)
        return m_placePictures.at(placeOf(chunkWidth));
    if (m_drawnEdgeOf == std::pair(value, maximum))
        return m_drawnEdge;
    // Drawn with as many columns again on either side, which must be the bar beside it.
    const auto [left, right] = middleEdgeColumns(chunkWidth);
    const int reach = m_before + m_after;
    bool besideHolds = true;
    const int drawnLeft = std::max(0, left - reach);
    const QImage columns
        = drawnBeside(draw, value, maximum, drawnLeft, std::min(m_columns, right + reach), left,
                      right, besideHolds);
    if (!besideHolds)
        m_mode = Mode::DrawnWhole;
    m_drawnEdge = columns.copy(left - drawnLeft, 0, right - left, m_rows);
    m_drawnEdgeOf = {value, maximum};
    return m_drawnEdge;
}

QImage BarPictures::drawnBeside(const Drawer &draw, int value, int maximum, int left, int right,
                                int fullUntil, int emptyFrom, bool &besideHolds) const
{
    QImage columns = drawn(draw, value, maximum, left, right);
    fullUntil = std::clamp(fullUntil, left, right);
    emptyFrom = std::clamp(emptyFrom, left, right);
    besideHolds = sameColumns(columns, 0, m_full, left, fullUntil - left)
        && sameColumns(columns, emptyFrom - left, m_empty, emptyFrom, right - emptyFrom);
    return columns;
}

QImage BarPictures::drawn(const Drawer &draw, int value, int maximum, int left, int right) const
{
    // A narrow strip of the middle crosses no rounded or framed side of the bar.
    constexpr int NarrowStripColumns = 2 * MeasuredReach;
    const bool narrow = right - left <= NarrowStripColumns;
    Banding banding = Banding::Wide;
    if (narrow)
        banding
            = left >= m_middleLeft && right <= m_middleRight ? Banding::None : Banding::NarrowStrip;
    return draw(value, maximum, left, right, banding);
}

bool BarPictures::measure(const Drawer &draw, std::map<int, QImage> &middleEdges)
{
    const int width = m_geometry.contents.width();
    if (m_columns < 8 || width < 8)
        return false;
    // The columns in which the full and the empty bar each repeat their middle column.
    const int middle = m_columns / 2;
    m_middleLeft = 0;
    m_middleRight = m_columns;
    narrowToRepeatedMiddle(m_full, middle, m_middleLeft, m_middleRight);
    narrowToRepeatedMiddle(m_empty, middle, m_middleLeft, m_middleRight);

    const qreal ratio = m_geometry.place.ratio;
    m_period = 0;
    for (int period = 1; period <= LongestPlacePeriod && m_period == 0; ++period) {
        if (std::abs(period * ratio - std::round(period * ratio)) < 1e-9)
            m_period = period;
    }
    if (m_period == 0)
        return false;

    // One edge of each place in the middle, drawn with its surroundings, the first with the whole
    // bar (a style that changes columns far from the edge shows there): the columns in which it
    // differs from both the full and the empty bar are the edge's.
    int before = 1;
    int after = 1;
    for (int offset = 0; offset < m_period; ++offset) {
        const int chunkWidth = width / 2 + offset;
        const int edge = edgeColumn(chunkWidth);
        const int left = offset == 0 ? 0 : std::max(0, edge - MeasuredReach);
        const int right = offset == 0 ? m_columns : std::min(m_columns, edge + MeasuredReach);
        QImage columns = drawnAtWidth(draw, chunkWidth, left, right);
        const QImage full = m_full.copy(left, 0, right - left, m_rows);
        const QImage empty = m_empty.copy(left, 0, right - left, m_rows);
        const int differsFromFull = left + differingColumns(columns, full, 0, right - left).first;
        const int differsFromEmpty
            = left + differingColumns(columns, empty, 0, right - left).second;
        if (differsFromFull <= left || differsFromEmpty >= right)
            return false;
        before = std::max(before, edge - differsFromFull);
        after = std::max(after, differsFromEmpty - edge);
        middleEdges.emplace(chunkWidth, std::move(columns));
    }
    m_before = before;
    m_after = after;
    if (edgeLeavesMiddle(width / 2) || edgeLeavesMiddle(width / 2 + m_period - 1))
        return false;
    // The edge moves with every chunk width. A style that draws the chunk in blocks, counted from
    // the value and the range rather than from the chunk's width, draws most of the next few
    // widths alike.
    const QImage &first = middleEdges.at(width / 2);
    int alike = 0;
    for (int wider = width / 2 + 1; wider <= width / 2 + 3; ++wider) {
        const int edge = edgeColumn(wider);
        const int left = std::max(0, edge - MeasuredReach);
        const int right = std::min(m_columns, edge + MeasuredReach);
        const auto kept = middleEdges.find(wider);
        const QImage columns
            = kept != middleEdges.end() ? kept->second : drawnAtWidth(draw, wider, left, right);
        alike += sameColumns(columns, 0, first, left, right - left) ? 1 : 0;
    }
    return alike < 2;
}

std::pair<int, int> BarPictures::valueAtWidth(int chunkWidth) const
{
    // A value a quarter past the chunk width, which every way of rounding takes to it, and which
    // shows neither an empty nor a complete bar (a style may draw those apart).
    const int width = m_geometry.contents.width();
    return {chunkWidth < width ? 4 * chunkWidth + 1 : 4 * width - 1, 4 * width};
}

QImage BarPictures::drawnAtWidth(const Drawer &draw, int chunkWidth, int left, int right) const
{
    const auto [value, maximum] = valueAtWidth(chunkWidth);
    return drawn(draw, value, maximum, left, right);
}

bool BarPictures::learnRounding(const Drawer &draw)
{
    // An edge halfway between two chunk widths: rounded down it is the narrower one's, to nearest
    // the wider one's.
    const int width = m_geometry.contents.width();
    const int narrower = width / 2;
    const int halfway = drawnWidthOf(draw, 2 * narrower + 1, 2 * width, narrower);
    if (halfway < 0)
        return false;
    m_rounding = halfway == narrower ? Rounding::Down : Rounding::Nearest;
    if (m_rounding == Rounding::Nearest)
        return true;
    // Rounded down, in whole numbers or in floating point: the two differ at a value whose chunk
    // floating point takes a pixel short, when there is one clear of the ends.
    const auto [value, maximum] = shortInFloatingPoint();
    if (value < 0)
        return true;
    const int whole = chunk(value, maximum);
    if (drawnWidthOf(draw, value, maximum, whole - 1) == whole - 1)
        m_rounding = Rounding::FractionDown;
    return true;
}

int BarPictures::drawnWidthOf(const Drawer &draw, int value, int maximum, int narrower) const
{
    const int left = middleEdgeColumns(narrower).first;
    const int right = middleEdgeColumns(narrower + 1).second;
    const QImage columns = drawn(draw, value, maximum, left, right);
    for (const int chunkWidth : {narrower, narrower + 1}) {
        if (columns == drawnAtWidth(draw, chunkWidth, left, right))
            return chunkWidth;
    }
    return -1;
}

std::pair<int, int> BarPictures::shortInFloatingPoint() const
{
    // Ranges up to an hour, each value of which whose chunk is a whole number of pixels.
    const int width = m_geometry.contents.width();
    constexpr int LongestRangeSearched = 3600;
    for (int maximum = 2; maximum <= LongestRangeSearched; ++maximum) {
        const int step = maximum / std::gcd(maximum, width);
        for (int value = step; value < maximum; value += step) {
            const int chunkWidth = int(qint64(value) * width / maximum);
            if (chunkWidth <= m_leftEndWidths || chunkWidth > m_rightEndFrom)
                continue;
            if (int(double(value) / double(maximum) * width) != chunkWidth)
                return {value, maximum};
        }
    }
    return {-1, 0};
}

void BarPictures::cut(const std::map<int, QImage> &middleEdges)
{
    // Until the ends are learnt, the chunk widths whose edge leaves the middle columns are the
    // ends', and so are those further in that learning the ends may find to be: their pictures
    // are drawn as they first show.
    const int width = m_geometry.contents.width();
    const int endsMayClaim = agreeingNeeded() + ExtraEndWidths;
    m_leftEndWidths = 0;
    while (m_leftEndWidths <= width && edgeLeavesMiddle(m_leftEndWidths))
        ++m_leftEndWidths;
    m_leftEndWidths += endsMayClaim;
    m_rightEndFrom = width;
    while (m_rightEndFrom >= 0 && edgeLeavesMiddle(m_rightEndFrom))
        --m_rightEndFrom;
    m_rightEndFrom -= endsMayClaim;
    // Each place's picture, cut from the columns drawn around its middle edge.
    const int firstWidth = m_geometry.contents.width() / 2;
    for (const auto &[chunkWidth, drawn] : middleEdges) {
        const int edge = edgeColumn(chunkWidth);
        const int drawnLeft = chunkWidth == firstWidth ? 0 : std::max(0, edge - MeasuredReach);
        const auto [left, right] = middleEdgeColumns(chunkWidth);
        m_placePictures[placeOf(chunkWidth)]
            = drawn.copy(left - drawnLeft, 0, right - left, m_rows);
    }
}

BarPictures::Mode BarPictures::check(const Drawer &draw)
{
    const int firstClear = m_leftEndWidths;
    const int lastClear = m_rightEndFrom;
    if (firstClear > lastClear)
        return checkEndsOnly(draw);
    // Edges at the first and the last chunk width clear of the ends and spread over the bar, each
    // place among them, for a range with a fraction at nearly every value, so that the style's
    // rounding shows.
    std::vector<int> checked {firstClear, lastClear};
    // Two widths in a row at each part: an edge that does not move by one column with them (a
    // chunk drawn in blocks) is no place picture moved along.
    for (int part = 1; part < CheckedParts; ++part) {
        const int chunkWidth = firstClear + (lastClear - firstClear) * part / CheckedParts;
        checked.push_back(chunkWidth);
        if (chunkWidth < lastClear)
            checked.push_back(chunkWidth + 1);
    }
    for (int chunkWidth = firstClear + 1;
         chunkWidth < firstClear + m_period && chunkWidth <= lastClear; ++chunkWidth)
        checked.push_back(chunkWidth);
    return checkEdges(draw, 2 * m_geometry.contents.width() + 1, checked);
}

BarPictures::Mode BarPictures::checkEndsOnly(const Drawer &draw) const
{
    // Each chunk width's picture is drawn when it first shows, from one value of one range: so each
    // must be drawn alike at another range, and unlike the next width (as a chunk drawn in blocks,
    // whose full bar repeats no column, is not).
    const int width = m_geometry.contents.width();
    const int otherRange = 2 * width + 1;
    for (int part = 1; part < CheckedParts; ++part) {
        const int chunkWidth = width * part / CheckedParts;
        const int value = firstValueOf(chunkWidth, otherRange);
        if (chunk(value, otherRange) != chunkWidth)
            continue;
        const QImage pictured = drawnAtWidth(draw, chunkWidth, 0, m_columns);
        if (drawn(draw, value, otherRange, 0, m_columns) != pictured
            || drawnAtWidth(draw, chunkWidth + 1, 0, m_columns) == pictured)
            return Mode::DrawnWhole;
    }
    return Mode::Copied;
}

void BarPictures::checkRange(int maximum, const Drawer &draw)
{
    if (m_mode == Mode::DrawnWhole || !m_checkedRanges.insert(maximum).second)
        return;
    const int width = m_geometry.contents.width();
    std::vector<int> checked;
    for (int part = 1; part < CheckedParts; ++part) {
        const int chunkWidth = chunk(int(qint64(maximum) * part / CheckedParts), maximum);
        if (chunkWidth >= 0 && chunkWidth <= width && !nearLeftEnd(chunkWidth)
            && !nearRightEnd(chunkWidth))
            checked.push_back(chunkWidth);
    }
    const Mode found = checkEdges(draw, maximum, checked);
    if (found == Mode::DrawnWhole || (found == Mode::EdgesDrawn && m_mode == Mode::Copied))
        m_mode = found;
}

BarPictures::Mode BarPictures::checkEdges(const Drawer &draw, int maximum,
                                          const std::vector<int> &chunkWidths)
{
    bool moved = true;
    for (const int chunkWidth : chunkWidths) {
        const int value = firstValueOf(chunkWidth, maximum);
        if (value <= 0 || value >= maximum || chunk(value, maximum) != chunkWidth)
            continue;
        const auto [left, right] = middleEdgeColumns(chunkWidth);
        const int reach = m_before + m_after;
        const int drawnLeft = std::max(0, left - reach);
        const int drawnRight = std::min(m_columns, right + reach);
        bool besideHolds = true;
        const QImage columns
            = drawnBeside(draw, value, maximum, drawnLeft, drawnRight, left, right, besideHolds);
        if (!besideHolds)
            return Mode::DrawnWhole;
        moved = moved
            && sameColumns(columns, left - drawnLeft, m_placePictures.at(placeOf(chunkWidth)), 0,
                           right - left);
    }
    return moved ? Mode::Copied : Mode::EdgesDrawn;
}

}  // namespace ulmetra::ui
