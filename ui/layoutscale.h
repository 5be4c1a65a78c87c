// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QFont>
#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

namespace ulmetra::ui {

// Below this the smallest captions (13 layout px) would be 6 px high and the kanji unreadable;
// a screen that small shows the window at this factor and cuts it off.
inline constexpr double MinimumFitFactor = 0.5;

// The one factor by which a window of layoutSize is drawn so that it and its frame fit into the
// available area: exactly 1 when it fits as laid out, otherwise the largest factor that fits,
// but not below MinimumFitFactor. All sizes are in logical pixels.
double fitFactor(const QSize &available, const QMargins &frame, const QSize &layoutSize);

// Maps places, sizes and font sizes given in layout pixels onto the screen by one uniform
// factor, and keeps the widgets it placed in step when the factor changes. Edges are rounded,
// not sizes, so neighbours that touch in the layout still touch; at factor 1 every number
// passes unchanged.
class LayoutScale
{
public:
    LayoutScale() = default;
    explicit LayoutScale(double factor)
        : m_factor(factor)
    { }

    double factor() const { return m_factor; }
    // Sets the factor and, when it changed, redraws every recorded widget's place and font at it.
    void setFactor(double factor);

    int length(int layoutPx) const;
    QRect rect(const QRect &layoutRect) const;
    QSize size(const QSize &layoutSize) const;
    // A font's pixel size: never below 1, which QFont refuses.
    int fontPixels(int layoutPx) const;

    // Records the widget's place in its parent, in layout pixels, and sets it at the factor.
    void place(QWidget *widget, const QRect &layoutRect);
    // Records the font, whose pixel size is in layout pixels, and sets it at the factor.
    void setFont(QWidget *widget, const QFont &layoutFont);

private:
    struct Placed
    {
        QPointer<QWidget> widget;
        QPointer<QWidget> parent;  // a widget moved into another parent keeps its new place
        QRect layoutRect;
    };
    struct Fonted
    {
        QPointer<QWidget> widget;
        QFont layoutFont;
    };

    QFont scaledFont(const QFont &layoutFont) const;

    double m_factor = 1.0;
    QList<Placed> m_placed;
    QList<Fonted> m_fonted;
};

}  // namespace ulmetra::ui
