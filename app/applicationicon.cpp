// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "applicationicon.h"

#include "applicationsetup.h"

#include <QDirIterator>

namespace ulmetra::app {

QIcon applicationIcon()
{
    QIcon built;
    QDirIterator sizes(QStringLiteral(":/icons"), QDir::Dirs);
    while (sizes.hasNext()) {
        const QString file = sizes.next() + QLatin1Char('/') + QLatin1String(DesktopFileId)
            + QStringLiteral(".png");
        if (QFile::exists(file))
            built.addFile(file);
    }
    return QIcon::fromTheme(QLatin1String(DesktopFileId), built);
}

}  // namespace ulmetra::app
