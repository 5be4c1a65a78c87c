// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// timeupsound_bench [--runs N] [--seconds S]
//
// Writes a tone of S seconds (2 by default; 44.1 kHz, stereo, 16-bit) as timeup.wav into a
// temporary folder and times, N times each (21 by default), after one warm-up:
//
// - time-up to device: TimeUpSound::play() until the decoded sound is handed to the output
//   device, all that the time-up adds before the device opens. No sound server is reachable
//   (PULSE_SERVER names a socket that does not exist), so the hand-over ends in the late failure
//   "no output device", whose arrival is the clock's stop.
// - in-process decode: decodeSoundFile() on the same file, what the same step cost when the
//   program decoded in its own process.
//
// Prints the median and the min-max of each, in milliseconds.

#include "soundfile.h"
#include "timeupsound.h"

#include <sndfile.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

bool writeTone(const char *path, double seconds)
{
    constexpr int RateHz = 44100;
    SF_INFO info {};
    info.samplerate = RateHz;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(path, SFM_WRITE, &info);
    if (!file)
        return false;
    const auto frames = static_cast<std::size_t>(seconds * RateHz);
    std::vector<float> samples(frames * 2);
    for (std::size_t frame = 0; frame < frames; ++frame) {
        const float value = 0.5f * float(std::sin(2 * std::numbers::pi * 880 * frame / RateHz));
        samples[frame * 2] = samples[frame * 2 + 1] = value;
    }
    const bool written
        = sf_writef_float(file, samples.data(), sf_count_t(frames)) == sf_count_t(frames);
    return sf_close(file) == 0 && written;
}

void print(const char *what, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%-24s median %7.2f ms   min %7.2f   max %7.2f   (%zu runs)\n", what,
                ms[ms.size() / 2], ms.front(), ms.back(), ms.size());
}

}  // namespace

int main(int argc, char *argv[])
{
    int runs = 21;
    double seconds = 2.0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--seconds") == 0)
            seconds = std::atof(argv[i + 1]);
    }

    QTemporaryDir folder;
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(folder.filePath("no-server.sock")));
    QCoreApplication application(argc, argv);
    if (!folder.isValid() || !QDir::setCurrent(folder.path())
        || !writeTone("timeup.wav", seconds)) {
        std::fputs("cannot write timeup.wav\n", stderr);
        return 1;
    }

    ulmetra::sound::TimeUpSound sound;
    QElapsedTimer clock;
    QString lastFailure;
    sound.setLateFailureHandler([&](const QString &message) {
        lastFailure = message;
        QCoreApplication::exit(0);
    });
    std::vector<double> throughDecoder;
    for (int run = 0; run <= runs; ++run) {
        clock.start();
        sound.play();
        QTimer::singleShot(5000, &application, [] { QCoreApplication::exit(1); });
        if (QCoreApplication::exec() != 0) {
            std::fputs("no report within 5 s\n", stderr);
            return 1;
        }
        if (run > 0)
            throughDecoder.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    if (!lastFailure.contains(QStringLiteral("音声の出力装置"))) {
        std::fprintf(stderr, "unexpected report: %s\n", qPrintable(lastFailure));
        return 1;
    }

    std::vector<double> inProcess;
    for (int run = 0; run <= runs; ++run) {
        clock.start();
        const auto result = ulmetra::sound::decodeSoundFile("timeup.wav");
        if (!result.ok())
            return 1;
        if (run > 0)
            inProcess.push_back(double(clock.nsecsElapsed()) / 1e6);
    }

    std::printf("timeup.wav: %.1f s, 44.1 kHz stereo 16-bit\n", seconds);
    print("time-up to device", throughDecoder);
    print("in-process decode", inProcess);
    return 0;
}
