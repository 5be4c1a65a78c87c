// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "copypaintedbar.h"

#include "devicepicture.h"

#include <QEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStylePainter>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace ulmetra::ui {

namespace {

// How far a place within a device pixel repeats: after this many layout pixels at most (1 at whole
// scales, 4 at 125 % and 175 %, 2 at 150 %). At scales whose places repeat later, the edge's
// pictures are drawn for each place when it first shows.
constexpr int LongestPlacePeriod = 8;
// How many values of the middle of the range are looked at to find one for each place of the edge.
constexpr int PlaceSearchValues = 64;
// The check draws values at this many parts of the range.
constexpr int CheckedParts = 8;

bool sameColumn(const QImage &a, int columnA, const QImage &b, int columnB)
{
    for (int row = 0; row < a.height(); ++row) {
        if (reinterpret_cast<const QRgb *>(a.constScanLine(row))[columnA]
            != reinterpret_cast<const QRgb *>(b.constScanLine(row))[columnB])
            return false;
    }
    return true;
}

// The columns [left, right) of picture in which it differs from other, as [first, last + 1); empty
// (first == last + 1 == right) when they are the same there.
std::pair<int, int> differingColumns(const QImage &picture, const QImage &other, int left,
                                     int right)
{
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

}  // namespace

// Draws the bar's pictures: a bar that paints as QProgressBar does, with the option it is given.
class CopyPaintedBar::PictureDrawer : public QProgressBar
{
public:
    using QProgressBar::QProgressBar;
    QStyleOptionProgressBar option;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        painter.drawControl(QStyle::CE_ProgressBar, option);
    }
};

// What the bar learnt of one look and range.
struct CopyPaintedBar::Learnt
{
    enum class Rounding { Down, Nearest };

    Look look;
    int maximum = 0;
    int columns = 0;  // device columns and rows of the bar's pictures
    int rows = 0;
    bool copied = false;  // the check passed: the bar is painted from the pieces below

    QImage full;
    QImage empty;
    // How the style turns a value into the chunk's width, in layout pixels of the contents.
    Rounding rounding = Rounding::Down;
    int contentsLeft = 0;
    int contentsWidth = 0;
    // Device columns of the edge's pictures before and after the chunk's edge column.
    int before = 0;
    int after = 0;
    // Chunk widths after which the edge falls on the same place in a device pixel; 0 when no
    // place repeats soon enough.
    int period = 0;
    // Device columns in which the full and the empty bar each repeat one column.
    int interiorLeft = 0;
    int interiorRight = 0;
    // The edge's pictures near the ends, by chunk width, and elsewhere by the place of the edge.
    struct EndPicture
    {
        int from = 0;  // device columns of the bar it shows
        int to = 0;
        QImage image;
    };
    std::map<int, EndPicture> nearEnds;
    std::map<int, QImage> byPlace;

    // Drawn whole: the picture shown now, and its value.
    QImage shown;
    int shownValue = -1;

    int chunk(int value) const
    {
        const qint64 scaled = qint64(value) * contentsWidth;
        if (rounding == Rounding::Down)
            return int(scaled / maximum);
        return int((2 * scaled + maximum) / (2 * qint64(maximum)));
    }
    int edgeColumn(int chunkWidth) const
    {
        return int(std::floor(look.place.origin.x()
                              + (contentsLeft + chunkWidth) * look.place.ratio))
            - int(std::floor(look.place.origin.x()));
    }
    int edgePlace(int chunkWidth) const { return period > 0 ? chunkWidth % period : chunkWidth; }
    // The smallest value whose chunk is at least chunkWidth; maximum + 1 when none is.
    int firstValueOf(int chunkWidth) const
    {
        int low = 0;
        int high = maximum + 1;
        while (low < high) {
            const int middle = low + (high - low) / 2;
            if (chunk(middle) >= chunkWidth)
                high = middle;
            else
                low = middle + 1;
        }
        return low;
    }
    std::pair<int, int> edgeColumnsOf(int value) const
    {
        if (value <= 0)
            return {0, 0};
        if (value >= maximum)
            return {columns, columns};
        const int chunkWidth = chunk(value);
        const auto end = nearEnds.find(chunkWidth);
        if (end != nearEnds.end())
            return {end->second.from, end->second.to};
        const int edge = edgeColumn(chunkWidth);
        int left = edge - before;
        int right = edge + after;
        // Columns outside the repeating middle may change with the value: near an end, the
        // columns from that end to the edge are the edge's.
        if (left < interiorLeft)
            left = 0;
        if (right > interiorRight)
            right = columns;
        return {std::clamp(left, 0, columns), std::clamp(right, 0, columns)};
    }
    bool nearAnEnd(int value) const
    {
        const int edge = edgeColumn(chunk(value));
        return edge - before < interiorLeft || edge + after > interiorRight;
    }
};

bool CopyPaintedBar::Look::operator==(const Look &other) const
{
    return style == other.style && styleName == other.styleName && palette == other.palette
        && group == other.group && font == other.font && rect == other.rect && state == other.state
        && direction == other.direction && place == other.place && background == other.background;
}

CopyPaintedBar::CopyPaintedBar(QWidget *parent)
    : QProgressBar(parent)
{
    // Every pixel comes from a picture that holds the background too.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CopyPaintedBar::~CopyPaintedBar() = default;

void CopyPaintedBar::showProgress(int maximum, int value)
{
    if (maximum == this->maximum() && value == this->value())
        return;
    m_valueShown = true;
    const int maximumBefore = this->maximum();
    const int valueBefore = this->value();
    // Changed without a paint of its own, the way Qt sends a hidden widget's pending resize:
    // setUpdatesEnabled(true) would repaint the whole bar again.
    const bool painting = !testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setRange(0, maximum);
    setValue(value);
    setAttribute(Qt::WA_UpdatesDisabled, !painting);
    update(maximumBefore == this->maximum()
               ? changedArea(this->maximum(), valueBefore, this->value())
               : rect());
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

void CopyPaintedBar::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
    case QEvent::EnabledChange:
    case QEvent::ActivationChange:
    case QEvent::LayoutDirectionChange:
        forget();
        update();
        break;
    default:
        break;
    }
    QProgressBar::changeEvent(event);
}

bool CopyPaintedBar::event(QEvent *event)
{
    // A move to a screen of another scale, or a change of the scale itself.
    if (event->type() == QEvent::ScreenChangeInternal
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        || event->type() == QEvent::DevicePixelRatioChange
#endif
    ) {
        forget();
        update();
    }
    return QProgressBar::event(event);
}

void CopyPaintedBar::forget()
{
    m_learnt.reset();
}

void CopyPaintedBar::paintEvent(QPaintEvent *event)
{
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    QPainter painter(this);
    // The device the bar is painted on decides the ratio and the place: the window's backing
    // store, or the image a grab renders into.
    const QTransform toDevice = painter.deviceTransform();
    const std::optional<Look> look = lookFor(toDevice);
    // Until the bar first shows a value, the style draws it as it is, once: the pictures are
    // drawn when the count begins, so that the window's first frame costs what a plain bar's does.
    if (!look || !copyable(option) || !m_valueShown) {
        painter.fillRect(rect(), backgroundBeneath(this));
        painter.end();
        QProgressBar::paintEvent(event);
        return;
    }

    Learnt &learnt = learntFor(*look, option);
    struct Part
    {
        const QImage *image;
        int left;  // device columns of the bar, and of the image from sourceLeft on
        int right;
        int sourceLeft;
    };
    std::vector<Part> parts;
    QImage edge;
    if (learnt.copied) {
        const auto [left, right] = learnt.edgeColumnsOf(option.progress);
        if (right > left)
            edge = edgePicture(learnt, option.progress);
        parts = {{&learnt.full, 0, left, 0},
                 {&edge, left, right, 0},
                 {&learnt.empty, right, learnt.columns, right}};
    } else {
        if (learnt.shownValue != option.progress) {
            learnt.shown = drawn(learnt.look, option, 0, learnt.columns);
            learnt.shownValue = option.progress;
        }
        parts = {{&learnt.shown, 0, learnt.columns, 0}};
    }

    countInDevicePixels(painter, look->place);
    const QRectF bar(QPointF(0, 0), QSizeF(size()));
    for (const QRect &area : event->region()) {
        // One rectangle at a time keeps the clip a rectangle, inside which images are copied row
        // by row instead of being blended span by span.
        painter.setClipRect(devicePixelsOf(toDevice, look->place, QRectF(area).intersected(bar)));
        for (const Part &part : parts) {
            const int columns = part.right - part.left;
            if (columns <= 0)
                continue;
            painter.drawImage(QRectF(part.left, 0, columns, learnt.rows), *part.image,
                              QRectF(part.sourceLeft, 0, columns, learnt.rows));
        }
    }
}

bool CopyPaintedBar::copyable(const QStyleOptionProgressBar &option)
{
    return (option.state & QStyle::State_Horizontal) && !option.invertedAppearance
        && option.direction == Qt::LeftToRight && !option.textVisible && option.minimum == 0
        && option.minimum < option.maximum;
}

std::optional<CopyPaintedBar::Look> CopyPaintedBar::lookFor(const QTransform &toDevice) const
{
    const std::optional<DevicePlace> place = devicePlaceOf(toDevice);
    if (!place)
        return std::nullopt;
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    Look look;
    look.style = style();
    look.styleName = style()->name();
    look.palette = palette();
    look.group = palette().currentColorGroup();
    look.font = font();
    look.rect = rect();
    look.state = int(option.state);
    look.direction = layoutDirection();
    look.place = *place;
    look.background = backgroundBeneath(this);
    return look;
}

CopyPaintedBar::Look CopyPaintedBar::lookOnScreen() const
{
    const DevicePlace place = devicePlaceOnScreen(this);
    return lookFor(QTransform(place.ratio, 0, 0, place.ratio, place.origin.x(), place.origin.y()))
        .value_or(Look {});
}

QStyleOptionProgressBar CopyPaintedBar::optionAt(int maximum, int value) const
{
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    option.minimum = 0;
    option.maximum = maximum;
    option.progress = value;
    return option;
}

QImage CopyPaintedBar::drawn(const Look &look, const QStyleOptionProgressBar &option, int left,
                             int right) const
{
    const QRect area(left, 0, right - left, look.place.pixels(option.rect.size()).height());
    QImage scratch = deviceScratch(look.place, area, look.background);
    // Drawn by a hidden bar of the same look through QWidget::render, which begins its painter on
    // a widget as the window's paint does (a painter begun on the image draws some styles' lines
    // differently when scaled). It is a window of its own, so that nothing of the window being
    // painted takes part in drawing it.
    if (!m_pictureDrawer)
        m_pictureDrawer = std::make_unique<PictureDrawer>();
    lookAlike(m_pictureDrawer.get(), this);
    // Some styles read the bar itself besides the option.
    m_pictureDrawer->setTextVisible(false);
    m_pictureDrawer->setRange(option.minimum, option.maximum);
    m_pictureDrawer->setValue(option.progress);
    m_pictureDrawer->option = option;
    // The columns around those wanted are drawn too, so that clipping at a layout pixel that lies
    // across device pixels cannot cut into them. render() puts the top left of the region it
    // draws at the offset it is given.
    const qreal into = look.place.into().x();
    const int layoutLeft = int(std::floor((left - into) / look.place.ratio)) - 1;
    const int layoutRight = int(std::ceil((right - into) / look.place.ratio)) + 1;
    const QRect source
        = QRect(layoutLeft, 0, layoutRight - layoutLeft, height()).intersected(rect());
    const QPoint offset = (look.place.origin / look.place.ratio).toPoint();
    m_pictureDrawer->render(&scratch, offset + source.topLeft(), QRegion(source), {});
    return pictureOf(scratch, look.place, area);
}

CopyPaintedBar::Learnt &CopyPaintedBar::learntFor(const Look &look,
                                                  const QStyleOptionProgressBar &option)
{
    if (!m_learnt || !(m_learnt->look == look) || m_learnt->maximum != option.maximum) {
        m_learnt = std::make_unique<Learnt>();
        m_learnt->look = look;
        m_learnt->maximum = option.maximum;
        learn(*m_learnt, option);
    }
    return *m_learnt;
}

void CopyPaintedBar::learn(Learnt &learnt, const QStyleOptionProgressBar &option) const
{
    const Look &look = learnt.look;
    const int maximum = option.maximum;
    learnt.columns = look.place.pixels(option.rect.size()).width();
    learnt.rows = look.place.pixels(option.rect.size()).height();
    learnt.full = drawn(look, optionAt(maximum, maximum), 0, learnt.columns);
    learnt.empty = drawn(look, optionAt(maximum, 0), 0, learnt.columns);
    const int columns = learnt.columns;
    if (columns < 8)
        return;

    // The columns in which the full and the empty bar each repeat their middle column.
    const int middle = columns / 2;
    int left = middle;
    while (left > 0 && sameColumn(learnt.full, left - 1, learnt.full, middle)
           && sameColumn(learnt.empty, left - 1, learnt.empty, middle))
        --left;
    int right = middle + 1;
    while (right < columns && sameColumn(learnt.full, right, learnt.full, middle)
           && sameColumn(learnt.empty, right, learnt.empty, middle))
        ++right;
    learnt.interiorLeft = left;
    learnt.interiorRight = right;

    // Some styles give the chunk as the contents: the full bar's chunk is all of them.
    const QStyleOptionProgressBar fullOption = optionAt(maximum, maximum);
    const QRect contents
        = style()->subElementRect(QStyle::SE_ProgressBarContents, &fullOption, this);
    learnt.contentsLeft = contents.x();
    learnt.contentsWidth = contents.width();
    if (learnt.contentsWidth < 4)
        return;
    learnt.period = 0;
    for (int period = 1; period <= LongestPlacePeriod; ++period) {
        const qreal devicePixels = period * look.place.ratio;
        if (std::abs(devicePixels - std::round(devicePixels)) < 1e-9) {
            learnt.period = period;
            break;
        }
    }

    for (const Learnt::Rounding rounding : {Learnt::Rounding::Down, Learnt::Rounding::Nearest}) {
        learnt.rounding = rounding;
        learnt.nearEnds.clear();
        learnt.byPlace.clear();
        // One value of the middle of the range for each place the edge takes there, drawn whole:
        // the columns in which it differs from both the full and the empty bar are the edge's.
        std::map<int, std::pair<int, QImage>> samples;
        const int middleValue = maximum / 2;
        for (int value = middleValue; value < maximum && value < middleValue + PlaceSearchValues;
             ++value) {
            const int place = learnt.edgePlace(learnt.chunk(value));
            if (learnt.period == 0 && !samples.empty())
                break;
            if (samples.count(place) == 0)
                samples[place] = {value, drawn(look, optionAt(maximum, value), 0, columns)};
        }
        int before = 1;
        int after = 1;
        for (const auto &[place, sample] : samples) {
            const int edge = learnt.edgeColumn(learnt.chunk(sample.first));
            const int differsFromFull
                = differingColumns(sample.second, learnt.full, 0, columns).first;
            const int differsFromEmpty
                = differingColumns(sample.second, learnt.empty, 0, columns).second;
            before = std::max(before, edge - differsFromFull);
            after = std::max(after, differsFromEmpty - edge);
        }
        learnt.before = before;
        learnt.after = after;
        bool holds = !samples.empty();
        for (const auto &[place, sample] : samples) {
            const auto [from, to] = learnt.edgeColumnsOf(sample.first);
            if (learnt.nearAnEnd(sample.first)) {
                holds = false;
                break;
            }
            learnt.byPlace[place] = sample.second.copy(from, 0, to - from, learnt.rows);
        }
        // The edge's pictures near the ends, by chunk width, each drawn for the first and the last
        // value of that width: both must be the same.
        const auto learnEnd = [&](int chunkWidth) {
            const int first = std::max(1, learnt.firstValueOf(chunkWidth));
            const int last = std::min(maximum - 1, learnt.firstValueOf(chunkWidth + 1) - 1);
            if (first > last)
                return true;
            // The columns from the end to the last that differs from the other end's bar, drawn
            // whole for the first and the last value of this width.
            const QImage firstDrawn = drawn(look, optionAt(maximum, first), 0, columns);
            if (last != first && drawn(look, optionAt(maximum, last), 0, columns) != firstDrawn)
                return false;
            const int edge = learnt.edgeColumn(chunkWidth);
            Learnt::EndPicture picture;
            picture.from = std::min(edge - before,
                                    differingColumns(firstDrawn, learnt.full, 0, columns).first);
            picture.to = std::max(edge + after,
                                  differingColumns(firstDrawn, learnt.empty, 0, columns).second);
            if (picture.from < learnt.interiorLeft)
                picture.from = 0;
            if (picture.to > learnt.interiorRight)
                picture.to = columns;
            picture.from = std::clamp(picture.from, 0, columns);
            picture.to = std::clamp(picture.to, picture.from, columns);
            picture.image
                = firstDrawn.copy(picture.from, 0, picture.to - picture.from, learnt.rows);
            learnt.nearEnds[chunkWidth] = std::move(picture);
            return true;
        };
        // From each end inwards, chunk widths whose bar is not what the middle's picture makes
        // get pictures of their own, until several in a row are (a short chunk may be drawn
        // differently, such as with smaller rounded corners).
        const int agreeingNeeded = std::max(4, int(std::ceil((before + after) / look.place.ratio)));
        const auto learnEnds = [&](int firstWidth, int step) {
            int agreeing = 0;
            for (int chunkWidth = firstWidth; holds && chunkWidth >= 0
                 && chunkWidth <= learnt.contentsWidth && agreeing < agreeingNeeded;
                 chunkWidth += step) {
                const int value = std::max(1, learnt.firstValueOf(chunkWidth));
                if (value >= maximum || learnt.chunk(value) != chunkWidth)
                    continue;
                if (!learnt.nearAnEnd(value)
                    && composedOf(learnt, value)
                        == drawn(look, optionAt(maximum, value), 0, columns)) {
                    ++agreeing;
                    continue;
                }
                agreeing = 0;
                holds = learnEnd(chunkWidth);
            }
        };
        if (holds) {
            learnEnds(0, 1);
            learnEnds(learnt.contentsWidth, -1);
        }
        // The check: the first and the last value, and values spread over the range drawn whole,
        // with those just before and at a change of the chunk's width, must be what the pieces
        // make.
        std::vector<int> checks {1, maximum - 1};
        for (int part = 1; part < CheckedParts; ++part) {
            const int value = int(qint64(maximum) * part / CheckedParts);
            const int next = learnt.firstValueOf(learnt.chunk(value) + 1);
            checks.insert(checks.end(), {value, next - 1, next});
        }
        for (const int value : checks) {
            if (!holds)
                break;
            if (value <= 0 || value >= maximum)
                continue;
            holds = composedOf(learnt, value) == drawn(look, optionAt(maximum, value), 0, columns);
        }
        if (holds) {
            learnt.copied = true;
            return;
        }
    }
    learnt.nearEnds.clear();
    learnt.byPlace.clear();
}

QImage CopyPaintedBar::edgePicture(Learnt &learnt, int value) const
{
    const auto [from, to] = learnt.edgeColumnsOf(value);
    const int chunkWidth = learnt.chunk(value);
    const auto end = learnt.nearEnds.find(chunkWidth);
    if (end != learnt.nearEnds.end())
        return end->second.image;
    if (!learnt.nearAnEnd(value)) {
        const auto found = learnt.byPlace.find(learnt.edgePlace(chunkWidth));
        // The picture of the same place, moved along with the edge.
        if (found != learnt.byPlace.end() && learnt.period > 0)
            return found->second;
    }
    // A place no value of the middle of the range showed: drawn now, and kept.
    QImage picture = drawn(learnt.look, optionAt(learnt.maximum, value), from, to);
    if (!learnt.nearAnEnd(value) && learnt.period > 0)
        learnt.byPlace[learnt.edgePlace(chunkWidth)] = picture;
    return picture;
}

QImage CopyPaintedBar::composedOf(Learnt &learnt, int value) const
{
    QImage composed(learnt.columns, learnt.rows, QImage::Format_RGB32);
    const auto [from, to] = learnt.edgeColumnsOf(value);
    const QImage edge = edgePicture(learnt, value);
    for (int row = 0; row < learnt.rows; ++row) {
        auto *line = composed.scanLine(row);
        std::memcpy(line, learnt.full.constScanLine(row), size_t(from) * 4);
        std::memcpy(line + from * 4, edge.constScanLine(row), size_t(to - from) * 4);
        std::memcpy(line + to * 4, learnt.empty.constScanLine(row) + to * 4,
                    size_t(learnt.columns - to) * 4);
    }
    return composed;
}

QRect CopyPaintedBar::changedArea(int maximum, int before, int after) const
{
    if (!m_learnt || m_learnt->maximum != maximum || !(m_learnt->look == lookOnScreen()))
        return rect();
    Learnt &learnt = *m_learnt;
    int from = 0;
    int to = 0;
    if (learnt.copied) {
        const auto [leftBefore, rightBefore] = learnt.edgeColumnsOf(before);
        const auto [leftAfter, rightAfter] = learnt.edgeColumnsOf(after);
        from = std::min(leftBefore, leftAfter);
        to = std::max(rightBefore, rightAfter);
    } else {
        // Drawn whole now, so that only the columns that changed are shown anew.
        QImage now = drawn(learnt.look, optionAt(maximum, after), 0, learnt.columns);
        if (learnt.shownValue >= 0)
            std::tie(from, to) = differingColumns(now, learnt.shown, 0, learnt.columns);
        else
            to = learnt.columns;
        learnt.shown = std::move(now);
        learnt.shownValue = after;
    }
    if (to <= from)
        return {};
    // Device columns of the bar's pictures, in layout pixels of the bar, rounded outwards.
    const qreal ratio = learnt.look.place.ratio;
    const qreal into = learnt.look.place.into().x();
    const int left = std::max(0, int(std::floor((from - into) / ratio)));
    const int right = std::min(width(), int(std::ceil((to - into) / ratio)));
    return QRect(left, 0, right - left, height());
}

}  // namespace ulmetra::ui
