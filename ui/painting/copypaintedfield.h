// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "devicepicture.h"
#include "fieldpictures.h"
#include "lookcache.h"
#include "picturetwin.h"

#include <QFont>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QStyleOptionFrame>

#include <optional>

class QPainter;
class QStyle;

namespace ulmetra::ui {

// A line edit that, while nobody edits it, repaints its text by copying pixels of pictures
// QLineEdit drew once (fieldpictures.h): looking exactly as QLineEdit draws it, at a small part of
// the cost. Qt caches glyphs only up to 64 pixels; a time field's 96-pixel digits are filled from
// their outlines at every paint, which made a tick's repaint of the seconds field most of what
// counting cost.
//
// QLineEdit paints the field whenever it has the focus or a selection, whenever its text is not
// made of the characters the pictures hold or does not fit, and for the first paint of each text
// until the text first changes, which keeps the window's first frame as cheap as a plain line
// edit's.
//
// The pictures are kept in a LookCache keyed by what QLineEdit's drawing depends on besides the
// text: style, frame, font, colours as painted now, size, the state bits the style may draw (hover
// only where the style asks Qt to repaint on hover), alignment, margins, and where the field lies
// on the device with the background beneath. A miss first asks whether QLineEdit draws the new look
// as a kept one (the empty field, and a few texts): if so the entry is shared. A change of style,
// palette, font or scale invalidates the cache.
class CopyPaintedField : public QLineEdit
{
    Q_OBJECT

public:
    enum class Painting {
        Plain,   // as QLineEdit paints it
        Copied,  // from the look's pictures
    };

    explicit CopyPaintedField(QWidget *parent);
    Q_DISABLE_COPY_MOVE(CopyPaintedField)

    // Sets the text; while the field is painted from its pictures, only the pixels of the
    // characters that changed are painted anew, at the window's next paint (QLineEdit::setText
    // repaints the whole field).
    void showText(const QString &text);

    // How the last paint was done, and what the cache did: what the tests hold the field to.
    Painting lastPainting() const { return m_lastPainting; }
    const LookCacheCounts &cacheCounts() const { return m_cache.counts(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    // The cache's key: what QLineEdit's drawing depends on besides the text.
    struct Look
    {
        QPointer<QStyle> style;
        QString styleName;
        bool frame = true;
        QFont font;
        QPalette colours;  // the colour group the field is painted with now, in every group
        QSize size;
        int state = 0;
        Qt::Alignment alignment;
        QMargins margins;
        DevicePlace place;
        QColor background;
        bool operator==(const Look &other) const;
    };
    using Twin = PictureTwin<QLineEdit, QStyleOptionFrame>;

    // Paints the field from its pictures; false when they cannot show it.
    bool paintFromPictures(QPainter &painter, const QRegion &region);
    // The field's state allows copying: nobody edits it, and its text is one the pictures hold.
    bool copyable() const;
    Look lookOf(const DevicePlace &place) const;
    FieldPictures::Drawer drawerFor(const Look &look);
    FieldPictures &picturesFor(const Look &look);
    // The part of the field that changes from one text to the other; all of it unless both are
    // painted from the pictures of the look on screen.
    QRect changedArea(const QString &before, const QString &after);
    void invalidate();

    LookCache<Look, FieldPictures, 6> m_cache;
    Twin m_twin;
    std::optional<Look> m_twinLook;  // the look the twin has now
    Painting m_lastPainting = Painting::Plain;
    QString m_lastPainted;
    bool m_painted = false;
    bool m_textChanged = false;  // since the first paint
};

}  // namespace ulmetra::ui
