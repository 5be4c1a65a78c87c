// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// The chime that ulmetra ships as timeup.wav, as the build wrote it: a short, clear sound that
// plays everywhere the program's decoder and a laptop's speakers do, without clipping or clicks.

#include <QByteArray>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <vector>

namespace {

// In-place radix-2 FFT; values.size() must be a power of two.
void fourierTransform(std::vector<std::complex<double>> &values)
{
    const std::size_t size = values.size();
    for (std::size_t i = 1, j = 0; i < size; ++i) {
        std::size_t bit = size >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        if (i < j)
            std::swap(values[i], values[j]);
    }
    for (std::size_t length = 2; length <= size; length <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * std::numbers::pi / double(length));
        for (std::size_t start = 0; start < size; start += length) {
            std::complex<double> twiddle = 1.0;
            for (std::size_t k = 0; k < length / 2; ++k) {
                const std::complex<double> even = values[start + k];
                const std::complex<double> odd = values[start + k + length / 2] * twiddle;
                values[start + k] = even + odd;
                values[start + k + length / 2] = even - odd;
                twiddle *= step;
            }
        }
    }
}

double decibels(double ratio)
{
    return 20.0 * std::log10(ratio);
}

}  // namespace

class TimeUpChimeTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void open_withLibsndfile_isShortPcmWav();
    void peak_isAtMostMinusOneDbfs();
    void ends_fadeFromAndToSilence();
    void level_isLoudForOverASecond();
    void spectrum_mostEnergyAbove400Hz();
    void generator_rerun_writesSameBytes();

private:
    // Frame i of channel 0, in -1..1.
    double sample(std::size_t frame) const
    {
        return m_samples[frame * std::size_t(m_info.channels)] / 32768.0;
    }
    std::size_t frames(double seconds) const { return std::size_t(seconds * m_info.samplerate); }
    double peakOver(std::size_t firstFrame, std::size_t frameCount) const
    {
        double peak = 0.0;
        for (std::size_t i = firstFrame; i < firstFrame + frameCount; ++i)
            peak = std::max(peak, std::abs(sample(i)));
        return peak;
    }

    SF_INFO m_info {};
    std::vector<short> m_samples;  // interleaved, as stored
    std::size_t m_frameCount = 0;
    double m_peak = 0.0;  // of all channels, in -1..1
};

void TimeUpChimeTest::initTestCase()
{
    SNDFILE *file = sf_open(ULMETRA_CHIME_FILE, SFM_READ, &m_info);
    QVERIFY2(file, sf_strerror(nullptr));
    m_frameCount = std::size_t(m_info.frames);
    m_samples.resize(m_frameCount * std::size_t(m_info.channels));
    const sf_count_t read = sf_readf_short(file, m_samples.data(), m_info.frames);
    sf_close(file);
    QCOMPARE(read, m_info.frames);
    for (const short value : m_samples)
        m_peak = std::max(m_peak, std::abs(value / 32768.0));
}

void TimeUpChimeTest::open_withLibsndfile_isShortPcmWav()
{
    QCOMPARE(m_info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    QVERIFY2(m_info.samplerate == 44100 || m_info.samplerate == 48000,
             qPrintable(QString::number(m_info.samplerate)));
    QVERIFY(m_info.channels >= 1 && m_info.channels <= 2);
    const double seconds = double(m_frameCount) / m_info.samplerate;
    QVERIFY2(seconds >= 1.5 && seconds <= 3.0, qPrintable(QString::number(seconds)));
}

void TimeUpChimeTest::peak_isAtMostMinusOneDbfs()
{
    QVERIFY2(decibels(m_peak) <= -1.0, qPrintable(QString::number(decibels(m_peak))));
    // Not needlessly quiet either: it has to be heard across a room.
    QVERIFY2(decibels(m_peak) >= -3.0, qPrintable(QString::number(decibels(m_peak))));
}

// A sound that jumps out of or into silence clicks: it rises over the first milliseconds and has
// faded to nothing when it stops.
void TimeUpChimeTest::ends_fadeFromAndToSilence()
{
    QCOMPARE(m_samples.front(), short(0));
    QCOMPARE(m_samples.back(), short(0));
    const double firstMillisecond = peakOver(0, frames(0.001));
    const double lastTenMilliseconds = peakOver(m_frameCount - frames(0.01), frames(0.01));
    QVERIFY2(firstMillisecond < 0.25 * m_peak, qPrintable(QString::number(firstMillisecond)));
    QVERIFY2(lastTenMilliseconds < 0.01 * m_peak, qPrintable(QString::number(lastTenMilliseconds)));
}

void TimeUpChimeTest::level_isLoudForOverASecond()
{
    // 10 ms windows louder than -26 dBFS RMS, as the playback tests count what is heard.
    const std::size_t window = frames(0.01);
    int loudWindows = 0;
    for (std::size_t start = 0; start + window <= m_frameCount; start += window) {
        double squares = 0.0;
        for (std::size_t i = start; i < start + window; ++i)
            squares += sample(i) * sample(i);
        if (std::sqrt(squares / double(window)) > 0.05)
            ++loudWindows;
    }
    QVERIFY2(loudWindows >= 100, qPrintable(QString::number(loudWindows)));
}

// Laptop speakers play little below 400 Hz; a chime whose energy sat there would be faint.
void TimeUpChimeTest::spectrum_mostEnergyAbove400Hz()
{
    std::size_t size = 1;
    while (size < m_frameCount)
        size <<= 1;
    std::vector<std::complex<double>> spectrum(size);
    for (std::size_t i = 0; i < m_frameCount; ++i)
        spectrum[i] = sample(i);
    fourierTransform(spectrum);

    // Bins up to half the size cover 0 Hz to half the rate; the other half mirrors them.
    double below = 0.0;
    double total = 0.0;
    for (std::size_t bin = 0; bin <= size / 2; ++bin) {
        const double energy = std::norm(spectrum[bin]);
        total += energy;
        if (double(bin) * m_info.samplerate / double(size) < 400.0)
            below += energy;
    }
    QVERIFY(total > 0.0);
    QVERIFY2(below / total < 0.1, qPrintable(QString::number(below / total)));
}

// The build writes the chime afresh on every machine; it must be the same sound everywhere.
void TimeUpChimeTest::generator_rerun_writesSameBytes()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString again = dir.filePath(QStringLiteral("timeup.wav"));
    QCOMPARE(QProcess::execute(QStringLiteral(ULMETRA_CHIME_GENERATOR), {again}), 0);

    QFile built(QStringLiteral(ULMETRA_CHIME_FILE));
    QFile rerun(again);
    QVERIFY(built.open(QIODevice::ReadOnly));
    QVERIFY(rerun.open(QIODevice::ReadOnly));
    QVERIFY(built.readAll() == rerun.readAll());
}

QTEST_GUILESS_MAIN(TimeUpChimeTest)
#include "timeupchime_test.moc"
