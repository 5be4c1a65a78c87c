// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// Any bytes as "timeup.wav": decoding either gives a playable sound or fails with a text, never
// crashes, hangs or leaks. The bytes go through both ways in: written to a real timeup.wav and
// read by path, as at time-up, and handed over in memory; the two must agree.

#include "fuzzcheck.h"
#include "soundfile.h"

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

using ulmetra::fuzz::check;
using ulmetra::ui::sound::DecodeResult;

namespace {

// One folder per fuzzing process, removed at exit, so that parallel runs never share the file.
class ScratchFolder
{
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ulmetra-fuzz-XXXXXX");
        check(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made");
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    std::filesystem::path file(const char *name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

void checkOutcome(const DecodeResult &result)
{
    if (!result.ok()) {
        check(result.sound.samples.empty(), "a failed decode holds no sound");
        return;
    }
    const auto &sound = result.sound;
    check(sound.channelCount >= 1 && sound.sampleRateHz >= 1, "a decoded sound has a format");
    check(!sound.samples.empty(), "a decoded sound has samples");
    check(sound.samples.size() % std::size_t(sound.channelCount) == 0, "whole frames only");
    check(sound.samples.size() <= ulmetra::ui::sound::MaxDecodedSamples, "within the size limit");
    for (float sample : sound.samples)
        check(sample >= -1.0f && sample <= 1.0f, "samples within -1..1, no NaN");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const ScratchFolder folder;
    const std::filesystem::path wav = folder.file("timeup.wav");

    std::FILE *out = std::fopen(wav.c_str(), "wb");
    check(out != nullptr, "timeup.wav can be written");
    check(size == 0 || std::fwrite(data, 1, size, out) == size, "timeup.wav is written whole");
    std::fclose(out);

    const DecodeResult fromFile = ulmetra::ui::sound::decodeSoundFile(wav.string());
    checkOutcome(fromFile);
    const DecodeResult fromMemory = ulmetra::ui::sound::decodeSoundBytes(std::span(data, size));
    checkOutcome(fromMemory);

    check(fromFile.ok() == fromMemory.ok(), "file and memory agree on whether it plays");
    if (fromFile.ok()) {
        check(fromFile.sound.samples == fromMemory.sound.samples
                  && fromFile.sound.sampleRateHz == fromMemory.sound.sampleRateHz
                  && fromFile.sound.channelCount == fromMemory.sound.channelCount,
              "file and memory decode the same sound");
    }
    return 0;
}
