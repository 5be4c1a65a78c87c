// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "soundfile.h"
#include "wavbytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <cmath>
#include <limits>
#include <memory>

using ulmetra::sound::DecodeResult;
using ulmetra::sound::decodeSoundBytes;
using ulmetra::sound::decodeSoundFile;
using ulmetra::test::pcm16Samples;
using ulmetra::test::wavBytes;
using ulmetra::test::WavEncoding;

namespace {

// Builds WAV bytes and other directory entries under one name in a temporary folder, then checks
// the samples or the error text that decoding gives. Where there are bytes to decode, most tests
// run them through both decodeSoundFile() and decodeSoundBytes() and hold the two to the same
// outcome. Entry says what stands at the path for a failure row. QtTest calls init() before each
// row, so no row meets what an earlier one left.
enum class Entry { File, Missing, Directory, Fifo };

std::span<const unsigned char> span(const QByteArray &bytes)
{
    // The span borrows the array's memory, so the array must stay alive and unchanged while it is
    // decoded.
    return {reinterpret_cast<const unsigned char *>(bytes.constData()),
            static_cast<std::size_t>(bytes.size())};
}

QByteArray floatSamples(std::initializer_list<float> values)
{
    QByteArray data;
    for (float value : values) {
        char bytes[4];
        // WAV data is little-endian whatever the host's order is.
        qToLittleEndian(value, bytes);
        data.append(bytes, 4);
    }
    return data;
}

QByteArray repeated(QByteArray unit, int count)
{
    return unit.repeated(count);
}

}  // namespace

class SoundFileTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Assigning the new folder destroys the old one and removes its contents, so mkdir() and
        // mkfifo() find the name free.
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    void decode_unplayableFile_describesWhy_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");

        const QByteArray tone = wavBytes(WavEncoding::Pcm, 1, 8000, 16, pcm16Samples(1000, 800));
        QTest::newRow("missing") << Entry::Missing << QByteArray() << "No such file or directory";
        QTest::newRow("a folder") << Entry::Directory << QByteArray() << "フォルダー";
        // Opening a FIFO for reading normally waits for a writer, and none comes here, so the kind
        // of file has to be found out without such an open.
        QTest::newRow("a FIFO, which would block")
            << Entry::Fifo << QByteArray() << "通常のファイル";
        QTest::newRow("empty") << Entry::File << QByteArray() << "ファイルが空です";
        QTest::newRow("garbage bytes")
            << Entry::File << QByteArray("MZ\x90\0 not a sound at all ").repeated(40)
            << "Format not recognised";
        // The RIFF header takes 12 bytes and the format chunk at least 24, so 30 bytes end before
        // a data chunk can start.
        QTest::newRow("header cut after 30 bytes")
            << Entry::File << tone.left(30) << "No 'data' chunk";
        QTest::newRow("zero channels")
            << Entry::File << wavBytes(WavEncoding::Pcm, 0, 8000, 16, QByteArray(400, 0))
            << "Channel count is zero";
        // A frame takes 2000 * 2 = 4000 bytes, so the data holds two whole frames and only the
        // channel count is out of bounds.
        QTest::newRow("2000 channels")
            << Entry::File << wavBytes(WavEncoding::Pcm, 2000, 8000, 16, QByteArray(8000, 0))
            << "Too many channels";
        QTest::newRow("valid header, no frames")
            << Entry::File << wavBytes(WavEncoding::Pcm, 1, 8000, 16, {})
            << "音声データがありません";
    }

    void decode_unplayableFile_describesWhy()
    {
        QFETCH(Entry, entry);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);

        // For Entry::Missing no branch below applies and the path stays empty.
        const QString path = m_dir->filePath(QStringLiteral("timeup.wav"));
        if (entry == Entry::File) {
            // The QFile closes at the end of this block, which flushes its buffer before the
            // decoder opens the path.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QCOMPARE(file.write(bytes), bytes.size());
        } else if (entry == Entry::Directory) {
            QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("timeup.wav")));
        } else if (entry == Entry::Fifo) {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        }

        const DecodeResult result = decodeSoundFile(path.toStdString());
        QVERIFY(!result.ok());
        QVERIFY2(QString::fromStdString(result.error).contains(expected), result.error.c_str());
        // A failed decoding must not hand over samples along with its error.
        QVERIFY(result.sound.samples.empty());

        // Only a regular file has contents to decode from memory. The texts must be equal, so the
        // file's error cannot name its path.
        if (entry == Entry::File) {
            const DecodeResult fromBytes = decodeSoundBytes(span(bytes));
            QCOMPARE(fromBytes.error, result.error);
            QVERIFY(fromBytes.sound.samples.empty());
        }
    }

    void decode_encodings_giveFloatLevels_data()
    {
        // 8-bit WAV samples are unsigned around 128, so 192 gives (192 - 128) / 128 = 0.5. 16-bit
        // ones are signed: 16384 / 32768 = 0.5.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("channels");
        QTest::addColumn<QList<float>>("firstFrame");

        // Each file holds 100 identical frames at 8000 Hz, all at half scale.
        QTest::newRow("8-bit unsigned PCM")
            << wavBytes(WavEncoding::Pcm, 1, 8000, 8, QByteArray(100, char(192))) << 1
            << QList<float> {0.5f};
        QTest::newRow("16-bit PCM")
            << wavBytes(WavEncoding::Pcm, 1, 8000, 16, pcm16Samples(16384, 100)) << 1
            << QList<float> {0.5f};
        // The length is passed because the first byte is zero and would end a plain C string.
        // Lowest byte first, the three bytes are 0x400000, and 4194304 / 8388608 = 0.5.
        QTest::newRow("24-bit PCM")
            << wavBytes(WavEncoding::Pcm, 1, 8000, 24, repeated(QByteArray("\0\0\x40", 3), 100))
            << 1 << QList<float> {0.5f};
        QTest::newRow("32-bit float")
            << wavBytes(WavEncoding::Float, 1, 8000, 32, repeated(floatSamples({0.5f}), 100)) << 1
            << QList<float> {0.5f};
        // Opposite signs show up swapped channels, and channels mixed together, which would cancel
        // to 0.
        QTest::newRow("16-bit PCM stereo, channels kept apart")
            << wavBytes(WavEncoding::Pcm, 2, 8000, 16,
                        repeated(pcm16Samples(16384, 1) + pcm16Samples(-16384, 1), 100))
            << 2 << QList<float> {0.5f, -0.5f};
    }

    void decode_encodings_giveFloatLevels()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, channels);
        QFETCH(QList<float>, firstFrame);

        const QString path = writeSound(bytes);
        for (const DecodeResult &result :
             {decodeSoundFile(path.toStdString()), decodeSoundBytes(span(bytes))}) {
            QVERIFY2(result.ok(), result.error.c_str());
            QCOMPARE(result.sound.sampleRateHz, 8000);
            QCOMPARE(result.sound.channelCount, channels);
            QCOMPARE(result.sound.frameCount(), std::size_t {100});
            for (std::size_t frame = 0; frame < 100; ++frame) {
                for (int channel = 0; channel < channels; ++channel) {
                    // Samples are interleaved: in stereo, channel 1 of frame 3 is at 3 * 2 + 1 =
                    // 7.
                    const float sample = result.sound.samples[frame * channels + channel];
                    QVERIFY2(std::abs(sample - firstFrame[channel]) < 0.01f,
                             qPrintable(QString::number(sample)));
                }
            }
        }
    }

    // A file cut short (an interrupted copy) still holds most of the sound, and a partial alarm
    // is better than none, so what is there is played.
    void decode_dataShorterThanHeaderSays_givesFramesPresent()
    {
        // The last argument is the data size the header claims: 2000 bytes, or 1000 frames of 2
        // bytes, while only 400 frames follow.
        const QByteArray bytes
            = wavBytes(WavEncoding::Pcm, 1, 8000, 16, pcm16Samples(8192, 400), 2 * 1000);
        const QString path = writeSound(bytes);
        for (const DecodeResult &result :
             {decodeSoundFile(path.toStdString()), decodeSoundBytes(span(bytes))}) {
            QVERIFY2(result.ok(), result.error.c_str());
            QCOMPARE(result.sound.frameCount(), std::size_t {400});
            // 8192 / 32768 = 0.25. A last sample at that level shows that the 600 absent frames
            // were not filled with silence.
            QCOMPARE(result.sound.samples.back(), 0.25f);
        }
    }

    void decode_floatsOutOfRange_areClampedAndNanSilenced()
    {
        const float inf = std::numeric_limits<float>::infinity();
        const float nan = std::numeric_limits<float>::quiet_NaN();
        // Values beyond the limits, infinities included, go to the nearer limit. NaN has no nearer
        // limit and becomes 0, and 0.25 must pass unchanged.
        const QByteArray bytes = wavBytes(WavEncoding::Float, 1, 8000, 32,
                                          floatSamples({2.0f, -3.0f, nan, inf, -inf, 0.25f}));
        const DecodeResult result = decodeSoundBytes(span(bytes));
        QVERIFY2(result.ok(), result.error.c_str());
        const std::vector<float> expected {1.0f, -1.0f, 0.0f, 1.0f, -1.0f, 0.25f};
        // NaN is unequal even to itself, so one left in the samples would fail this comparison.
        QCOMPARE(result.sound.samples, expected);
    }

private:
    QString writeSound(const QByteArray &bytes)
    {
        const QString path = m_dir->filePath(QStringLiteral("timeup.wav"));
        QFile file(path);
        // QVERIFY returns from its function without a value, which one returning a QString cannot
        // do, so a failed write ends the program instead.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }

    std::unique_ptr<QTemporaryDir> m_dir;  // fresh for every row
};

// Runs with a QCoreApplication, so no display is needed. The moc include below supplies the
// meta-object code for the Q_OBJECT class defined in this source.
QTEST_GUILESS_MAIN(SoundFileTest)
#include "soundfile_test.moc"
