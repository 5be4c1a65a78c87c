// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>

namespace ulmetra::ui {

// The font families the window names, as on Windows. The application set-up maps them to fonts
// that exist here.
inline const QString GothicFamily = QStringLiteral("ＭＳ ゴシック");
inline const QString SystemFamily = QStringLiteral("System");

}  // namespace ulmetra::ui
