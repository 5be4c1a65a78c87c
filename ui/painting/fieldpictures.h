// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QFont>
#include <QImage>
#include <QPoint>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <utility>

namespace ulmetra::ui {

// What a time field copies in one look, learnt from QLineEdit: the field without text, and the
// pixels each character inks at each place, in device pixels from the field's first device pixel.
// A text's field is the empty field with each of its characters' inks copied over it.
//
// That holds only where QLineEdit's drawing of a text is made of its characters' drawings, and
// what it needs is decided here, once for each look:
// - the characters copied (digits, space, '+', '-') advance the pen by one and the same width in
//   the field's font, with no kerning between them, so that a character's place on the line is
//   its index (true of IPA Gothic, the fields' font, and of any font whose space is as wide as its
//   tabular figures; with another font, such as a proportional one, QLineEdit draws the field);
// - the text fits the field, so that QLineEdit shows it from the field's left edge whatever it
//   showed before: for each length of text, a text of that length is drawn with the caret at its
//   start and at its end, and one that fits does not move;
// - characters do not reach into each other's places (checked as each text is painted);
// - a text made from the pictures is what QLineEdit draws, pixel for pixel (the check).
// Pictures are drawn when a character first shows at a place, one drawing each.
class FieldPictures
{
public:
    // Draws the field as QLineEdit does with text, in the look learnt; caretAtEnd places the caret
    // (never drawn) at the end of the text, else at its start.
    using Drawer = std::function<QImage(const QString &text, bool caretAtEnd)>;

    // The pixels one character inks at its place.
    struct Ink
    {
        QImage image;  // null for a character that inks nothing, such as a space
        QPoint topLeft;
    };

    // Learns a look of font; kept, when not null, is a kept look of the same size and place whose
    // inks this one starts from when they make what it draws.
    // empty is the look's empty field, when drawn already.
    static std::shared_ptr<FieldPictures> learn(const Drawer &draw, const QFont &font,
                                                FieldPictures *kept, QImage empty = {});
    // Whether draw, another look of the same size and place, draws the field as these pictures
    // make it; empty is its empty field (drawn into it unless drawn already).
    bool drawnAlike(const Drawer &draw, QImage &empty);

    // The characters the pictures may copy.
    static bool standsAlone(QChar character);
    bool copied() const { return m_copied; }
    // Whether QLineEdit shows a text of this many characters from its left edge.
    bool fits(int length, const Drawer &draw);
    const QImage &empty() const { return m_empty; }
    const Ink &inkOf(QChar character, int place, const Drawer &draw);

private:
    using Inks = std::map<std::pair<char16_t, int>, Ink>;  // by character and place

    FieldPictures() = default;
    static bool advancesAlike(const QFont &font);
    // Whether the pictures make a text as draw draws it.
    bool makeWhatIsDrawn(const Drawer &draw);
    QImage composed(const QString &text, const Drawer &draw);

    QImage m_empty;
    std::shared_ptr<Inks> m_inks = std::make_shared<Inks>();
    std::map<int, bool> m_fits;  // by length of text
    bool m_copied = false;
};

}  // namespace ulmetra::ui
