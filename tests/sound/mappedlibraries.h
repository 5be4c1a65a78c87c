// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QFile>
#include <QStringList>

namespace ulmetra::test {

// Which libraries of the sound stack this process has mapped. The program must map none of them
// before the first time-up that plays a sound.
inline QStringList mappedSoundLibraries()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        qFatal("cannot read /proc/self/maps");
    const QByteArray text = maps.readAll();
    QStringList found;
    for (const char *name : {"ulmetra-sound", "libQt6Multimedia", "libsndfile", "libpulse"}) {
        if (text.contains(name))
            found << QLatin1String(name);
    }
    return found;
}

}  // namespace ulmetra::test
