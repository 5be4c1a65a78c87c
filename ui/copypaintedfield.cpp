// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "copypaintedfield.h"

#include "devicepicture.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

#include <algorithm>
#include <cmath>

namespace ulmetra::ui {

namespace {

// QLineEdit keeps this many pixels between its contents and the text on either side
// (QLineEditPrivate::horizontalMargin, the same in Qt 6.4 and 6.8).
constexpr int LineEditTextMarginPx = 2;
constexpr int MostCopiedCharacters = 4;

// Characters whose glyphs neither join nor reach into their neighbours: those the time fields
// show.
bool standsAlone(QChar character)
{
    const char16_t code = character.unicode();
    return code == u' ' || code == u'-' || code == u'+' || (code >= u'0' && code <= u'9');
}

// The smallest rectangle holding every pixel in which two pictures of one size differ.
QRect differingArea(const QImage &a, const QImage &b)
{
    int left = a.width();
    int right = -1;
    int top = a.height();
    int bottom = -1;
    for (int y = 0; y < a.height(); ++y) {
        const auto *rowA = reinterpret_cast<const QRgb *>(a.constScanLine(y));
        const auto *rowB = reinterpret_cast<const QRgb *>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (rowA[x] != rowB[x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = y;
            }
        }
    }
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

bool CopyPaintedField::Look::operator==(const Look &other) const
{
    return style == other.style && styleName == other.styleName && frame == other.frame
        && hovered == other.hovered && font == other.font && palette == other.palette
        && group == other.group && size == other.size && place == other.place
        && active == other.active && enabled == other.enabled && alignment == other.alignment
        && margins == other.margins && background == other.background;
}

CopyPaintedField::CopyPaintedField(QWidget *parent)
    : QLineEdit(parent)
{
    // Every pixel comes from a picture that holds the background too, or is filled first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CopyPaintedField::showText(const QString &text)
{
    const QString before = this->text();
    if (text == before)
        return;
    // Changed without a paint of its own; the area that changed is marked below.
    const bool painting = !testAttribute(Qt::WA_UpdatesDisabled);
    setAttribute(Qt::WA_UpdatesDisabled, true);
    setText(text);
    setAttribute(Qt::WA_UpdatesDisabled, !painting);
    update(changedArea(before, text));
}

QRect CopyPaintedField::changedArea(const QString &before, const QString &after)
{
    // Only where the pictures painted the last text and will paint the next, in the look they
    // were drawn for: the paint compares the look again and draws anew if it changed.
    const Look look = currentLook(devicePlaceOnScreen(this));
    if (!m_textChanged || !m_copies || before != m_lastPainted || !(look == m_look)
        || before.size() != after.size() || !copyable())
        return rect();
    QRect inked;
    for (int place = 0; place < after.size(); ++place) {
        if (before.at(place) == after.at(place))
            continue;
        for (const QChar character : {before.at(place), after.at(place)}) {
            if (!standsAlone(character))
                return rect();
            const Ink &ink = inkOf(character, place);
            if (!ink.image.isNull())
                inked |= QRect(ink.topLeft, ink.image.size());
        }
    }
    if (inked.isEmpty())
        return {};
    // Device pixels of the pictures, in layout pixels of the field, rounded outwards.
    const qreal ratio = m_look.place.ratio;
    const QPointF into = m_look.place.into();
    const QRectF area((inked.left() - into.x()) / ratio, (inked.top() - into.y()) / ratio,
                      inked.width() / ratio, inked.height() / ratio);
    return area.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(rect());
}

void CopyPaintedField::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QString shown = text();
    if (m_painted && shown != m_lastPainted)
        m_textChanged = true;
    m_painted = true;
    m_lastPainted = shown;
    if (!m_textChanged || !paintFromPictures(painter, event->region())) {
        painter.fillRect(rect(), backgroundBeneath(this));
        painter.end();
        QLineEdit::paintEvent(event);
    }
}

bool CopyPaintedField::paintFromPictures(QPainter &painter, const QRegion &region)
{
    // The device decides the ratio and the place: the window's backing store, or the image a grab
    // renders into. Pictures are drawn on the device's own rows and columns, so a field that lies
    // partly off the device, or turned, is left to QLineEdit.
    const QTransform toDevice = painter.deviceTransform();
    const std::optional<DevicePlace> place = devicePlaceOf(toDevice);
    if (!place || !copyable())
        return false;
    const Look look = currentLook(*place);
    if (!(look == m_look)) {
        m_look = look;
        m_inks.clear();
        m_empty = drawnWith(QString());
        m_copies = picturesMakeWhatIsDrawn();
    }
    if (!m_copies)
        return false;
    const QString shown = text();
    std::vector<const Ink *> inks;
    QRect inked;
    for (int place = 0; place < shown.size(); ++place) {
        const Ink &ink = inkOf(shown.at(place), place);
        if (ink.image.isNull())
            continue;
        const QRect area(ink.topLeft, ink.image.size());
        // Characters that reach into each other's places are drawn by QLineEdit.
        if (inked.intersects(area))
            return false;
        inked |= area;
        inks.push_back(&ink);
    }
    countInDevicePixels(painter, look.place);
    const QRectF field(QPointF(0, 0), QSizeF(size()));
    for (const QRect &area : region) {
        // A rectangle at a time keeps the clip a rectangle, inside which images are copied row
        // by row.
        painter.setClipRect(devicePixelsOf(toDevice, look.place, QRectF(area).intersected(field)));
        painter.drawImage(QPointF(0, 0), m_empty);
        for (const Ink *ink : inks)
            painter.drawImage(QPointF(ink->topLeft), ink->image);
    }
    return true;
}

void CopyPaintedField::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::PaletteChange:
    case QEvent::FontChange:
        // Drawn anew at the next paint.
        m_look = Look {};
        update();
        break;
    default:
        break;
    }
    QLineEdit::changeEvent(event);
}

bool CopyPaintedField::picturesMakeWhatIsDrawn()
{
    for (const QString &sample :
         {QStringLiteral("59"), QStringLiteral(" 0"), QStringLiteral("-1")}) {
        QImage composed = m_empty;
        QPainter painter(&composed);
        for (int place = 0; place < sample.size(); ++place) {
            const Ink &ink = inkOf(sample.at(place), place);
            if (!ink.image.isNull())
                painter.drawImage(QPointF(ink.topLeft), ink.image);
        }
        painter.end();
        if (composed != drawnWith(sample))
            return false;
    }
    return true;
}

bool CopyPaintedField::copyable() const
{
    const QString shown = text();
    if (hasFocus() || hasSelectedText() || echoMode() != QLineEdit::Normal || !inputMask().isEmpty()
        || shown.size() > MostCopiedCharacters || (shown.isEmpty() && !placeholderText().isEmpty())
        || layoutDirection() != Qt::LeftToRight
        || (alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft)
        return false;
    for (const QChar character : shown) {
        if (!standsAlone(character))
            return false;
    }
    // A text that fits starts at the left of the line whatever the field showed before; one that
    // does not is scrolled by an amount QLineEdit keeps from its earlier paints.
    QStyleOptionFrame panel;
    initStyleOption(&panel);
    const QRect contents = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &panel, this)
                               .marginsRemoved(textMargins());
    const int widthUsed = qRound(QFontMetricsF(font()).horizontalAdvance(shown)) + 1;
    return widthUsed <= contents.width() - 2 * LineEditTextMarginPx;
}

CopyPaintedField::Look CopyPaintedField::currentLook(const DevicePlace &place) const
{
    Look look;
    look.style = style();
    look.styleName = style()->name();
    look.frame = hasFrame();
    look.hovered = underMouse() && testAttribute(Qt::WA_Hover);
    look.font = font();
    look.palette = palette();
    look.group = palette().currentColorGroup();
    look.size = size();
    look.place = place;
    look.active = isActiveWindow();
    look.enabled = isEnabled();
    look.alignment = alignment();
    look.margins = textMargins();
    look.background = backgroundBeneath(this);
    return look;
}

QImage CopyPaintedField::drawnWith(const QString &text)
{
    if (!m_twin) {
        m_twin = new QLineEdit(this);
        m_twin->setObjectName(QStringLiteral("pictureDrawer"));
        m_twin->setFocusPolicy(Qt::NoFocus);
        m_twin->hide();
    }
    lookAlike(m_twin, this);
    m_twin->setFrame(hasFrame());
    m_twin->setAlignment(alignment());
    m_twin->setTextMargins(textMargins());
    m_twin->setText(text);
    const QRect area(QPoint(0, 0), m_look.place.pixels(size()));
    QImage scratch = deviceScratch(m_look.place, area, m_look.background);
    m_twin->render(&scratch, (m_look.place.origin / m_look.place.ratio).toPoint(), QRegion(), {});
    return pictureOf(scratch, m_look.place, area);
}

const CopyPaintedField::Ink &CopyPaintedField::inkOf(QChar character, int place)
{
    auto found = m_inks.find({character.unicode(), place});
    if (found != m_inks.end())
        return found->second;
    // The character alone at its place: spaces before it take the places of the others.
    const QImage drawn = drawnWith(QString(place, QLatin1Char(' ')) + character);
    const QRect area = differingArea(drawn, m_empty);
    Ink ink;
    if (!area.isEmpty()) {
        ink.image = drawn.copy(area);
        ink.topLeft = area.topLeft();
    }
    return m_inks.emplace(std::make_pair(character.unicode(), place), ink).first->second;
}

}  // namespace ulmetra::ui
