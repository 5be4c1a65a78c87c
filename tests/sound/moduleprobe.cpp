// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// Plays the time-up sound once, from wherever this program was copied to, and prints where the
// sound module was loaded from ("module: PATH"), what play() said and, when it started, what
// became of the sound within 5 s ("late error: ..." or "no late error"). installed_module_test.sh
// runs it from an installed tree.

#include "timeupsound.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    ulmetra::sound::TimeUpSound sound;
    sound.setLateFailureHandler([](const QString &message) {
        std::printf("late error: %s\n", message.toUtf8().constData());
        QCoreApplication::exit(0);
    });
    try {
        sound.play();
        std::puts("played");
        QTimer::singleShot(5000, &application, [] {
            std::puts("no late error");
            QCoreApplication::exit(0);
        });
        QCoreApplication::exec();
    } catch (const std::exception &error) {
        std::printf("error: %s\n", error.what());
    }

    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return 1;
    QByteArray modulePath;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int slash = line.indexOf('/');
        if (slash >= 0 && line.endsWith("/ulmetra-sound.so"))
            modulePath = line.mid(slash);
    }
    if (!modulePath.isEmpty())
        std::printf("module: %s\n", modulePath.constData());
    return 0;
}
