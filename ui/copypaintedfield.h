// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "devicepicture.h"

#include <QFont>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>

class QPainter;
class QStyle;

#include <map>
#include <utility>

namespace ulmetra::ui {

// A line edit that, while nobody edits it, repaints its text by copying pixels: looking exactly as
// QLineEdit draws it, at a small part of the cost.
//
// Qt caches glyphs only up to 64 pixels; a time field's 96-pixel digits are filled from their
// outlines at every paint, which made a tick's repaint of the seconds field most of what counting
// costs. Here a hidden QLineEdit of the same look draws the field once without text and, once for
// each character at each place, that character alone; a paint copies the empty field and then the
// few pixels each character inks. That holds while the text fits the field, so that QLineEdit
// places it at the left edge whatever came before, and is made of characters that do not change
// each other's shapes. Otherwise, and whenever the field has the focus or a selection, QLineEdit
// paints it. So does the first paint of each text before the field's text ever changed, which
// keeps the window's first frame as cheap as a plain line edit's.
//
// Whenever the look changes (style, palette, font, frame, scale), the pictures are drawn anew and
// checked first: a few times the field shows are made from them and held against what QLineEdit
// draws. Where they differ, QLineEdit paints the field in that look.
class CopyPaintedField : public QLineEdit
{
public:
    explicit CopyPaintedField(QWidget *parent);
    Q_DISABLE_COPY_MOVE(CopyPaintedField)

    // Sets the text; while the field is painted from its pictures, only the pixels of the
    // characters that changed are painted anew, at the window's next paint (QLineEdit::setText
    // repaints the whole field).
    void showText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The pixels one character inks, at its place, in device pixels from the field's first device
    // column and row.
    struct Ink
    {
        QImage image;  // null for a character that inks nothing, such as a space
        QPoint topLeft;
    };
    // What the pictures depend on besides the text.
    struct Look
    {
        QPointer<QStyle> style;
        QString styleName;
        bool frame = true;
        bool hovered = false;
        QFont font;
        QPalette palette;
        QPalette::ColorGroup group = QPalette::Active;
        QSize size;
        DevicePlace place;
        bool active = false;
        bool enabled = false;
        Qt::Alignment alignment;
        QMargins margins;
        QColor background;
        bool operator==(const Look &other) const;
    };

    // Paints the field from its pictures; false when they cannot show it.
    bool paintFromPictures(QPainter &painter, const QRegion &region);
    bool copyable() const;
    // The part of the field that changes from one text to the other; all of it unless both are
    // painted from the pictures of the current look.
    QRect changedArea(const QString &before, const QString &after);
    Look currentLook(const DevicePlace &place) const;
    // The field as QLineEdit draws it with this text, without focus, on the background it lies on,
    // in device pixels of the look's place.
    QImage drawnWith(const QString &text);
    const Ink &inkOf(QChar character, int place);
    // Whether texts the field shows, made from the pictures, are what QLineEdit draws.
    bool picturesMakeWhatIsDrawn();

    QLineEdit *m_twin = nullptr;  // draws the pictures; never shown
    Look m_look;
    QImage m_empty;
    std::map<std::pair<char16_t, int>, Ink> m_inks;  // by character and place
    bool m_copies = false;  // the pictures make what QLineEdit draws, checked for this look
    QString m_lastPainted;
    bool m_painted = false;
    bool m_textChanged = false;  // since the first paint
};

}  // namespace ulmetra::ui
