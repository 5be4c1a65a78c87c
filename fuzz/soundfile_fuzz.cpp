// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// Any bytes as "timeup.wav": decoding either gives a playable sound or fails with a text, never
// crashes or leaks. The bytes go through both ways in: written to a real timeup.wav and read by
// path, as at time-up, and handed over in memory; the two must agree.
//
// libsndfile never returns from sf_open on some malformed files. The program bounds that by
// decoding in a process of its own, and so does this target: each input is first decoded in a
// child process, with the decoder program's own code, whose stream must be read back intact. A
// child that does not finish in time is killed, and the input goes no further (the program reports
// it the same way). Otherwise the input is decoded again here, where coverage guides the fuzzer,
// and both must say the same. The same bytes are also read as a decoder's stream, which must never
// be taken for more than it is.

#include "decodedstream.h"
#include "fuzzcheck.h"
#include "soundfile.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

using ulmetra::fuzz::check;
using ulmetra::ui::sound::DecodeResult;

namespace {

// Inputs of the fuzzer's size decode in milliseconds even under the sanitizers (the program itself
// waits 1.5 s for its decoder); mutants of a file that hangs libsndfile hang too, each costing
// this.
constexpr auto DecodeBound = std::chrono::milliseconds(500);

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

// A child process that decodes the file at path on request with the decoder program's code and
// writes the stream back. Forking for every input would copy the fuzzer's memory each time, so it
// is forked once, and again only after it was killed. Only this thread allocates memory, so the
// child may use the allocator after fork().
class DecoderChild
{
public:
    explicit DecoderChild(std::string path)
        : m_path(std::move(path))
    {
        // A child that died is told by a failed write instead.
        ::signal(SIGPIPE, SIG_IGN);
    }
    ~DecoderChild() { stop(); }
    DecoderChild(const DecoderChild &) = delete;
    DecoderChild &operator=(const DecoderChild &) = delete;

    // The stream for the file as it is now, or nothing when the child did not deliver it within
    // DecodeBound; it is killed then.
    std::optional<std::vector<unsigned char>> decode()
    {
        if (m_pid < 0)
            start();
        const char request = 'd';
        check(::write(m_requests, &request, 1) == 1, "the decoder child takes a request");
        const auto deadline = std::chrono::steady_clock::now() + DecodeBound;
        std::vector<unsigned char> stream(ulmetra::ui::sound::DecodedStreamHeaderBytes);
        if (!readFully(stream.data(), stream.size(), deadline)) {
            stop();
            return std::nullopt;
        }
        const auto length = ulmetra::ui::sound::decodedStreamLength(stream);
        check(length.has_value(), "the decoder's stream starts with a header");
        stream.resize(*length);
        const std::size_t header = ulmetra::ui::sound::DecodedStreamHeaderBytes;
        if (!readFully(stream.data() + header, *length - header, deadline)) {
            stop();
            return std::nullopt;
        }
        return stream;
    }

private:
    void start()
    {
        int requests[2];
        int replies[2];
        check(::pipe2(requests, O_CLOEXEC) == 0 && ::pipe2(replies, O_CLOEXEC) == 0,
              "pipes can be made");
        m_pid = ::fork();
        check(m_pid >= 0, "a child can be started");
        if (m_pid == 0) {
            ::close(requests[1]);
            ::close(replies[0]);
            char request = 0;
            while (::read(requests[0], &request, 1) == 1) {
                if (!ulmetra::ui::sound::writeDecodedStream(
                        replies[1], ulmetra::ui::sound::decodeSoundFile(m_path)))
                    ::_exit(1);
            }
            ::_exit(0);
        }
        ::close(requests[0]);
        ::close(replies[1]);
        m_requests = requests[1];
        m_replies = replies[0];
    }

    void stop()
    {
        if (m_pid < 0)
            return;
        ::close(m_requests);
        ::close(m_replies);
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    // False when the deadline passed first.
    bool readFully(unsigned char *to, std::size_t size,
                   std::chrono::steady_clock::time_point deadline)
    {
        while (size > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                return false;
            pollfd wait {m_replies, POLLIN, 0};
            if (::poll(&wait, 1, int(left.count())) <= 0)
                continue;
            const ssize_t got = ::read(m_replies, to, size);
            check(got > 0, "the decoder child stays alive");
            to += got;
            size -= std::size_t(got);
        }
        return true;
    }

    std::string m_path;
    pid_t m_pid = -1;
    int m_requests = -1;
    int m_replies = -1;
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

    // Whatever a decoder's stream may hold, reading it yields a valid outcome or nothing.
    if (const auto read = ulmetra::ui::sound::readDecodedStream(std::span(data, size)))
        checkOutcome(*read);

    static DecoderChild decoder(wav.string());
    const auto stream = decoder.decode();
    if (!stream)
        return 0;
    const auto fromChild = ulmetra::ui::sound::readDecodedStream(*stream);
    check(fromChild.has_value(), "the decoder's stream reads back");

    const DecodeResult fromFile = ulmetra::ui::sound::decodeSoundFile(wav.string());
    checkOutcome(fromFile);
    check(fromChild->error == fromFile.error && fromChild->sound.samples == fromFile.sound.samples
              && fromChild->sound.sampleRateHz == fromFile.sound.sampleRateHz
              && fromChild->sound.channelCount == fromFile.sound.channelCount,
          "the decoder process and the decoder here agree");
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
