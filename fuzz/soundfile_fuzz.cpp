// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// Any bytes as "timeup.wav": decoding either gives a playable sound or fails with a text, never
// crashes or leaks. The bytes go through both ways in: written to a file and read by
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
#include <sys/mman.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <vector>

using ulmetra::fuzz::check;
using ulmetra::sound::DecodeResult;

namespace {

// The child may spend this much CPU time on one input; inputs of the fuzzer's size need a few
// milliseconds even under the sanitizers, and every mutant of a file that hangs libsndfile costs
// this much. CPU time rather than the clock, so that a busy machine does not turn a slow input into
// a hang in one run and not in the next (the program itself waits 1.5 s of the clock).
constexpr long DecodeCpuBoundUs = 500'000;
// Only a child stopped in the kernel takes longer than this.
constexpr auto ReplyBound = std::chrono::seconds(30);

// The plumbing to the child is left out of coverage: how many reads a reply takes depends on the
// machine's timing, and counted loop turns would make runs from the same seed differ.
#define ULMETRA_NO_COVERAGE __attribute__((no_sanitize("coverage")))

// The file the bytes are written to, as timeup.wav would be. It lives in memory, one per
// fuzzing process, so parallel runs never share it, and its path (/proc/self/fd/N) is the same in
// every run: a random folder name would reach libFuzzer's table of compared strings and make runs
// from the same seed differ.
class SoundFile
{
public:
    SoundFile()
        : m_fd(::memfd_create("timeup.wav", 0))
    {
        check(m_fd >= 0, "an in-memory file can be made");
        m_path = "/proc/self/fd/" + std::to_string(m_fd);
    }
    ~SoundFile() { ::close(m_fd); }
    SoundFile(const SoundFile &) = delete;
    SoundFile &operator=(const SoundFile &) = delete;

    void write(const std::uint8_t *data, std::size_t size) const
    {
        check(::ftruncate(m_fd, 0) == 0, "timeup.wav can be emptied");
        check(size == 0 || ::pwrite(m_fd, data, size, 0) == ssize_t(size),
              "timeup.wav is written whole");
    }

    const std::string &path() const { return m_path; }

private:
    int m_fd;
    std::string m_path;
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

    // The stream for the file as it is now, or nothing when the child used up DecodeCpuBoundUs
    // on it (or, stopped, took ReplyBound) and so was ended.
    ULMETRA_NO_COVERAGE std::optional<std::vector<unsigned char>> decode()
    {
        if (m_pid < 0)
            start();
        const char request = 'd';
        check(::write(m_requests, &request, 1) == 1, "the decoder child takes a request");
        const auto deadline = std::chrono::steady_clock::now() + ReplyBound;
        std::vector<unsigned char> stream(ulmetra::sound::DecodedStreamHeaderBytes);
        if (!readFully(stream.data(), stream.size(), deadline)) {
            stop();
            return std::nullopt;
        }
        const auto length = ulmetra::sound::decodedStreamLength(stream);
        check(length.has_value(), "the decoder's stream starts with a header");
        stream.resize(*length);
        const std::size_t header = ulmetra::sound::DecodedStreamHeaderBytes;
        if (!readFully(stream.data() + header, *length - header, deadline)) {
            stop();
            return std::nullopt;
        }
        return stream;
    }

private:
    ULMETRA_NO_COVERAGE void start()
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
            // The CPU timer ends the child with SIGPROF once an input has used up its bound.
            ::signal(SIGPROF, SIG_DFL);
            char request = 0;
            while (::read(requests[0], &request, 1) == 1) {
                itimerval bound {};
                bound.it_value.tv_sec = DecodeCpuBoundUs / 1'000'000;
                bound.it_value.tv_usec = DecodeCpuBoundUs % 1'000'000;
                ::setitimer(ITIMER_PROF, &bound, nullptr);
                const DecodeResult result = ulmetra::sound::decodeSoundFile(m_path);
                const itimerval off {};
                ::setitimer(ITIMER_PROF, &off, nullptr);
                if (!ulmetra::sound::writeDecodedStream(replies[1], result))
                    ::_exit(1);
            }
            ::_exit(0);
        }
        ::close(requests[0]);
        ::close(replies[1]);
        m_requests = requests[1];
        m_replies = replies[0];
    }

    ULMETRA_NO_COVERAGE void stop()
    {
        if (m_pid < 0)
            return;
        ::close(m_requests);
        ::close(m_replies);
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

    // False when the child ran out of CPU time or the deadline passed first.
    ULMETRA_NO_COVERAGE bool readFully(unsigned char *to, std::size_t size,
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
            if (got <= 0) {
                int status = 0;
                check(::waitpid(m_pid, &status, 0) == m_pid, "the child is reaped");
                m_pid = -1;
                ::close(m_requests);
                ::close(m_replies);
                check(WIFSIGNALED(status) && WTERMSIG(status) == SIGPROF,
                      "the decoder child stays alive");
                return false;
            }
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
    check(sound.samples.size() <= ulmetra::sound::MaxDecodedSamples, "within the size limit");
    for (float sample : sound.samples)
        check(sample >= -1.0f && sample <= 1.0f, "samples within -1..1, no NaN");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const SoundFile wav;
    wav.write(data, size);

    // Whatever a decoder's stream may hold, reading it yields a valid outcome or nothing.
    if (const auto read = ulmetra::sound::readDecodedStream(std::span(data, size)))
        checkOutcome(*read);

    static DecoderChild decoder(wav.path());
    const auto stream = decoder.decode();
    if (!stream)
        return 0;
    const auto fromChild = ulmetra::sound::readDecodedStream(*stream);
    check(fromChild.has_value(), "the decoder's stream reads back");

    const DecodeResult fromFile = ulmetra::sound::decodeSoundFile(wav.path());
    checkOutcome(fromFile);
    check(fromChild->error == fromFile.error && fromChild->sound.samples == fromFile.sound.samples
              && fromChild->sound.sampleRateHz == fromFile.sound.sampleRateHz
              && fromChild->sound.channelCount == fromFile.sound.channelCount,
          "the decoder process and the decoder here agree");
    const DecodeResult fromMemory = ulmetra::sound::decodeSoundBytes(std::span(data, size));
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
