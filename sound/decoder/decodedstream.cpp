// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "decodedstream.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ulmetra::sound {

namespace {

// A stream begins with these eight bytes; parseHeader looks at no other field until they match.
constexpr std::array<unsigned char, 8> Magic {'U', 'L', 'M', 'S', 'N', 'D', '0', '1'};
constexpr std::uint32_t SoundKind = 1;
constexpr std::uint32_t ErrorKind = 2;

// The fields are copied one by one to fixed offsets, so the stream's layout does not depend on how
// the compiler pads this struct. For an error, rate and channels stay 0.
struct Header
{
    std::uint32_t kind = 0;
    std::int32_t sampleRateHz = 0;
    std::int32_t channelCount = 0;
    std::uint64_t valueCount = 0;  // floats for a sound, bytes for an error text
};

// Magic (8), kind (4), rate (4), channels (4), padding (4), count (8).
std::array<unsigned char, DecodedStreamHeaderBytes> headerBytes(const Header &header)
{
    // Zeroed because no field covers bytes 20 to 23, which would otherwise go out with
    // indeterminate values.
    std::array<unsigned char, DecodedStreamHeaderBytes> bytes {};
    std::memcpy(bytes.data(), Magic.data(), Magic.size());
    std::memcpy(bytes.data() + 8, &header.kind, 4);
    std::memcpy(bytes.data() + 12, &header.sampleRateHz, 4);
    std::memcpy(bytes.data() + 16, &header.channelCount, 4);
    std::memcpy(bytes.data() + 24, &header.valueCount, 8);
    return bytes;
}

// Checks length and magic only. Whether the kind, count and format make sense is left to the
// callers.
std::optional<Header> parseHeader(std::span<const unsigned char> bytes)
{
    // The size test has to come first: std::equal reads eight bytes without knowing where the span
    // ends, and the copies below reach up to byte 31.
    if (bytes.size() < DecodedStreamHeaderBytes
        || !std::equal(Magic.begin(), Magic.end(), bytes.begin()))
        return std::nullopt;
    Header header;
    std::memcpy(&header.kind, bytes.data() + 8, 4);
    std::memcpy(&header.sampleRateHz, bytes.data() + 12, 4);
    std::memcpy(&header.channelCount, bytes.data() + 16, 4);
    std::memcpy(&header.valueCount, bytes.data() + 24, 8);
    return header;
}

// One write may take only part of the data, as a pipe can, so this goes on from where the last one
// stopped.
bool writeAll(int fd, const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        // A signal arrived before any byte was taken, so the same range is tried again.
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

// Tells a reader how many bytes to collect, not whether they are valid: a zero count passes here,
// and so does any rate or channel count. Four samples give 32 + 4 * 4 = 48.
std::optional<std::size_t> decodedStreamLength(std::span<const unsigned char> header)
{
    const std::optional<Header> parsed = parseHeader(header);
    if (!parsed)
        return std::nullopt;
    // The count is bounded before it is used in arithmetic, so a huge one cannot wrap round to a
    // short length.
    if (parsed->kind == ErrorKind && parsed->valueCount <= MaxDecodedStreamErrorBytes)
        return DecodedStreamHeaderBytes + std::size_t(parsed->valueCount);
    if (parsed->kind == SoundKind && parsed->valueCount <= MaxDecodedSamples)
        return DecodedStreamHeaderBytes + std::size_t(parsed->valueCount) * sizeof(float);
    return std::nullopt;
}

bool writeDecodedStream(int fd, const DecodeResult &result)
{
    Header header;
    if (result.ok()) {
        header.kind = SoundKind;
        header.sampleRateHz = result.sound.sampleRateHz;
        header.channelCount = result.sound.channelCount;
        header.valueCount = result.sound.samples.size();
        const auto head = headerBytes(header);
        return writeAll(fd, head.data(), head.size())
            && writeAll(fd, result.sound.samples.data(),
                        result.sound.samples.size() * sizeof(float));
    }
    // The header announces the cut length, so it matches the body: a 5000-byte text is sent as
    // 4096.
    const std::size_t textBytes = std::min(result.error.size(), MaxDecodedStreamErrorBytes);
    header.kind = ErrorKind;
    header.valueCount = textBytes;
    const auto head = headerBytes(header);
    return writeAll(fd, head.data(), head.size()) && writeAll(fd, result.error.data(), textBytes);
}

// The body must have exactly the announced size, so both missing and trailing bytes are refused. A
// NaN sample is refused as well, since it fails both range comparisons.
std::optional<DecodeResult> readDecodedStream(std::span<const unsigned char> bytes)
{
    const std::optional<Header> header = parseHeader(bytes);
    if (!header)
        return std::nullopt;
    const std::span<const unsigned char> body = bytes.subspan(DecodedStreamHeaderBytes);
    DecodeResult result;
    if (header->kind == ErrorKind) {
        if (header->valueCount == 0 || header->valueCount > MaxDecodedStreamErrorBytes
            || body.size() != header->valueCount)
            return std::nullopt;
        result.error.assign(reinterpret_cast<const char *>(body.data()), body.size());
        return result;
    }
    // The channel count is tested before the modulo, which would otherwise divide by zero. With 2
    // channels, 6 values pass as 3 frames if the body has 24 bytes; 7 values are refused.
    if (header->kind != SoundKind || header->sampleRateHz < 1 || header->channelCount < 1
        || header->valueCount == 0 || header->valueCount > MaxDecodedSamples
        || header->valueCount % static_cast<std::uint64_t>(header->channelCount) != 0
        || body.size() != header->valueCount * sizeof(float))
        return std::nullopt;
    std::vector<float> &samples = result.sound.samples;
    // By now the count matches the bytes present, so a false header cannot cause a large
    // allocation.
    samples.resize(static_cast<std::size_t>(header->valueCount));
    std::memcpy(samples.data(), body.data(), body.size());
    // The decoder already keeps every value within -1..1; a stream that does not is not one of
    // its own.
    if (!std::all_of(samples.begin(), samples.end(),
                     [](float sample) { return sample >= -1.0f && sample <= 1.0f; }))
        return std::nullopt;
    result.sound.sampleRateHz = header->sampleRateHz;
    result.sound.channelCount = header->channelCount;
    return result;
}

int runDecoder(const char *path, int fd)
{
    // A failed decode still exits with 0 once its error text is written; 1 means the stream itself
    // could not be delivered.
    return writeDecodedStream(fd, decodeSoundFile(path)) ? 0 : 1;
}

}  // namespace ulmetra::sound
