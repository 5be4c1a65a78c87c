// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "applicationsetup.h"

#include "applicationicon.h"
#include "fontfamilies.h"

#include <QFont>
#include <QGuiApplication>

namespace ulmetra::app {

void prepareApplication()
{
    QCoreApplication::setApplicationName(QLatin1String(ApplicationName));
    QGuiApplication::setDesktopFileName(QLatin1String(DesktopFileId));
    QGuiApplication::setWindowIcon(applicationIcon());
    // The window names Windows' font families; map them to Debian's IPA fonts, which carry the
    // Japanese glyphs. Without this, fontconfig picks a Latin font for the digits.
    const QStringList gothic = {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")};
    QFont::insertSubstitutions(ui::GothicFamily, gothic);
    QFont::insertSubstitutions(QStringLiteral("MS Gothic"), gothic);
    QFont::insertSubstitutions(ui::SystemFamily,
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPAPゴシック")});
}

}  // namespace ulmetra::app
