// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

// Decoding of the time-up sound, kept free of Qt and of state of its own so that it can be
// exercised with arbitrary bytes on its own.
namespace ulmetra::sound {

// A whole sound as interleaved float frames: channelCount values per frame, each in -1..1.
struct DecodedSound
{
    std::vector<float> samples;
    int sampleRateHz = 0;
    int channelCount = 0;

    std::size_t frameCount() const
    {
        return channelCount > 0 ? samples.size() / static_cast<std::size_t>(channelCount) : 0;
    }
};

struct DecodeResult
{
    DecodedSound sound;
    // Empty when the sound decoded; otherwise why it cannot be played, in UTF-8 (libsndfile's own
    // text, or a Japanese sentence for the checks made here). sound is then empty.
    std::string error;

    bool ok() const { return error.empty(); }
};

// Decoded sounds larger than this many float values (256 MiB) are refused rather than risking
// running out of memory at time-up; that is about 12 minutes of 44.1 kHz stereo.
inline constexpr std::size_t MaxDecodedSamples = std::size_t {1} << 26;
static_assert(MaxDecodedSamples * sizeof(float) == std::size_t {256} << 20);

// Why a sound over that limit is not played, in the decoder and when its output is read alike.
inline constexpr char DecodedSoundTooLarge[] = "音声データが大きすぎます（展開後 256 MiB まで）";

// Why the file at path cannot even be opened for reading (missing, unreadable, a folder, not a
// regular file, empty), or an empty string. Looks at the file only, without decoding anything, so
// it always returns at once.
std::string soundFileProblem(const std::string &path);

// Decodes every format libsndfile reads. A file shorter than its header promises decodes to the
// frames it holds. libsndfile may never return on some malformed files, so the program runs this
// only in a separate process that it can end (see decodedstream.h).
DecodeResult decodeSoundFile(const std::string &path);

// The same from a file's bytes in memory.
DecodeResult decodeSoundBytes(std::span<const unsigned char> bytes);

}  // namespace ulmetra::sound
