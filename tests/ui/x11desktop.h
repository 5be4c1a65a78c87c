// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

// What a user does and sees on an X11 desktop, through the X tools: real pointer input that goes
// through the window manager (xdotool), and the window manager's view of the windows (xprop,
// xwininfo, wmctrl). QTest's own events reach the widgets directly and would bypass it.

#include <QDeadlineTimer>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <optional>

namespace ulmetra::ui::testing::x11 {

// What the tool printed; nothing if it failed or hung.
inline std::optional<QString> run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return std::nullopt;
    return QString::fromUtf8(process.readAllStandardOutput());
}

// What the tool printed, or an empty string if it failed.
inline QString output(const QString &program, const QStringList &arguments)
{
    return run(program, arguments).value_or(QString());
}

inline QString hexId(quintptr window)
{
    return QStringLiteral("0x%1").arg(window, 0, 16);
}

inline QPoint pointer();

// Moves the pointer and waits until the server has moved it.
inline bool movePointer(const QPoint &globalPos)
{
    // --sync waits for the pointer to move, which it never does when it is there already; xdotool
    // gives up only after 15 s.
    if (pointer() == globalPos)
        return true;
    return run("xdotool",
               {"mousemove", "--sync", QString::number(globalPos.x()),
                QString::number(globalPos.y())})
        .has_value();
}

inline bool pressButton()
{
    return run("xdotool", {"mousedown", "1"}).has_value();
}

inline bool releaseButton()
{
    return run("xdotool", {"mouseup", "1"}).has_value();
}

inline bool clickAt(const QPoint &globalPos)
{
    return movePointer(globalPos) && pressButton() && releaseButton();
}

inline QPoint pointer()
{
    const QString shell = output("xdotool", {"getmouselocation", "--shell"});
    const auto x = QRegularExpression("X=(-?\\d+)").match(shell);
    const auto y = QRegularExpression("Y=(-?\\d+)").match(shell);
    if (!x.hasMatch() || !y.hasMatch())
        return {};
    return {x.captured(1).toInt(), y.captured(1).toInt()};
}

// The window's inside (without the window manager's frame) on the screen; empty when unknown.
inline QRect inside(quintptr window)
{
    const QString info = output("xwininfo", {"-id", hexId(window)});
    const auto number = [&info](const char *label) {
        const auto match = QRegularExpression(QLatin1String(label) + ":\\s*(-?\\d+)").match(info);
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    };
    const int width = number("Width");
    const int height = number("Height");
    if (width < 0 || height < 0)
        return {};
    return {number("Absolute upper-left X"), number("Absolute upper-left Y"), width, height};
}

// The window manager's frame around the window's inside; null when it has none.
inline QMargins frameExtents(quintptr window)
{
    const QString value = output("xprop", {"-id", hexId(window), "_NET_FRAME_EXTENTS"});
    const auto match = QRegularExpression("= (\\d+), (\\d+), (\\d+), (\\d+)").match(value);
    if (!match.hasMatch())
        return {};
    // The property lists left, right, top, bottom.
    return {match.captured(1).toInt(), match.captured(3).toInt(), match.captured(2).toInt(),
            match.captured(4).toInt()};
}

inline bool isMapped(quintptr window)
{
    return output("xwininfo", {"-id", hexId(window)}).contains("Map State: IsViewable");
}

// The window ids a root-window property lists, in its order.
inline QList<quintptr> rootWindows(const char *property)
{
    QList<quintptr> windows;
    const QString value = output("xprop", {"-root", QLatin1String(property)});
    auto matches = QRegularExpression("0x[0-9a-fA-F]+").globalMatch(value.section('#', 1));
    while (matches.hasNext())
        windows.append(matches.next().captured().toULongLong(nullptr, 16));
    return windows;
}

inline quintptr activeWindow()
{
    const QList<quintptr> active = rootWindows("_NET_ACTIVE_WINDOW");
    return active.isEmpty() ? 0 : active.first();
}

// The window's _NET_WM_STATE atoms as xprop names them.
inline QString windowState(quintptr window)
{
    return output("xprop", {"-id", hexId(window), "_NET_WM_STATE"});
}

// Minimises the window as its minimise box does, and waits until the window manager has.
inline bool minimise(quintptr window)
{
    return run("xdotool", {"windowminimize", "--sync", hexId(window)}).has_value();
}

// Asks the window manager to minimise the window, as its minimise box does (WM_CHANGE_STATE),
// and returns at once.
inline bool requestMinimise(quintptr window)
{
    return run("xdotool", {"windowminimize", hexId(window)}).has_value();
}

// Asks the window manager to change the window's EWMH states (_NET_WM_STATE), as its buttons and
// window menu do; the change as wmctrl -b takes it, e.g. "add,maximized_vert,maximized_horz".
inline bool requestStates(quintptr window, const QString &change)
{
    return run("wmctrl", {"-i", "-r", hexId(window), "-b", change}).has_value();
}

// Hides every window to show the desktop, or shows them again (_NET_SHOWING_DESKTOP), as a
// desktop's "show desktop" button does.
inline bool showDesktop(bool show)
{
    return run("wmctrl", {"-k", show ? "on" : "off"}).has_value();
}

// Brings the window back and activates it, as a click on its taskbar entry does.
inline bool activate(quintptr window)
{
    return run("wmctrl", {"-i", "-a", hexId(window)}).has_value();
}

// The windows the window manager manages (_NET_CLIENT_LIST) that the process owns (_NET_WM_PID).
inline QList<quintptr> windowsOfProcess(qint64 pid)
{
    QList<quintptr> owned;
    for (const quintptr window : rootWindows("_NET_CLIENT_LIST")) {
        const QString value = output("xprop", {"-id", hexId(window), "_NET_WM_PID"});
        if (value.section('=', 1).trimmed() == QString::number(pid))
            owned.append(window);
    }
    return owned;
}

// Asks the window manager to close the window, as its close box does (_NET_CLOSE_WINDOW).
inline bool closeThroughWindowManager(quintptr window)
{
    return run("wmctrl", {"-i", "-c", hexId(window)}).has_value();
}

// Records each value that properties of a window take from its start on, as `xprop -spy` prints
// them: what a desktop that watches the window sees, also of a state that lasts only a moment.
class PropertySpy
{
public:
    PropertySpy(quintptr window, const QStringList &properties)
    {
        // xprop prints the values it finds, and only then starts to watch. So a marker of its
        // own, printed last, is changed once printed: when the change comes through, xprop
        // watches. xprop watches only properties whose names exist when it starts.
        const QString marker = QStringLiteral("_ULMETRA_TEST_SPY");
        const auto setMarker = [window, &marker](int value) {
            return run("xprop",
                       {"-id", hexId(window), "-f", marker, "32c", "-set", marker,
                        QString::number(value)})
                .has_value();
        };
        if (!setMarker(++s_markerValue))
            return;
        m_xprop.start("xprop",
                      QStringList {"-spy", "-id", hexId(window)} + properties
                          + QStringList {marker});
        const QDeadlineTimer deadline(30000);
        if (!readUntil(marker, deadline))
            return;
        m_printed.clear();
        if (!setMarker(++s_markerValue))
            return;
        const QString markerSet
            = QStringLiteral("%1(CARDINAL) = %2\n").arg(marker).arg(s_markerValue);
        m_watching = readUntil(markerSet, deadline);
        m_printed = m_printed.mid(m_printed.indexOf(markerSet) + markerSet.size());
    }
    ~PropertySpy()
    {
        m_xprop.kill();
        m_xprop.waitForFinished();
    }
    PropertySpy(const PropertySpy &) = delete;
    PropertySpy &operator=(const PropertySpy &) = delete;

    bool isWatching() const { return m_watching; }

    // What xprop printed since it watches.
    QString printed()
    {
        m_printed += QString::fromUtf8(m_xprop.readAllStandardOutput());
        return m_printed;
    }

private:
    bool readUntil(const QString &text, const QDeadlineTimer &deadline)
    {
        while (!printed().contains(text)) {
            if (deadline.hasExpired() || !m_xprop.waitForReadyRead(int(deadline.remainingTime())))
                return false;
        }
        return true;
    }

    static inline int s_markerValue = 0;
    QProcess m_xprop;
    QString m_printed;
    bool m_watching = false;
};

}  // namespace ulmetra::ui::testing::x11
