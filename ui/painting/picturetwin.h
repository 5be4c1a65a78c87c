// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "devicepicture.h"

#include <QImage>
#include <QPalette>
#include <QWidget>

#include <memory>

namespace ulmetra::ui {

// Where Qt may hand a large fill to its thread pool (Qt 6.4 always; later versions unless
// QT_NO_GUI_THREADPOOL is set, as the program sets it), how a picture is rendered so that no pool
// thread wakes for it: in bands of rows too few for a hand-off where the drawing crosses rounded
// or framed sides, whole where it does not.
enum class Banding {
    None,        // hands nothing off: a line edit's field and text, a strip of a bar's middle
    Wide,        // bands of 32 device rows: an antialiased side makes two or three spans a row
    NarrowStrip  // bands of 64 device rows: a strip of a few columns crosses fewer sides
};

// Renders device pixels area (from the control's first device pixel) of widget, which lies at
// place, onto background, through QWidget::render: that begins its painter on a widget as the
// window's own paint does (a painter begun on an image draws some styles' lines differently when
// scaled). scratch is the image to render on, kept between pictures (see prepareScratch).
QImage renderPicture(QWidget &widget, const DevicePlace &place, const QRect &area,
                     const QColor &background, Banding banding, QImage &scratch);

// A palette whose every colour group holds the colours of palette's current group: a widget that
// is never shown paints with its active group, whatever the control's state.
QPalette paletteAsPaintedNow(const QPalette &palette);

// The hidden twin of a copy-painted control, which draws its pictures: a widget of the control's
// own class that paints with the control's style option and look. It is no child of any widget
// and never shown, so that it never gets a native window, findChildren and the accessibility tree
// never see it, and nothing of the window takes part in drawing it.
template<typename Control, typename Option> class PictureTwin
{
public:
    // Gives the twin the control's look (style, palette as painted now, font, direction, size)
    // and its style option, and returns it, to be given the value or text to draw.
    Control &lookLike(const QWidget &control, const Option &option)
    {
        if (!m_twin)
            m_twin = std::make_unique<Twin>();
        if (m_twin->style() != control.style())
            m_twin->setStyle(control.style());
        m_twin->setPalette(paletteAsPaintedNow(option.palette));
        m_twin->setFont(control.font());
        m_twin->setLayoutDirection(control.layoutDirection());
        m_twin->resize(control.size());
        m_twin->option = option;
        return *m_twin;
    }

    // The twin, and the style option it paints with, as lookLike left them.
    Control &widget() { return *m_twin; }
    Option &option() { return m_twin->option; }

    // The twin's device pixels area, drawn where the control lies on the device.
    QImage draw(const DevicePlace &place, const QRect &area, const QColor &background,
                Banding banding)
    {
        return renderPicture(*m_twin, place, area, background, banding, m_scratch);
    }

    // Lets go of the image the pictures are drawn on, once they are drawn.
    void releaseScratch() { m_scratch = QImage(); }

private:
    class Twin final : public Control
    {
    public:
        Option option;

    protected:
        void initStyleOption(Option *styleOption) const override { *styleOption = option; }
    };

    std::unique_ptr<Twin> m_twin;
    QImage m_scratch;
};

}  // namespace ulmetra::ui
