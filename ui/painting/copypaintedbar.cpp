// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "copypaintedbar.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTimer>

#include <vector>

namespace ulmetra::ui {

bool CopyPaintedBar::Look::operator==(const Look &other) const
{
    return style == other.style && styleName == other.styleName && colours == other.colours
        && font == other.font && size == other.size && state == other.state
        && direction == other.direction && place == other.place && background == other.background;
}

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
    const int maximumBefore = this->maximum();
    const int valueBefore = this->value();
    // Changed without a paint of its own, the way Qt sends a hidden widget's pending resize:
    // setUpdatesEnabled(true) would repaint the whole bar again.
    const bool painting = !testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setRange(0, maximum);
    setValue(value);
    setAttribute(Qt::WA_UpdatesDisabled, !painting);
    update(changedArea(maximumBefore, valueBefore, this->maximum(), this->value()));
    m_twin.releaseScratch();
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
    case QEvent::LayoutDirectionChange:
        invalidate();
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
        invalidate();
        update();
    }
    return QProgressBar::event(event);
}

void CopyPaintedBar::invalidate()
{
    m_cache.invalidate();
    m_twinLook.reset();
    m_drawnWholeOf = nullptr;
    m_drawnWhole = QImage();
}

void CopyPaintedBar::paintEvent(QPaintEvent *event)
{
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    QPainter painter(this);
    // The device the bar is painted on decides the ratio and the place: the window's backing
    // store, or the image a grab renders into.
    const QTransform toDevice = painter.deviceTransform();
    const std::optional<DevicePlace> place = devicePlaceOf(toDevice);
    if (!place || !copyable(option) || !m_valueShown) {
        m_lastPainting = Painting::Plain;
        painter.fillRect(rect(), backgroundBeneath(this));
        painter.end();
        QProgressBar::paintEvent(event);
        return;
    }

    const Look look = lookOf(option, *place);
    BarPictures &pictures = picturesFor(look, option);
    const BarPictures::Drawer draw = drawerFor(look, option);
    struct Part
    {
        const QImage *image;
        int left;  // device columns of the bar, and of the image from sourceLeft on
        int right;
        int sourceLeft;
    };
    std::vector<Part> parts;
    const BarPictures::Mode learntMode = pictures.mode();
    pictures.checkRange(option.maximum, draw);
    if (pictures.mode() != BarPictures::Mode::DrawnWhole) {
        // The edge's picture first: an end's picture may be drawn now, which tells its columns.
        const bool atAnEnd = option.progress <= 0 || option.progress >= option.maximum;
        const QImage *edge
            = atAnEnd ? nullptr : &pictures.edgePicture(option.progress, option.maximum, draw);
        const auto [left, right] = pictures.edgeColumns(option.progress, option.maximum);
        parts = {{&pictures.full(), 0, left, 0},
                 {edge, left, right, 0},
                 {&pictures.empty(), right, pictures.columns(), right}};
        // An edge drawn at its value may reach further than the columns the change asked for.
        const QRect edgeArea = areaOfColumns(*place, left, right);
        if (!(QRegion(edgeArea) - event->region()).isEmpty())
            update(edgeArea);
    }
    // Drawing an edge may have shown that the look cannot be copied after all.
    if (pictures.mode() == BarPictures::Mode::DrawnWhole) {
        parts = {{&drawnWhole(pictures, draw, option.progress, option.maximum), 0,
                  pictures.columns(), 0}};
    }
    // Columns the pieces showed before, outside this paint, are painted anew in the way now
    // found.
    if (pictures.mode() != learntMode && !(QRegion(rect()) - event->region()).isEmpty())
        update();
    switch (pictures.mode()) {
    case BarPictures::Mode::Copied:
        m_lastPainting = Painting::Copied;
        break;
    case BarPictures::Mode::EdgesDrawn:
        m_lastPainting = Painting::EdgesDrawn;
        break;
    case BarPictures::Mode::DrawnWhole:
        m_lastPainting = Painting::DrawnWhole;
        break;
    }

    m_twin.releaseScratch();
    countInDevicePixels(painter, *place);
    const QRectF bar(QPointF(0, 0), QSizeF(size()));
    for (const QRect &area : event->region()) {
        // One rectangle at a time keeps the clip a rectangle, inside which images are copied row
        // by row instead of being blended span by span.
        painter.setClipRect(devicePixelsOf(toDevice, *place, QRectF(area).intersected(bar)));
        for (const Part &part : parts) {
            const int columns = part.right - part.left;
            if (columns <= 0 || !part.image)
                continue;
            painter.drawImage(QRectF(part.left, 0, columns, pictures.rows()), *part.image,
                              QRectF(part.sourceLeft, 0, columns, pictures.rows()));
        }
    }
}

bool CopyPaintedBar::copyable(const QStyleOptionProgressBar &option)
{
    return (option.state & QStyle::State_Horizontal) && !option.invertedAppearance
        && option.direction == Qt::LeftToRight && !option.textVisible && option.minimum == 0
        && option.minimum < option.maximum;
}

CopyPaintedBar::Look CopyPaintedBar::lookOf(const QStyleOptionProgressBar &option,
                                            const DevicePlace &place) const
{
    // Qt repaints a widget on hover only where the style asked for it (WA_Hover), and on
    // activation only when its active and inactive colours differ: a style cannot draw those
    // states differently otherwise. Nor a keyboard focus the bar cannot have.
    int state = int(option.state) & ~int(QStyle::State_Active);
    if (!testAttribute(Qt::WA_Hover))
        state &= ~int(QStyle::State_MouseOver);
    if (!(option.state & QStyle::State_HasFocus))
        state &= ~int(QStyle::State_KeyboardFocusChange);
    Look look;
    look.style = style();
    look.styleName = style()->name();
    look.colours = paletteAsPaintedNow(option.palette);
    look.font = font();
    look.size = size();
    look.state = state;
    look.direction = layoutDirection();
    look.place = place;
    look.background = backgroundBeneath(this);
    return look;
}

BarPictures::Geometry CopyPaintedBar::geometryOf(const Look &look) const
{
    QStyleOptionProgressBar full;
    initStyleOption(&full);
    full.maximum = 1;
    full.progress = 1;
    // Some styles give the chunk as the contents: the full bar's chunk is all of them.
    return {style()->subElementRect(QStyle::SE_ProgressBarContents, &full, this), look.size,
            look.place};
}

BarPictures::Drawer CopyPaintedBar::drawerFor(const Look &look,
                                              const QStyleOptionProgressBar &option)
{
    if (!m_twinLook || !(*m_twinLook == look)) {
        m_twin.lookLike(*this, option).setTextVisible(false);
        m_twinLook = look;
    }
    return [this, look, option](int value, int maximum, int left, int right, Banding banding) {
        // Some styles read the bar itself besides the option.
        QStyleOptionProgressBar &drawn = m_twin.option();
        drawn = option;
        drawn.minimum = 0;
        drawn.maximum = maximum;
        drawn.progress = value;
        QProgressBar &twin = m_twin.widget();
        twin.setRange(0, maximum);
        twin.setValue(value);
        const int rows = look.place.pixels(look.size).height();
        return m_twin.draw(look.place, QRect(left, 0, right - left, rows), look.background,
                           banding);
    };
}

BarPictures &CopyPaintedBar::picturesFor(const Look &look, const QStyleOptionProgressBar &option)
{
    if (const std::shared_ptr<BarPictures> kept = m_cache.find(look))
        return *kept;
    const BarPictures::Geometry geometry = geometryOf(look);
    const BarPictures::Drawer draw = drawerFor(look, option);
    QImage full;
    QImage empty;
    std::shared_ptr<BarPictures> pictures = m_cache.findKept([&](const Look &, BarPictures &kept) {
        return kept.geometry() == geometry && kept.drawnAlike(draw, full, empty);
    });
    const bool matched = pictures != nullptr;
    if (!matched)
        pictures = BarPictures::learn(draw, geometry, std::move(full), std::move(empty));
    m_cache.insert(look, pictures, matched);
    // The ends are learnt once this frame is shown, before the count's next second.
    if (!pictures->endsLearnt() && !m_endsPending) {
        m_endsPending = true;
        QTimer::singleShot(0, this, [this] { learnEndsOnScreen(); });
    }
    return *pictures;
}

void CopyPaintedBar::learnEndsOnScreen()
{
    m_endsPending = false;
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    if (!copyable(option))
        return;
    // The look on screen now, which may be another than the one learnt.
    const Look look = lookOf(option, devicePlaceOnScreen(this));
    const std::shared_ptr<BarPictures> kept = m_cache.peek(look);
    if (!kept || kept->endsLearnt())
        return;
    const BarPictures::Mode before = kept->mode();
    kept->learnEnds(drawerFor(look, option));
    m_twin.releaseScratch();
    if (kept->mode() != before)
        update();
}

const QImage &CopyPaintedBar::drawnWhole(BarPictures &pictures, const BarPictures::Drawer &draw,
                                         int value, int maximum)
{
    if (m_drawnWholeOf != &pictures || m_drawnWholeValue != value
        || m_drawnWholeMaximum != maximum) {
        m_drawnWhole = draw(value, maximum, 0, pictures.columns(), Banding::Wide);
        m_drawnWholeOf = &pictures;
        m_drawnWholeValue = value;
        m_drawnWholeMaximum = maximum;
    }
    return m_drawnWhole;
}

QRect CopyPaintedBar::changedArea(int maximumBefore, int before, int maximum, int after)
{
    QStyleOptionProgressBar option;
    initStyleOption(&option);
    if (!copyable(option))
        return rect();
    const Look look = lookOf(option, devicePlaceOnScreen(this));
    const std::shared_ptr<BarPictures> kept = m_cache.peek(look);
    if (!kept)
        return rect();
    BarPictures &pictures = *kept;
    pictures.checkRange(maximum, drawerFor(look, option));
    int from = 0;
    int to = pictures.columns();
    const bool wholeDrawn = pictures.mode() == BarPictures::Mode::DrawnWhole;
    if (!wholeDrawn && maximumBefore > 0) {
        const auto [leftBefore, rightBefore] = pictures.edgeColumns(before, maximumBefore);
        const auto [leftAfter, rightAfter] = pictures.edgeColumns(after, maximum);
        from = std::min(leftBefore, leftAfter);
        to = std::max(rightBefore, rightAfter);
    } else if (wholeDrawn && m_drawnWholeOf == &pictures) {
        // Drawn whole now, so that only the columns that changed are shown anew.
        const QImage shown = m_drawnWhole;
        const QImage &now = drawnWhole(pictures, drawerFor(look, option), after, maximum);
        std::tie(from, to) = differingColumns(now, shown, 0, pictures.columns());
    }
    if (to <= from)
        return {};
    return areaOfColumns(look.place, from, to);
}

QRect CopyPaintedBar::areaOfColumns(const DevicePlace &place, int from, int to) const
{
    const QRect columns = layoutPixelsOf(place, QRect(from, 0, std::max(0, to - from), 1));
    return QRect(columns.left(), 0, columns.width(), height()).intersected(rect());
}

}  // namespace ulmetra::ui
