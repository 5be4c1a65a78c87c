// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "soundfile.h"

#include <sndfile.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <system_error>

namespace ulmetra::sound {

namespace {

struct SndfileCloser
{
    void operator()(SNDFILE *file) const { sf_close(file); }
};
using SndfileHandle = std::unique_ptr<SNDFILE, SndfileCloser>;

constexpr const char *EmptyFile = "ファイルが空です（0 バイト）";

DecodeResult failure(std::string error)
{
    DecodeResult result;
    result.error = error.empty() ? std::string("原因不明のエラー") : std::move(error);
    return result;
}

// libsndfile keeps the reason for a failed open in its last-error slot, so it is read right after
// the failing call.
DecodeResult openFailure()
{
    const char *text = sf_strerror(nullptr);
    return failure(text ? text : "");
}

DecodeResult decodeOpened(SNDFILE *file, const SF_INFO &info)
{
    if (info.channels < 1)
        return failure("チャンネル数が 0 です");
    if (info.samplerate < 1)
        return failure("サンプリング周波数が 0 です");

    // Read in blocks until the data ends instead of trusting the header's frame count: a
    // truncated file holds fewer frames, a corrupt header may claim absurdly many.
    constexpr sf_count_t BlockFrames = 4096;
    const auto channels = static_cast<std::size_t>(info.channels);
    DecodeResult result;
    std::vector<float> &samples = result.sound.samples;
    for (;;) {
        const std::size_t used = samples.size();
        if (used > MaxDecodedSamples)
            return failure(DecodedSoundTooLarge);
        samples.resize(used + BlockFrames * channels);
        const sf_count_t read = sf_readf_float(file, samples.data() + used, BlockFrames);
        samples.resize(used + static_cast<std::size_t>(std::max<sf_count_t>(read, 0)) * channels);
        if (read < BlockFrames)
            break;
    }
    if (samples.size() > MaxDecodedSamples)
        return failure(DecodedSoundTooLarge);
    if (sf_error(file) != SF_ERR_NO_ERROR && samples.empty())
        return failure(sf_strerror(file));
    if (samples.empty())
        return failure("音声データがありません");

    // Float files may hold values outside -1..1, infinities or NaNs; the sound output gets none.
    for (float &sample : samples)
        sample = std::isnan(sample) ? 0.0f : std::clamp(sample, -1.0f, 1.0f);

    samples.shrink_to_fit();
    result.sound.sampleRateHz = info.samplerate;
    result.sound.channelCount = info.channels;
    return result;
}

// A read-only view of bytes in memory for libsndfile's virtual I/O.
struct MemoryReader
{
    std::span<const unsigned char> bytes;
    sf_count_t position = 0;

    sf_count_t size() const { return static_cast<sf_count_t>(bytes.size()); }
};

MemoryReader &reader(void *userData)
{
    return *static_cast<MemoryReader *>(userData);
}

sf_count_t readerLength(void *userData)
{
    return reader(userData).size();
}

sf_count_t readerSeek(sf_count_t offset, int whence, void *userData)
{
    MemoryReader &memory = reader(userData);
    sf_count_t base = 0;
    if (whence == SEEK_CUR)
        base = memory.position;
    else if (whence == SEEK_END)
        base = memory.size();
    else if (whence != SEEK_SET)
        return -1;
    // Offsets come from file headers, so the sum is checked before it is formed. As with a real
    // file, a position past the end is allowed and reads nothing there.
    if ((offset > 0 && base > std::numeric_limits<sf_count_t>::max() - offset) || base + offset < 0)
        return -1;
    memory.position = base + offset;
    return memory.position;
}

sf_count_t readerRead(void *destination, sf_count_t count, void *userData)
{
    MemoryReader &memory = reader(userData);
    if (count <= 0 || memory.position >= memory.size())
        return 0;
    const sf_count_t available = std::min(count, memory.size() - memory.position);
    std::memcpy(destination, memory.bytes.data() + memory.position,
                static_cast<std::size_t>(available));
    memory.position += available;
    return available;
}

sf_count_t readerWrite(const void *, sf_count_t, void *)
{
    return 0;
}

sf_count_t readerTell(void *userData)
{
    return reader(userData).position;
}

}  // namespace

std::string soundFileProblem(const std::string &path)
{
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::generic_category().message(errno);
    struct stat status
    { };
    const bool known = ::fstat(fd, &status) == 0;
    const int statError = errno;
    ::close(fd);
    // libsndfile says only "Format not recognised." for these, and would wait forever on a FIFO.
    if (!known)
        return std::generic_category().message(statError);
    if (S_ISDIR(status.st_mode))
        return "フォルダーであり、音声ファイルではありません";
    if (!S_ISREG(status.st_mode))
        return "通常のファイルではありません";
    if (status.st_size == 0)
        return EmptyFile;
    return {};
}

DecodeResult decodeSoundFile(const std::string &path)
{
    std::string problem = soundFileProblem(path);
    if (!problem.empty())
        return failure(std::move(problem));

    SF_INFO info {};
    const SndfileHandle file(sf_open(path.c_str(), SFM_READ, &info));
    if (!file)
        return openFailure();
    return decodeOpened(file.get(), info);
}

DecodeResult decodeSoundBytes(std::span<const unsigned char> bytes)
{
    if (bytes.empty())
        return failure(EmptyFile);
    SF_VIRTUAL_IO io {readerLength, readerSeek, readerRead, readerWrite, readerTell};
    MemoryReader memory {bytes};
    SF_INFO info {};
    const SndfileHandle file(sf_open_virtual(&io, SFM_READ, &info, &memory));
    if (!file)
        return openFailure();
    return decodeOpened(file.get(), info);
}

}  // namespace ulmetra::sound
