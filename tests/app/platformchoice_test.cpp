// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "platformchoice.h"

#include <QTest>

using ulmetra::app::NativeWayland;
using ulmetra::app::OutputPixels;
using ulmetra::app::PixelSize;
using ulmetra::app::platformToForce;
using ulmetra::app::SessionEnvironment;

// Checks the platform chosen at start-up for many described sessions, without a display or a real
// probe. Each row gives the environment, the arguments and what the compositor and the X server
// would answer, then the platform to force and whether asking was needed at all. The test slot
// turns a row into the function's inputs, hands it a counting probe built from the row's two
// output cells, and compares both the result and the number of calls.
class PlatformChoiceTest : public QObject
{
    Q_OBJECT

private slots:
    void platformToForce_session_choosesPlatform_data();
    void platformToForce_session_choosesPlatform();
};

namespace {

// Outputs as a table cell: "2560x1600 1920x1080", "" for a side that named none, and "silent" for
// a side that did not answer.
std::optional<std::vector<PixelSize>> outputsFrom(const QString &cell)
{
    // This must come before the parsing: "silent" has no 'x' to split at, so sides.at(1) would be
    // out of range. No answer stays distinct from an empty list, which means a side answered but
    // named no output.
    if (cell == QLatin1String("silent"))
        return std::nullopt;
    std::vector<PixelSize> sizes;
    // Skipping empty parts turns "" into an empty list; otherwise it would yield one empty size
    // without a second side. "1920x1080 2560x1600" becomes {1920, 1080} and {2560, 1600}.
    for (const QString &size : cell.split(u' ', Qt::SkipEmptyParts)) {
        const QStringList sides = size.split(u'x');
        sizes.push_back({sides.at(0).toInt(), sides.at(1).toInt()});
    }
    return sizes;
}

}  // namespace

void PlatformChoiceTest::platformToForce_session_choosesPlatform_data()
{
    // Rows fill these columns by position, and the test slot fetches them by name, so a new column
    // needs a value in every row, in the helper below as well.
    QTest::addColumn<QString>("qtQpaPlatform");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("xdgSessionType");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("waylandOutputs");
    QTest::addColumn<QString>("xMonitors");
    // True when the probe must run exactly once, false when the choice must be made without it.
    QTest::addColumn<bool>("probed");
    // Empty means that nothing is forced and Qt chooses.
    QTest::addColumn<QString>("forced");

    const QStringList none;
    const QString native = QString::fromLatin1(NativeWayland);
    const QString full = "2560x1600";
    // Sessions without a choice by the user, where X clients are shown at full resolution.
    QTest::newRow("X11 session -> Qt's choice") << ""
                                                << ""
                                                << "x11"
                                                << ":0" << none << full << full << false << "";
    QTest::newRow("Wayland with XWayland -> xcb") << ""
                                                  << "wayland-0"
                                                  << "wayland"
                                                  << ":0" << none << full << full << true << "xcb";
    QTest::newRow("WAYLAND_DISPLAY only, with X -> xcb")
        << ""
        << "wayland-0"
        << ""
        << ":1" << none << full << full << true << "xcb";
    // Either sign of Wayland is enough: here the session type alone, in the row above
    // WAYLAND_DISPLAY alone.
    QTest::newRow("session type wayland only, with X -> xcb")
        << ""
        << ""
        << "wayland"
        << ":0" << none << full << full << true << "xcb";
    // With DISPLAY empty there is no X server to prefer, so there is nothing to compare and no
    // probe.
    QTest::newRow("Wayland without X server -> Qt's choice")
        << ""
        << "wayland-0"
        << "wayland"
        << "" << none << full << full << false << "";
    QTest::newRow("session type tty with X -> Qt's choice")
        << ""
        << ""
        << "tty"
        << ":0" << none << full << full << false << "";
    QTest::newRow("nothing set -> Qt's choice") << ""
                                                << ""
                                                << ""
                                                << "" << none << full << full << false << "";
    // The user's choice always wins, however the session looks, and nothing is asked.
    QTest::newRow("QT_QPA_PLATFORM wayland on Wayland with X -> kept")
        << "wayland"
        << "wayland-0"
        << "wayland"
        << ":0" << none << full << full << false << "";
    QTest::newRow("QT_QPA_PLATFORM offscreen -> kept")
        << "offscreen"
        << "wayland-0"
        << "wayland"
        << ":0" << none << full << full << false << "";
    // The stretched 1280x800 would lead to native Wayland if it were looked at, so this row shows
    // that the user's choice comes first.
    QTest::newRow("QT_QPA_PLATFORM xcb where X is stretched -> kept")
        << "xcb"
        << "wayland-0"
        << "wayland"
        << ":0" << none << full << "1280x800" << false << "";
    QTest::newRow("-platform wayland -> kept")
        << ""
        << "wayland-0"
        << "wayland"
        << ":0" << QStringList {"-platform", "wayland"} << full << full << false << "";
    QTest::newRow("-platform=wayland -> kept")
        << ""
        << "wayland-0"
        << "wayland"
        << ":0" << QStringList {"-platform=wayland"} << full << full << false << "";
    QTest::newRow("--platform wayland -> kept")
        << ""
        << "wayland-0"
        << "wayland"
        << ":0" << QStringList {"--platform", "wayland"} << full << full << false << "";
    QTest::newRow("-platform after other options -> kept")
        << ""
        << "wayland-0"
        << "wayland"
        << ":0" << QStringList {"-style", "fusion", "-platform", "xcb"} << full << "1280x800"
        << false << "";
    // Look-alikes are not a choice of platform.
    QTest::newRow("-platformtheme is no platform -> xcb")
        << ""
        << "wayland-0"
        << "wayland"
        << ":0" << QStringList {"-platformtheme", "gtk3"} << full << full << true << "xcb";
    QTest::newRow("platform as a plain word -> xcb")
        << ""
        << "wayland-0"
        << "wayland"
        << ":0" << QStringList {"platform"} << full << full << true << "xcb";

    // What the compositor and the X server answered, in a Wayland session with X and no choice by
    // the user. Sizes as mutter and KWin report them for a 2560 x 1600 output.
    const auto session = [&](const char *name, const QString &waylandOutputs,
                             const QString &xMonitors, const QString &forced) {
        // Only the two answers and the result vary; the probe is expected in each of these rows,
        // since nothing before it settles the choice.
        QTest::newRow(name) << ""
                            << "wayland-0"
                            << "wayland"
                            << ":0" << none << waylandOutputs << xMonitors << true << forced;
    };
    // X sees 1280 of 2560 and 800 of 1600 pixels, half of each side, so X clients would be drawn
    // small and enlarged.
    session("GNOME fractional 200 %: X sees 1280x800 -> native", full, "1280x800", native);
    session("GNOME fractional 150 %: X sees 1704x1065 -> native", full, "1704x1065", native);
    session("GNOME fractional 125 %: X sees 2048x1280 -> native", full, "2048x1280", native);
    session("GNOME fractional 100 %: X sees all -> xcb", full, full, "xcb");
    session("Plasma, X scaled by the system at 200 %: 1280x800 -> native", full, "1280x800",
            native);
    // There is no tolerance: 1599 against 1600 already counts as stretched.
    session("one pixel short in height -> native", full, "2560x1599", native);
    // One stretched output decides for the whole session: 1920x1080 is matched in full, but
    // nothing in X covers 2560x1600.
    session("100 % beside fractional 200 % -> native", "1920x1080 2560x1600", "1920x1080 1280x800",
            native);
    session("GNOME 100 % beside 200 %, whole scales -> xcb", "1920x1080 2560x1600",
            "1920x1080 2560x1600", "xcb");
    // Larger than the output is fine: 3840x2160 covers 1920x1080, so only a shortfall speaks
    // against xcb.
    session("Plasma 100 % beside 200 %, apps scale themselves: X at twice -> xcb",
            "1920x1080 2560x1600", "3840x2160 2560x1600", "xcb");
    // Comparing by position would set 1920x1080 against the 2560x1600 output and wrongly find it
    // short.
    session("X monitors in another order -> xcb", "1920x1080 2560x1600", "2560x1600 1920x1080",
            "xcb");
    // A turned monitor has its sides swapped, so 1600x2560 has to count as all of 2560x1600.
    session("rotated output at full resolution -> xcb", full, "1600x2560", "xcb");
    // Swapping the sides does not help here: 1280x800 is still half of 2560x1600.
    session("rotated output stretched -> native", full, "800x1280", native);
    // A side that tells nothing.
    session("X server without RandR monitors -> xcb", full, "", "xcb");
    // With no output named there is nothing for X to fall short of, so the small monitor does not
    // matter.
    session("compositor names no output -> xcb", "", "1280x800", "xcb");
    // Silence from X differs from an empty answer: the empty list in the first row of this group
    // still gives xcb.
    session("X server silent or unreachable -> native", full, "silent", native);
    // Without the compositor's sizes a stretch cannot be shown, and xcb stays the choice.
    session("compositor silent -> xcb", "silent", "1280x800", "xcb");
    session("both silent -> xcb", "silent", "silent", "xcb");
}

void PlatformChoiceTest::platformToForce_session_choosesPlatform()
{
    QFETCH(QString, qtQpaPlatform);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, xdgSessionType);
    QFETCH(QString, display);
    QFETCH(QStringList, arguments);
    QFETCH(QString, waylandOutputs);
    QFETCH(QString, xMonitors);
    QFETCH(bool, probed);
    QFETCH(QString, forced);

    // The fields are filled by position and all are strings, so a swapped pair would compile and
    // test the wrong session.
    const SessionEnvironment environment {qtQpaPlatform.toStdString(), waylandDisplay.toStdString(),
                                          xdgSessionType.toStdString(), display.toStdString()};
    // The list holds the options alone, without the program's name in front.
    std::vector<std::string> argumentList;
    for (const QString &argument : arguments)
        argumentList.push_back(argument.toStdString());
    int probes = 0;
    const auto probe = [&] {
        ++probes;
        return OutputPixels {outputsFrom(waylandOutputs), outputsFrom(xMonitors)};
    };

    QCOMPARE(QString::fromStdString(platformToForce(environment, argumentList, probe)), forced);
    // Read after the call above, which is what raises the count. It catches a needless probe as
    // well as a repeated one.
    QCOMPARE(probes, probed ? 1 : 0);
}

QTEST_GUILESS_MAIN(PlatformChoiceTest)

#include "platformchoice_test.moc"
