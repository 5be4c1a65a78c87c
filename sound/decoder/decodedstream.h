// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "soundfile.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>

// How the decoder program (ulmetra-sound-decoder) hands a decoded sound to the program that
// started it. libsndfile may loop forever inside sf_open on some malformed files, and a thread
// stuck there can never be ended; a process can. So the program decodes "timeup.wav" in a process
// of its own, reads the result from its standard output and ends it when it takes too long.
//
// The stream is a fixed header (magic, kind, sample rate, channel count, value count, all in the
// machine's own byte order: both ends come from the same build) followed by the float samples or
// the UTF-8 error text. Nothing that arrives through it is trusted.
namespace ulmetra::sound {

inline constexpr std::size_t DecodedStreamHeaderBytes = 32;
// Error texts longer than this are cut.
inline constexpr std::size_t MaxDecodedStreamErrorBytes = 4096;
// No valid stream is longer; a reader stops listening beyond it.
inline constexpr std::size_t MaxDecodedStreamBytes
    = DecodedStreamHeaderBytes + MaxDecodedSamples * sizeof(float);

// How long the whole stream is, read from its first DecodedStreamHeaderBytes; nothing when they
// are not a header of one.
std::optional<std::size_t> decodedStreamLength(std::span<const unsigned char> header);

// Writes result to the file descriptor; false when the stream could not be written whole.
bool writeDecodedStream(int fd, const DecodeResult &result);

// The result a whole stream holds, or nothing when the bytes are not one complete, valid stream.
std::optional<DecodeResult> readDecodedStream(std::span<const unsigned char> bytes);

// What the decoder program does: decodes the file at path and writes the result to fd. Returns
// the program's exit status.
int runDecoder(const char *path, int fd);

}  // namespace ulmetra::sound
