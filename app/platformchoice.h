// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <string>
#include <vector>

namespace ulmetra::app {

// The variables the platform choice looks at; an unset variable is an empty string.
struct SessionEnvironment
{
    std::string qtQpaPlatform;   // QT_QPA_PLATFORM
    std::string waylandDisplay;  // WAYLAND_DISPLAY
    std::string xdgSessionType;  // XDG_SESSION_TYPE
    std::string display;         // DISPLAY
};

// The Qt platform plugin to force, or an empty string to leave the choice to Qt.
//
// A platform the user chose (QT_QPA_PLATFORM, or -platform on the command line) always wins.
// Otherwise a Wayland session that also offers an X server (XWayland) runs on X11 ("xcb"): only
// there the floating bar stays on top, opens where the bar was and follows a drag. Without an X
// server Qt runs natively on Wayland, and the floating bar is an ordinary window. The arguments
// are the command line without the program name.
std::string platformToForce(const SessionEnvironment &environment,
                            const std::vector<std::string> &arguments);

// Reads the process's environment and command line and forces the platform platformToForce
// names. Call before QApplication exists.
void applyPlatformChoice(int argc, char **argv);

}  // namespace ulmetra::app
