// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// Writes the time-up chime that ulmetra ships as timeup.wav: two struck notes, B5 then G5 (a
// falling major third, the interval of a door chime), each a few harmonic partials whose upper
// ones die away faster, as on a struck bar. Everything is computed here, so the sound is the
// project's own, and from fixed numbers only, so every run writes the same bytes.
//
// usage: timeupchime OUTPUT.wav

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <vector>

namespace {

constexpr int SampleRateHz = 44100;
constexpr double LengthSeconds = 2.5;
// The loudest sample, in dBFS: a little under -1 dBFS, so rounding cannot push it over.
constexpr double PeakDbfs = -1.2;
// Short enough to sound struck, long enough that the note starts without a click.
constexpr double AttackSeconds = 0.004;
// The whole sound fades to silence over its last stretch, so it ends without a click too.
constexpr double FadeOutSeconds = 0.4;

struct Partial
{
    double frequencyRatio;  // to the note's fundamental
    double amplitude;       // relative to the fundamental's
    double decaySeconds;    // time constant of the exponential decay
};

// A bright strike that settles on the fundamental; the slightly sharp fourth partial gives the
// metallic shimmer of a bell without the harshness of a sustained overtone.
constexpr Partial Partials[] = {
    {1.0, 1.0, 0.8},
    {2.0, 0.35, 0.35},
    {3.0, 0.12, 0.15},
    {4.07, 0.05, 0.06},
};

struct Note
{
    double startSeconds;
    double frequencyHz;
    double amplitude;
};

constexpr Note Notes[] = {
    {0.0, 987.77, 1.0},   // B5
    {0.45, 783.99, 1.0},  // G5
};

// Rises from 0 to 1 along half a cosine period, which has no corner at either end.
double raisedCosine(double fraction)
{
    return 0.5 - 0.5 * std::cos(std::numbers::pi * std::clamp(fraction, 0.0, 1.0));
}

double noteValue(const Note &note, double seconds)
{
    const double sinceStrike = seconds - note.startSeconds;
    if (sinceStrike < 0.0)
        return 0.0;
    double value = 0.0;
    for (const Partial &partial : Partials) {
        value += partial.amplitude * std::exp(-sinceStrike / partial.decaySeconds)
            * std::sin(2.0 * std::numbers::pi * note.frequencyHz * partial.frequencyRatio
                       * sinceStrike);
    }
    return note.amplitude * raisedCosine(sinceStrike / AttackSeconds) * value;
}

std::vector<short> chimeSamples()
{
    const int frameCount = static_cast<int>(std::lround(LengthSeconds * SampleRateHz));
    std::vector<double> values(static_cast<std::size_t>(frameCount));
    double peak = 0.0;
    for (int frame = 0; frame < frameCount; ++frame) {
        const double seconds = double(frame) / SampleRateHz;
        double value = 0.0;
        for (const Note &note : Notes)
            value += noteValue(note, seconds);
        // The last frame is the end of the fade, exactly silent.
        const double fromEndSeconds = double(frameCount - 1 - frame) / SampleRateHz;
        value *= raisedCosine(fromEndSeconds / FadeOutSeconds);
        values[std::size_t(frame)] = value;
        peak = std::max(peak, std::abs(value));
    }

    const double scale = std::pow(10.0, PeakDbfs / 20.0) * 32767.0 / peak;
    std::vector<short> samples(values.size());
    std::transform(values.begin(), values.end(), samples.begin(), [scale](double value) {
        return static_cast<short>(std::lround(value * scale));
    });
    return samples;
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: timeupchime OUTPUT.wav\n");
        return 2;
    }
    const std::vector<short> samples = chimeSamples();

    SF_INFO info {};
    info.samplerate = SampleRateHz;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(argv[1], SFM_WRITE, &info);
    if (!file) {
        std::fprintf(stderr, "timeupchime: %s: %s\n", argv[1], sf_strerror(nullptr));
        return 1;
    }
    const auto written = sf_write_short(file, samples.data(), sf_count_t(samples.size()));
    const int closed = sf_close(file);
    if (written != sf_count_t(samples.size()) || closed != 0) {
        std::fprintf(stderr, "timeupchime: could not write %s\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
