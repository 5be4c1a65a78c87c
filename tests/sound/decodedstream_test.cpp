// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// The stream from the decoder program to the program: what is written reads back exactly, and
// anything else that comes through the pipe (a stream cut short, too long, or not one at all) is
// refused rather than played.

#include "decodedstream.h"

#include <QTest>

#include <unistd.h>

#include <cstring>
#include <limits>

using ulmetra::sound::DecodedStreamHeaderBytes;
using ulmetra::sound::decodedStreamLength;
using ulmetra::sound::DecodeResult;
using ulmetra::sound::readDecodedStream;
using ulmetra::sound::writeDecodedStream;

namespace {

// Captures what writeDecodedStream() puts on a descriptor by way of a real pipe, then hands the
// bytes to decodedStreamLength() and readDecodedStream() as a span. Refused streams are mostly
// made from a captured good one, by cutting, adding or overwriting bytes. The pipe is read only
// after the writer has returned, so a test stream must fit in the pipe's buffer; a larger one
// would block the write for ever.
QByteArray streamOf(const DecodeResult &result)
{
    int ends[2];
    if (::pipe(ends) != 0)
        qFatal("no pipe");
    const bool written = writeDecodedStream(ends[1], result);
    ::close(ends[1]);
    QByteArray bytes;
    char buffer[4096];
    // read() gives 0 only once no write end is open, so the loop ends because ends[1] was closed
    // above.
    for (ssize_t got; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;)
        bytes.append(buffer, got);
    ::close(ends[0]);
    if (!written)
        qFatal("stream not written");
    return bytes;
}

std::span<const unsigned char> span(const QByteArray &bytes)
{
    // A view, not a copy: the byte array must outlive it and stay unchanged.
    return {reinterpret_cast<const unsigned char *>(bytes.constData()), std::size_t(bytes.size())};
}

DecodeResult stereoSound()
{
    DecodeResult result;
    // Six interleaved values make three stereo frames, with both limits, 1 and -1, among them.
    result.sound.samples = {0.5f, -0.5f, 1.0f, -1.0f, 0.0f, 0.25f};
    result.sound.sampleRateHz = 44100;
    result.sound.channelCount = 2;
    return result;
}

// The stream of stereoSound() with the 4 bytes at offset replaced by value.
template<typename T> QByteArray patched(qsizetype offset, T value)
{
    QByteArray bytes = streamOf(stereoSound());
    // T sets how many bytes are replaced, so callers name it: one for char, eight for
    // std::uint64_t. The bytes go in as the host orders them.
    std::memcpy(bytes.data() + offset, &value, sizeof value);
    return bytes;
}

}  // namespace

class DecodedStreamTest : public QObject
{
    Q_OBJECT

private slots:
    void write_thenRead_givesSameResult_data()
    {
        QTest::addColumn<bool>("isSound");
        QTest::newRow("a stereo sound") << true;
        QTest::newRow("an error text") << false;
    }

    void write_thenRead_givesSameResult()
    {
        QFETCH(bool, isSound);
        DecodeResult written = stereoSound();
        if (!isSound) {
            written = {};
            written.error = "ファイルを読み取れません";
        }
        const QByteArray bytes = streamOf(written);
        // The header alone must tell the length of the whole stream, header included.
        QCOMPARE(decodedStreamLength(span(bytes).first(DecodedStreamHeaderBytes)),
                 std::optional<std::size_t>(std::size_t(bytes.size())));
        const std::optional<DecodeResult> read = readDecodedStream(span(bytes));
        QVERIFY(read.has_value());
        QCOMPARE(read->error, written.error);
        QCOMPARE(read->sound.samples, written.sound.samples);
        QCOMPARE(read->sound.sampleRateHz, written.sound.sampleRateHz);
        QCOMPARE(read->sound.channelCount, written.sound.channelCount);
    }

    void read_notOneWholeStream_refuses_data()
    {
        QTest::addColumn<QByteArray>("bytes");

        const QByteArray whole = streamOf(stereoSound());
        QTest::newRow("nothing") << QByteArray();
        QTest::newRow("header cut short") << whole.left(DecodedStreamHeaderBytes - 1);
        QTest::newRow("last sample cut short") << whole.chopped(1);
        QTest::newRow("a byte too many") << whole + '\0';
        QTest::newRow("another magic") << patched<char>(0, 'X');
        QTest::newRow("unknown kind") << patched<std::uint32_t>(8, 3);
        QTest::newRow("no sample rate") << patched<std::int32_t>(12, 0);
        // 6 % -2 is 0, so a check for whole frames alone would accept this count.
        QTest::newRow("negative channel count") << patched<std::int32_t>(16, -2);
        // Six values over four channels leave two over.
        QTest::newRow("values not whole frames") << patched<std::int32_t>(16, 4);
        // This is 2^62 - 1 values: at 4 bytes each they take 2^64 - 4 bytes, which still fits, but
        // adding the header's size wraps round to a small number.
        QTest::newRow("count beyond the size limit")
            << patched<std::uint64_t>(24, std::numeric_limits<std::uint64_t>::max() / 4);
        QTest::newRow("sample above 1") << patched<float>(DecodedStreamHeaderBytes, 1.5f);
        // Comparisons with NaN are false, so a test for values beyond the limits would not catch
        // it.
        QTest::newRow("NaN sample")
            << patched<float>(DecodedStreamHeaderBytes, std::numeric_limits<float>::quiet_NaN());
        // Cutting off the one byte of text and zeroing the 8-byte count keeps length and header in
        // agreement, so the stream is not merely one cut short.
        DecodeResult error;
        error.error = "x";
        QByteArray emptyError = streamOf(error);
        emptyError.chop(1);
        std::memset(emptyError.data() + 24, 0, 8);
        QTest::newRow("empty error text") << emptyError;
    }

    void read_notOneWholeStream_refuses()
    {
        QFETCH(QByteArray, bytes);
        QVERIFY(!readDecodedStream(span(bytes)).has_value());
    }
};

QTEST_GUILESS_MAIN(DecodedStreamTest)
#include "decodedstream_test.moc"
