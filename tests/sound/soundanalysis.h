// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "soundfile.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ulmetra::test {

// What arrived in a recording, measured in 10 ms windows: how long it was loud in all, over what
// stretch from the first to the last loud window, and how loud.
struct Heard
{
    double audibleSeconds = 0.0;
    double spanSeconds = 0.0;
    double rms = 0.0;  // over the loud windows only
};

inline Heard heard(const sound::DecodedSound &recording, double loudRms = 0.05)
{
    if (recording.channelCount < 1 || recording.sampleRateHz < 100)
        return {};
    const std::size_t window = std::size_t(recording.sampleRateHz / 100) * recording.channelCount;
    const auto &samples = recording.samples;
    std::size_t loudWindows = 0;
    std::size_t firstLoud = samples.size();
    std::size_t lastLoud = 0;
    double loudSquares = 0.0;
    for (std::size_t start = 0; start + window <= samples.size(); start += window) {
        double squares = 0.0;
        for (std::size_t i = start; i < start + window; ++i)
            squares += double(samples[i]) * samples[i];
        if (std::sqrt(squares / double(window)) <= loudRms)
            continue;
        ++loudWindows;
        loudSquares += squares;
        firstLoud = std::min(firstLoud, start);
        lastLoud = start;
    }
    if (loudWindows == 0)
        return {};
    return {double(loudWindows) / 100.0,
            double(lastLoud - firstLoud + window) / double(window) / 100.0,
            std::sqrt(loudSquares / double(loudWindows * window))};
}

// Whether a recording holds the whole of a file's sound at the file's level: audible as long
// (within 3 % and 30 ms) and as loud (within 0.02 RMS).
inline bool heardWhole(const Heard &played, const Heard &inFile)
{
    return std::abs(played.audibleSeconds - inFile.audibleSeconds)
        < 0.03 + inFile.audibleSeconds * 0.03
        && std::abs(played.rms - inFile.rms) < 0.02;
}

}  // namespace ulmetra::test
