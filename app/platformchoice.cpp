// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "platformchoice.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace ulmetra::app {

namespace {

// Qt reads "-platform name"; "--platform" and the "=name" forms count as the same wish.
bool namesPlatform(const std::vector<std::string> &arguments)
{
    for (std::string_view argument : arguments) {
        if (argument.starts_with("--"))
            argument.remove_prefix(1);
        if (argument == "-platform" || argument.starts_with("-platform="))
            return true;
    }
    return false;
}

std::int64_t totalPixels(const std::vector<PixelSize> &sizes)
{
    std::int64_t total = 0;
    for (const PixelSize &size : sizes)
        total += std::int64_t {size.width} * size.height;
    return total;
}

std::string variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

// The totals, not output by output: the two sides name their outputs differently (Xwayland's
// RandR outputs are XWAYLAND0, XWAYLAND1, ... on Debian 12) and list them in no common order, and
// a rotated output's width and height trade places on one side only. Where X clients are stretched
// no X monitor is larger than its output, and one at a scale above 1 is smaller; where they are
// not, none is smaller; so the totals differ exactly when some output is stretched.
bool xClientsStretched(const std::vector<PixelSize> &waylandOutputs,
                       const std::vector<PixelSize> &xMonitors)
{
    if (waylandOutputs.empty() || xMonitors.empty())
        return false;
    return totalPixels(xMonitors) < totalPixels(waylandOutputs);
}

std::string platformToForce(const SessionEnvironment &environment,
                            const std::vector<std::string> &arguments,
                            const std::function<OutputPixels()> &probeOutputs)
{
    if (!environment.qtQpaPlatform.empty() || namesPlatform(arguments))
        return {};
    const bool waylandSession
        = !environment.waylandDisplay.empty() || environment.xdgSessionType == "wayland";
    if (!waylandSession || environment.display.empty())
        return {};
    const OutputPixels outputs = probeOutputs();
    if (!outputs.wayland)
        return "xcb";
    if (!outputs.x11 || xClientsStretched(*outputs.wayland, *outputs.x11))
        return NativeWayland;
    return "xcb";
}

void applyPlatformChoice(int argc, char **argv)
{
    const SessionEnvironment environment {variable("QT_QPA_PLATFORM"), variable("WAYLAND_DISPLAY"),
                                          variable("XDG_SESSION_TYPE"), variable("DISPLAY")};
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::string platform
        = platformToForce(environment, arguments, [] { return probeOutputPixels(ProbeLimit); });
    if (!platform.empty())
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform));
}

}  // namespace ulmetra::app
