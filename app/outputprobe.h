// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <chrono>
#include <optional>
#include <vector>

namespace ulmetra::app {

struct PixelSize
{
    int width = 0;
    int height = 0;

    friend bool operator==(const PixelSize &, const PixelSize &) = default;
};

// The screens as the Wayland compositor and its X server (Xwayland) each describe them to a
// client. A side that could not be reached, or that did not answer in time, is std::nullopt.
struct OutputPixels
{
    // Each wl_output's current mode: the pixels the output really has.
    std::optional<std::vector<PixelSize>> wayland;
    // Each active RandR monitor of the X server: the pixels an X client draws there.
    std::optional<std::vector<PixelSize>> x11;
};

// Asks the compositor of WAYLAND_DISPLAY for its outputs and the X server of DISPLAY for its
// monitors, and returns within the time limit whatever they answered.
//
// Each side is asked in a child process of its own, and both children are killed when the limit
// passes: libxcb's connection set-up and libwayland's round trips wait without end for a server
// that accepts a connection and never answers, and no server may hold up the program's start.
// Call it while the program has a single thread (before QApplication): it forks.
OutputPixels probeOutputPixels(std::chrono::milliseconds limit);

}  // namespace ulmetra::app
