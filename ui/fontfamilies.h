// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QString>

namespace ulmetra::ui {

// The window's font families, named as fontconfig lists them: the IPA fonts (a dependency of the
// package) stand in for Windows' fixed-width "ＭＳ ゴシック" and proportional "System" font. A
// name fontconfig knows is found at once and covers every caption; a name it does not know would
// be looked up as an alias and then fall back, a search through every font installed.
inline const QString GothicFamily = QStringLiteral("IPAGothic");
inline const QString SystemFamily = QStringLiteral("IPAPGothic");
// The window font's character height, in pixels.
inline constexpr int WindowFontPx = 13;

}  // namespace ulmetra::ui
