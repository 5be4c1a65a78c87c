// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "fieldpictures.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ulmetra::ui {

namespace {

const QString CopiedCharacters = QStringLiteral(" 0123456789+-");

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

bool FieldPictures::standsAlone(QChar character)
{
    return CopiedCharacters.contains(character);
}

std::shared_ptr<FieldPictures> FieldPictures::learn(const Drawer &draw, const QFont &font,
                                                    FieldPictures *kept, QImage empty)
{
    std::shared_ptr<FieldPictures> pictures(new FieldPictures);
    FieldPictures &learnt = *pictures;
    learnt.m_empty = empty.isNull() ? draw(QString(), false) : std::move(empty);
    if (!advancesAlike(font))
        return pictures;
    // A look that differs only around the text (a hovered frame, say) starts from the inks of
    // the kept one, if they make what it draws.
    if (kept && kept->m_copied) {
        learnt.m_inks = std::make_shared<Inks>(*kept->m_inks);
        learnt.m_fits = kept->m_fits;
        learnt.m_copied = learnt.makeWhatIsDrawn(draw);
        if (learnt.m_copied)
            return pictures;
        learnt.m_inks = std::make_shared<Inks>();
        learnt.m_fits.clear();
    }
    learnt.m_copied = learnt.makeWhatIsDrawn(draw);
    return pictures;
}

bool FieldPictures::drawnAlike(const Drawer &draw, QImage &empty)
{
    if (empty.isNull())
        empty = draw(QString(), false);
    if (empty != m_empty)
        return false;
    if (!m_copied)
        return true;
    // Tried on a copy, so that inks drawn in the other look stay out of these pictures unless
    // it draws alike.
    FieldPictures trial = *this;
    trial.m_inks = std::make_shared<Inks>(*m_inks);
    if (!trial.makeWhatIsDrawn(draw))
        return false;
    m_inks = trial.m_inks;
    m_fits = trial.m_fits;
    return true;
}

bool FieldPictures::advancesAlike(const QFont &font)
{
    const QFontMetricsF metrics(font);
    const qreal advance = metrics.horizontalAdvance(QLatin1Char('0'));
    for (const QChar first : CopiedCharacters) {
        if (std::abs(metrics.horizontalAdvance(first) - advance) > 1e-6)
            return false;
        for (const QChar second : CopiedCharacters) {
            if (std::abs(metrics.horizontalAdvance(QString(first) + second) - 2 * advance) > 1e-6)
                return false;
        }
    }
    return true;
}

bool FieldPictures::fits(int length, const Drawer &draw)
{
    const auto found = m_fits.find(length);
    if (found != m_fits.end())
        return found->second;
    // Digits ink where spaces do not: a text that does not fit moves when the caret moves to its
    // end.
    const QString probe(length, QLatin1Char('8'));
    const bool fitting = draw(probe, false) == draw(probe, true);
    m_fits.emplace(length, fitting);
    return fitting;
}

const FieldPictures::Ink &FieldPictures::inkOf(QChar character, int place, const Drawer &draw)
{
    const auto found = m_inks->find({character.unicode(), place});
    if (found != m_inks->end())
        return found->second;
    // The character alone at its place: spaces, which ink nothing, take the places before it.
    const QImage drawn = draw(QString(place, QLatin1Char(' ')) + character, true);
    const QRect area = differingArea(drawn, m_empty);
    Ink ink;
    if (!area.isEmpty()) {
        ink.image = drawn.copy(area);
        ink.topLeft = area.topLeft();
    }
    return m_inks->emplace(std::make_pair(character.unicode(), place), ink).first->second;
}

QImage FieldPictures::composed(const QString &text, const Drawer &draw)
{
    QImage field = m_empty;
    QPainter painter(&field);
    for (int place = 0; place < text.size(); ++place) {
        const Ink &ink = inkOf(text.at(place), place, draw);
        if (!ink.image.isNull())
            painter.drawImage(ink.topLeft, ink.image);
    }
    return field;
}

bool FieldPictures::makeWhatIsDrawn(const Drawer &draw)
{
    // Two digits at both places of a seconds field, one of which reaches below the other.
    const QString sample = QStringLiteral("59");
    return fits(int(sample.size()), draw) && composed(sample, draw) == draw(sample, true);
}

}  // namespace ulmetra::ui
