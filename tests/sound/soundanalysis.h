// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "soundfile.h"

#include <cmath>
#include <cstddef>

namespace ulmetra::test {

// What arrived in a recording: the stretch from the first to the last sample above the noise
// floor, and its level.
struct Heard
{
    double seconds = 0.0;
    double rms = 0.0;
};

inline Heard heard(const ui::DecodedSound &recording, float threshold = 0.01f)
{
    const auto &samples = recording.samples;
    std::size_t first = samples.size();
    std::size_t last = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (std::abs(samples[i]) > threshold) {
            first = std::min(first, i);
            last = i;
        }
    }
    if (first >= samples.size() || recording.channelCount < 1 || recording.sampleRateHz < 1)
        return {};
    double sumOfSquares = 0.0;
    for (std::size_t i = first; i <= last; ++i)
        sumOfSquares += double(samples[i]) * samples[i];
    const std::size_t count = last - first + 1;
    return {double(count) / recording.channelCount / recording.sampleRateHz,
            std::sqrt(sumOfSquares / double(count))};
}

}  // namespace ulmetra::test
