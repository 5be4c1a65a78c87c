// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "applicationicon.h"

#include "applicationsetup.h"

#include <QDirIterator>
#include <QPixmap>
#include <QStandardPaths>

namespace ulmetra::app {

QIcon applicationIcon()
{
    // The sizes the program carries, as ":/icons/<size>x<size>/<id>.png"; an installation puts the
    // same sizes into the icon theme hicolor.
    const QString fileName = QLatin1String(DesktopFileId) + QStringLiteral(".png");
    QStringList installedFiles;
    QStringList builtFiles;
    QDirIterator sizes(QStringLiteral(":/icons"), QDir::Dirs);
    while (sizes.hasNext()) {
        sizes.next();
        builtFiles << sizes.filePath() + QLatin1Char('/') + fileName;
        // Looked up by name where an installation puts them: QIcon::fromTheme would first read
        // the theme's index (hicolor's lists 650 folders), a third of what a start costs.
        const QString installed = QStandardPaths::locate(
            QStandardPaths::GenericDataLocation,
            QStringLiteral("icons/hicolor/%1/apps/%2").arg(sizes.fileName(), fileName));
        if (!installed.isEmpty())
            installedFiles << installed;
    }
    // The installed files win, though the program carries the same sizes: the desktop looks up
    // the program's icon there by name for its menu entry, and a distribution or the user (a file
    // of the same name under ~/.local/share/icons, found first) may replace them, so the window
    // shows the icon the menu shows. The carried sizes serve where none are installed, as in the
    // build tree.
    // Each size is read once: QIcon::addFile reads an image to learn its size, and again when the
    // window first asks for it.
    QIcon icon;
    for (const QString &file : installedFiles.isEmpty() ? builtFiles : installedFiles)
        icon.addPixmap(QPixmap(file));
    return icon;
}

}  // namespace ulmetra::app
