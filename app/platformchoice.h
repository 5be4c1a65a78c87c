// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "outputprobe.h"

#include <chrono>
#include <functional>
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

// The platform forced in a Wayland session where X clients would be stretched: Qt's Wayland
// plugin, and X11 should Qt find no such plugin or fail to connect with it.
inline constexpr char NativeWayland[] = "wayland;xcb";

// True when the X server gives X clients fewer pixels than the outputs have, so that the
// compositor stretches every X window to fill its output: GNOME with fractional scaling
// (scale-monitor-framebuffer) shows X clients a 1280 x 800 screen on a 2560 x 1600 output at
// 200 %, and KDE Plasma does the same when legacy applications are "scaled by the system". Where
// X clients are shown at full resolution, the X server has at least the outputs' pixels: as many
// under GNOME at whole scales, and under KDE Plasma's default each output's size at the largest
// scale. False when either side named no output.
bool xClientsStretched(const std::vector<PixelSize> &waylandOutputs,
                       const std::vector<PixelSize> &xMonitors);

// The Qt platform plugin to force, or an empty string to leave the choice to Qt.
//
// A platform the user chose (QT_QPA_PLATFORM, or -platform on the command line) always wins.
// Otherwise a Wayland session that also offers an X server (Xwayland) runs on X11 ("xcb"): only
// there the floating bar stays on top, opens where the bar was and follows a drag. It runs natively
// on Wayland (NativeWayland), where Qt draws at each output's own scale, where the compositor would
// stretch X windows (xClientsStretched), and where the compositor answers probeOutputs but the X
// server does not, on which the program could not start. Natively, as in a Wayland session without
// an X server, where Qt chooses Wayland itself, the floating bar is an ordinary window.
// probeOutputs is called only in a Wayland session with an X server and no choice of the user's.
// The arguments are the command line without the program name.
std::string platformToForce(const SessionEnvironment &environment,
                            const std::vector<std::string> &arguments,
                            const std::function<OutputPixels()> &probeOutputs);

// How long the program waits at most for the compositor and the X server to describe their
// outputs. Running, they answer within a few milliseconds; an Xwayland that the compositor starts
// only for the first X client of the session (GNOME, weston) takes a few hundred the first time.
// Only a server that hangs makes the program wait this long.
inline constexpr std::chrono::milliseconds ProbeLimit {1000};

// Reads the process's environment and command line, asks the compositor and the X server for
// their outputs when the choice depends on them (probeOutputPixels, at most ProbeLimit), and
// forces the platform platformToForce names. Call before QApplication exists.
void applyPlatformChoice(int argc, char **argv);

}  // namespace ulmetra::app
