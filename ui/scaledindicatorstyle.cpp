// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "scaledindicatorstyle.h"

#include <algorithm>
#include <cmath>

namespace ulmetra::ui {

ScaledIndicatorStyle::ScaledIndicatorStyle(QObject *owner)
{
    setParent(owner);
}

int ScaledIndicatorStyle::pixelMetric(PixelMetric metric, const QStyleOption *option,
                                      const QWidget *widget) const
{
    const int own = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
        // An indicator of 0 pixels would vanish; the smallest factor keeps several.
        return std::max(1, int(std::lround(own * m_factor)));
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
        return int(std::lround(own * m_factor));
    default:
        return own;
    }
}

}  // namespace ulmetra::ui
