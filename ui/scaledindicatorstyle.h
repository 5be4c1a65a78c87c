// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QProxyStyle>

namespace ulmetra::ui {

// The application's style with the check box's and the radio buttons' indicators, and their
// gaps to the captions, drawn at the window's fit factor. The style draws each indicator afresh
// at its scaled size, so it stays as crisp as at its own size. Set it on each of those buttons
// again after a new factor, which makes them lay out anew.
class ScaledIndicatorStyle : public QProxyStyle
{
    Q_OBJECT

public:
    explicit ScaledIndicatorStyle(QObject *owner);
    Q_DISABLE_COPY_MOVE(ScaledIndicatorStyle)

    void setFactor(double factor) { m_factor = factor; }

    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;

private:
    double m_factor = 1.0;
};

}  // namespace ulmetra::ui
