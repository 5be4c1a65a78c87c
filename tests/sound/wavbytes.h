// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstdint>

namespace ulmetra::test {

// WAVE format tags of the fmt chunk.
enum class WavEncoding : std::uint16_t { Pcm = 1, Float = 3, MuLaw = 7 };

// A canonical 44-byte RIFF/WAVE header followed by data. declaredDataBytes is what the header
// claims the data chunk holds (negative: data's real size), so headers can lie about truncation.
inline QByteArray wavBytes(WavEncoding encoding, int channels, int sampleRateHz, int bitsPerSample,
                           const QByteArray &data, qint64 declaredDataBytes = -1)
{
    const auto put16 = [](QByteArray &out, int value) {
        char bytes[2];
        qToLittleEndian(static_cast<quint16>(value), bytes);
        out.append(bytes, 2);
    };
    const auto put32 = [](QByteArray &out, qint64 value) {
        char bytes[4];
        qToLittleEndian(static_cast<quint32>(value), bytes);
        out.append(bytes, 4);
    };
    const qint64 dataBytes = declaredDataBytes < 0 ? data.size() : declaredDataBytes;
    const int blockAlign = channels * bitsPerSample / 8;
    QByteArray out("RIFF");
    put32(out, 36 + dataBytes);
    out.append("WAVEfmt ");
    put32(out, 16);
    put16(out, static_cast<int>(encoding));
    put16(out, channels);
    put32(out, sampleRateHz);
    put32(out, qint64(sampleRateHz) * blockAlign);
    put16(out, blockAlign);
    put16(out, bitsPerSample);
    out.append("data");
    put32(out, dataBytes);
    out.append(data);
    return out;
}

// Mono 16-bit PCM data: count samples, all of one value.
inline QByteArray pcm16Samples(qint16 value, int count)
{
    QByteArray data;
    for (int i = 0; i < count; ++i) {
        char bytes[2];
        qToLittleEndian(value, bytes);
        data.append(bytes, 2);
    }
    return data;
}

// A 56-byte RIFF/WAVE file on which libsndfile 1.2.0 (Debian 12) never returns from sf_open: its
// LIST chunk, declared 4 GiB long, holds an INFO list with one sub-chunk whose size, 0xfffffff8,
// wraps the parser's offset back onto that same sub-chunk, which it then reads again and again
// without touching the file. fuzz/corpus/soundfile keeps the same bytes.
inline QByteArray neverEndingWavBytes()
{
    return QByteArray(
        "RIFF0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0"
        "LIST\xff\xff\xff\xffINFOabcd\xf8\xff\xff\xff",
        56);
}

}  // namespace ulmetra::test
