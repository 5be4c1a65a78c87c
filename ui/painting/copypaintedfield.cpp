// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "copypaintedfield.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>

#include <vector>

namespace ulmetra::ui {

namespace {

// Longer texts are drawn by QLineEdit: the time fields show two or three characters.
constexpr int MostCopiedCharacters = 4;

}  // namespace

bool CopyPaintedField::Look::operator==(const Look &other) const
{
    return style == other.style && styleName == other.styleName && frame == other.frame
        && font == other.font && colours == other.colours && size == other.size
        && state == other.state && alignment == other.alignment && margins == other.margins
        && place == other.place && background == other.background;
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
    m_twin.releaseScratch();
}

QRect CopyPaintedField::changedArea(const QString &before, const QString &after)
{
    // Only where the pictures painted the last text and will paint the next, in the look on
    // screen: the paint looks the look up again and draws anew if it changed.
    if (!m_textChanged || m_lastPainting != Painting::Copied || before != m_lastPainted
        || before.size() != after.size() || !copyable())
        return rect();
    const Look look = lookOf(devicePlaceOnScreen(this));
    const std::shared_ptr<FieldPictures> kept = m_cache.peek(look);
    if (!kept || !kept->copied())
        return rect();
    const FieldPictures::Drawer draw = drawerFor(look);
    QRect inked;
    for (int place = 0; place < after.size(); ++place) {
        if (before.at(place) == after.at(place))
            continue;
        for (const QChar character : {before.at(place), after.at(place)}) {
            const FieldPictures::Ink &ink = kept->inkOf(character, place, draw);
            if (!ink.image.isNull())
                inked |= QRect(ink.topLeft, ink.image.size());
        }
    }
    if (inked.isEmpty())
        return {};
    return layoutPixelsOf(look.place, inked).adjusted(-1, -1, 1, 1).intersected(rect());
}

void CopyPaintedField::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    const QString shown = text();
    if (m_painted && shown != m_lastPainted)
        m_textChanged = true;
    m_painted = true;
    m_lastPainted = shown;
    if (m_textChanged && paintFromPictures(painter, event->region())) {
        m_lastPainting = Painting::Copied;
        return;
    }
    m_lastPainting = Painting::Plain;
    painter.fillRect(rect(), backgroundBeneath(this));
    painter.end();
    QLineEdit::paintEvent(event);
}

bool CopyPaintedField::paintFromPictures(QPainter &painter, const QRegion &region)
{
    // The device decides the ratio and the place: the window's backing store, or the image a grab
    // renders into. A field that lies partly off the device, or turned, is left to QLineEdit.
    const QTransform toDevice = painter.deviceTransform();
    const std::optional<DevicePlace> place = devicePlaceOf(toDevice);
    if (!place || !copyable())
        return false;
    const Look look = lookOf(*place);
    FieldPictures &pictures = picturesFor(look);
    const FieldPictures::Drawer draw = drawerFor(look);
    const QString shown = text();
    if (!pictures.copied() || !pictures.fits(int(shown.size()), draw)) {
        m_twin.releaseScratch();
        return false;
    }
    std::vector<const FieldPictures::Ink *> inks;
    QRect inked;
    for (int index = 0; index < shown.size(); ++index) {
        const FieldPictures::Ink &ink = pictures.inkOf(shown.at(index), index, draw);
        if (ink.image.isNull())
            continue;
        const QRect area(ink.topLeft, ink.image.size());
        // Characters that reach into each other's places are drawn by QLineEdit.
        if (inked.intersects(area))
            return false;
        inked |= area;
        inks.push_back(&ink);
    }
    m_twin.releaseScratch();
    countInDevicePixels(painter, look.place);
    const QRectF field(QPointF(0, 0), QSizeF(size()));
    for (const QRect &area : region) {
        // A rectangle at a time keeps the clip a rectangle, inside which images are copied row
        // by row.
        painter.setClipRect(devicePixelsOf(toDevice, look.place, QRectF(area).intersected(field)));
        painter.drawImage(QPointF(0, 0), pictures.empty());
        for (const FieldPictures::Ink *ink : inks)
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
    case QEvent::LayoutDirectionChange:
        invalidate();
        update();
        break;
    default:
        break;
    }
    QLineEdit::changeEvent(event);
}

bool CopyPaintedField::event(QEvent *event)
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
    return QLineEdit::event(event);
}

void CopyPaintedField::invalidate()
{
    m_cache.invalidate();
    m_twinLook.reset();
}

bool CopyPaintedField::copyable() const
{
    const QString shown = text();
    if (hasFocus() || hasSelectedText() || echoMode() != QLineEdit::Normal || !inputMask().isEmpty()
        || shown.size() > MostCopiedCharacters || (shown.isEmpty() && !placeholderText().isEmpty())
        || layoutDirection() != Qt::LeftToRight
        || (alignment() & Qt::AlignHorizontal_Mask) != Qt::AlignLeft)
        return false;
    return std::all_of(shown.begin(), shown.end(), FieldPictures::standsAlone);
}

CopyPaintedField::Look CopyPaintedField::lookOf(const DevicePlace &place) const
{
    QStyleOptionFrame option;
    initStyleOption(&option);
    // Qt repaints a widget on hover only where the style asked for it (WA_Hover), and on
    // activation only when its active and inactive colours differ: a style cannot draw those
    // states differently otherwise.
    int state = int(option.state) & ~int(QStyle::State_Active);
    if (!testAttribute(Qt::WA_Hover))
        state &= ~int(QStyle::State_MouseOver);
    if (!(option.state & QStyle::State_HasFocus))
        state &= ~int(QStyle::State_KeyboardFocusChange);
    Look look;
    look.style = style();
    look.styleName = style()->name();
    look.frame = hasFrame();
    look.font = font();
    look.colours = paletteAsPaintedNow(option.palette);
    look.size = size();
    look.state = state;
    look.alignment = alignment();
    look.margins = textMargins();
    look.place = place;
    look.background = backgroundBeneath(this);
    return look;
}

FieldPictures::Drawer CopyPaintedField::drawerFor(const Look &look)
{
    if (!m_twinLook || !(*m_twinLook == look)) {
        QStyleOptionFrame option;
        initStyleOption(&option);
        QLineEdit &twin = m_twin.lookLike(*this, option);
        twin.setFrame(hasFrame());
        twin.setAlignment(alignment());
        twin.setTextMargins(textMargins());
        m_twinLook = look;
    }
    return [this, look](const QString &text, bool caretAtEnd) {
        QLineEdit &twin = m_twin.widget();
        twin.setText(text);
        twin.setCursorPosition(caretAtEnd ? int(text.size()) : 0);
        const QRect area(QPoint(0, 0), look.place.pixels(look.size));
        // QLineEdit's frame and text hand no fill to Qt's pool.
        return m_twin.draw(look.place, area, look.background, Banding::None);
    };
}

FieldPictures &CopyPaintedField::picturesFor(const Look &look)
{
    if (const std::shared_ptr<FieldPictures> kept = m_cache.find(look))
        return *kept;
    const FieldPictures::Drawer draw = drawerFor(look);
    QImage empty;
    FieldPictures *sameGeometry = nullptr;
    std::shared_ptr<FieldPictures> pictures
        = m_cache.findKept([&](const Look &keptLook, FieldPictures &kept) {
              if (!(keptLook.size == look.size && keptLook.place == look.place
                    && keptLook.font == look.font))
                  return false;
              sameGeometry = &kept;
              return kept.drawnAlike(draw, empty);
          });
    const bool matched = pictures != nullptr;
    if (!matched)
        pictures = FieldPictures::learn(draw, look.font, sameGeometry, std::move(empty));
    m_cache.insert(look, pictures, matched);
    return *pictures;
}

}  // namespace ulmetra::ui
