// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "platformchoice.h"

#include <QByteArray>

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

std::string variable(const char *name)
{
    const char *value = std::getenv(name);
    return value ? value : "";
}

}  // namespace

std::string platformToForce(const SessionEnvironment &environment,
                            const std::vector<std::string> &arguments)
{
    if (!environment.qtQpaPlatform.empty() || namesPlatform(arguments))
        return {};
    const bool waylandSession
        = !environment.waylandDisplay.empty() || environment.xdgSessionType == "wayland";
    if (waylandSession && !environment.display.empty())
        return "xcb";
    return {};
}

void applyPlatformChoice(int argc, char **argv)
{
    const SessionEnvironment environment {variable("QT_QPA_PLATFORM"), variable("WAYLAND_DISPLAY"),
                                          variable("XDG_SESSION_TYPE"), variable("DISPLAY")};
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const std::string platform = platformToForce(environment, arguments);
    if (!platform.empty())
        qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform));
}

}  // namespace ulmetra::app
