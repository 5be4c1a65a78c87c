// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// windowwatch: the program's window, started as app/main.cpp starts it, with a watcher that
// prints what the window shows, for a test that drives it from outside with real X input and
// freezes it with signals. It prints, once the window is shown:
//   window <X window id>
//   point <control> <x> <y>          the centre of Button2, Start and Edit3, in window pixels
// and then every 50 ms:
//   state <CLOCK_BOOTTIME ns> <Edit1>|<Edit2>|<Edit3> <on|off>
// where on means that Timer1 is running.

#include "applicationsetup.h"
#include "tform1.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <ctime>

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    ulmetra::app::prepareApplication();
    ulmetra::ui::TForm1 window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window, 20000)) {
        std::fputs("windowwatch: the window was never shown\n", stderr);
        return 2;
    }

    std::printf("window %llu\n", static_cast<unsigned long long>(window.winId()));
    for (const char *name : {"Button2", "Start", "Edit3"}) {
        const auto *control = window.findChild<QWidget *>(QLatin1String(name));
        const QPoint centre = control->mapTo(&window, control->rect().center());
        std::printf("point %s %d %d\n", name, centre.x(), centre.y());
    }
    std::fflush(stdout);

    const auto text = [&window](const char *name) {
        return window.findChild<QLineEdit *>(QLatin1String(name))->text().toUtf8();
    };
    const auto *timer1 = window.findChild<QTimer *>(QStringLiteral("Timer1"));
    QTimer watch;
    watch.setTimerType(Qt::PreciseTimer);
    QObject::connect(&watch, &QTimer::timeout, &window, [&] {
        timespec now {};
        clock_gettime(CLOCK_BOOTTIME, &now);
        std::printf("state %lld %s|%s|%s %s\n",
                    static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec,
                    text("Edit1").constData(), text("Edit2").constData(), text("Edit3").constData(),
                    timer1->isActive() ? "on" : "off");
        std::fflush(stdout);
    });
    watch.start(50);
    return application.exec();
}
