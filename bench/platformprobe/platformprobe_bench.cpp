// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// platformprobe_bench [RUNS]
//
// Times what the platform choice adds to the program's start in a Wayland session with Xwayland:
// probeOutputPixels, the two children it forks and their questions to the compositor and the X
// server, as applyPlatformChoice calls it. Run it inside a session, e.g.
//
//     tests/ui/with-weston.sh build/test/bench/platformprobe/platformprobe_bench 50
//
// It prints what each side answered, the first probe on its own (an Xwayland started on demand,
// as weston and GNOME do, starts for it) and then the median, minimum and maximum of RUNS more:
//
//     wayland=2560x1600 x11=1280x800 first_ms=... median_ms=... min_ms=... max_ms=... runs=...

#include "outputprobe.h"
#include "platformchoice.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string describe(const std::optional<std::vector<ulmetra::app::PixelSize>> &outputs)
{
    if (!outputs)
        return "silent";
    std::string text;
    for (const ulmetra::app::PixelSize &size : *outputs) {
        if (!text.empty())
            text += ',';
        text += std::to_string(size.width) + 'x' + std::to_string(size.height);
    }
    return text.empty() ? "none" : text;
}

double probeMs(ulmetra::app::OutputPixels *outputs)
{
    const auto start = std::chrono::steady_clock::now();
    *outputs = ulmetra::app::probeOutputPixels(ulmetra::app::ProbeLimit);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

}  // namespace

int main(int argc, char *argv[])
{
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50;
    ulmetra::app::OutputPixels outputs;
    const double firstMs = probeMs(&outputs);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i)
        times.push_back(probeMs(&outputs));
    std::sort(times.begin(), times.end());
    std::printf("wayland=%s x11=%s first_ms=%.2f median_ms=%.2f min_ms=%.2f max_ms=%.2f runs=%d\n",
                describe(outputs.wayland).c_str(), describe(outputs.x11).c_str(), firstMs,
                times[times.size() / 2], times.front(), times.back(), runs);
    return outputs.wayland && outputs.x11 ? 0 : 1;
}
