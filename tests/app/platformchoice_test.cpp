// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "platformchoice.h"

#include <QTest>

using ulmetra::app::platformToForce;
using ulmetra::app::SessionEnvironment;

class PlatformChoiceTest : public QObject
{
    Q_OBJECT

private slots:
    void platformToForce_session_choosesPlatform_data();
    void platformToForce_session_choosesPlatform();
};

void PlatformChoiceTest::platformToForce_session_choosesPlatform_data()
{
    QTest::addColumn<QString>("qtQpaPlatform");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("xdgSessionType");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("forced");

    const QStringList none;
    // Sessions without a choice by the user.
    QTest::newRow("X11 session -> Qt's choice") << ""
                                                << ""
                                                << "x11"
                                                << ":0" << none << "";
    QTest::newRow("Wayland with XWayland -> xcb") << ""
                                                  << "wayland-0"
                                                  << "wayland"
                                                  << ":0" << none << "xcb";
    QTest::newRow("WAYLAND_DISPLAY only, with X -> xcb") << ""
                                                         << "wayland-0"
                                                         << ""
                                                         << ":1" << none << "xcb";
    QTest::newRow("session type wayland only, with X -> xcb") << ""
                                                              << ""
                                                              << "wayland"
                                                              << ":0" << none << "xcb";
    QTest::newRow("Wayland without X server -> Qt's choice") << ""
                                                             << "wayland-0"
                                                             << "wayland"
                                                             << "" << none << "";
    QTest::newRow("session type tty with X -> Qt's choice") << ""
                                                            << ""
                                                            << "tty"
                                                            << ":0" << none << "";
    QTest::newRow("nothing set -> Qt's choice") << ""
                                                << ""
                                                << ""
                                                << "" << none << "";
    // The user's choice always wins, however the session looks.
    QTest::newRow("QT_QPA_PLATFORM wayland on Wayland with X -> kept") << "wayland"
                                                                       << "wayland-0"
                                                                       << "wayland"
                                                                       << ":0" << none << "";
    QTest::newRow("QT_QPA_PLATFORM offscreen -> kept") << "offscreen"
                                                       << "wayland-0"
                                                       << "wayland"
                                                       << ":0" << none << "";
    QTest::newRow("-platform wayland -> kept")
        << ""
        << "wayland-0"
        << "wayland"
        << ":0" << QStringList {"-platform", "wayland"} << "";
    QTest::newRow("-platform=wayland -> kept") << ""
                                               << "wayland-0"
                                               << "wayland"
                                               << ":0" << QStringList {"-platform=wayland"} << "";
    QTest::newRow("--platform wayland -> kept")
        << ""
        << "wayland-0"
        << "wayland"
        << ":0" << QStringList {"--platform", "wayland"} << "";
    QTest::newRow("-platform after other options -> kept")
        << ""
        << "wayland-0"
        << "wayland"
        << ":0" << QStringList {"-style", "fusion", "-platform", "xcb"} << "";
    // Look-alikes are not a choice of platform.
    QTest::newRow("-platformtheme is no platform -> xcb")
        << ""
        << "wayland-0"
        << "wayland"
        << ":0" << QStringList {"-platformtheme", "gtk3"} << "xcb";
    QTest::newRow("platform as a plain word -> xcb") << ""
                                                     << "wayland-0"
                                                     << "wayland"
                                                     << ":0" << QStringList {"platform"} << "xcb";
}

void PlatformChoiceTest::platformToForce_session_choosesPlatform()
{
    QFETCH(QString, qtQpaPlatform);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, xdgSessionType);
    QFETCH(QString, display);
    QFETCH(QStringList, arguments);
    QFETCH(QString, forced);

    const SessionEnvironment environment {qtQpaPlatform.toStdString(), waylandDisplay.toStdString(),
                                          xdgSessionType.toStdString(), display.toStdString()};
    std::vector<std::string> argumentList;
    for (const QString &argument : arguments)
        argumentList.push_back(argument.toStdString());

    QCOMPARE(QString::fromStdString(platformToForce(environment, argumentList)), forced);
}

QTEST_GUILESS_MAIN(PlatformChoiceTest)

#include "platformchoice_test.moc"
