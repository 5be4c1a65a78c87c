// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// A timer left running for ten million seconds (about 116 days) must end on exactly the right
// time and must not grow its memory on the way.

#include "fakeform.h"

#include <QTest>

#include <cstdio>
#include <malloc.h>
#include <memory>

#if defined(__SANITIZE_ADDRESS__)
#define ULMETRA_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ULMETRA_ASAN 1
#endif
#endif

#ifdef ULMETRA_ASAN
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

using namespace ulmetra::core;
using ulmetra::core::testing::FakeForm;

namespace {

constexpr std::int32_t TickCount = 10'000'000;
constexpr std::int32_t TicksPerCheckpoint = 1'000'000;

// Bytes the program holds on the heap. Resident memory would mislead under AddressSanitizer,
// whose quarantine keeps freed blocks mapped, so this asks the allocator in use for its live
// bytes instead.
std::size_t liveHeapBytes()
{
#ifdef ULMETRA_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    // Large blocks come from mmap and are counted apart from the arena.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The fields for a total, formatted independently of displayText.
QStringList fieldsFor(std::int64_t total)
{
    QStringList fields;
    for (std::int64_t part : {total / 3600, total / 60 % 60, total % 60})
        fields << QString::asprintf("%2lld", static_cast<long long>(part));
    return fields;
}

QStringList fieldsOf(const FakeForm &form)
{
    QStringList fields;
    for (const auto &text : form.fields())
        fields << QString::fromStdString(text);
    return fields;
}

}  // namespace

class LongRunTest : public QObject
{
    Q_OBJECT

private slots:
    void tenMillionTicks_running_endsExactlyWithFlatMemory_data();
    void tenMillionTicks_running_endsExactlyWithFlatMemory();
};

void LongRunTest::tenMillionTicks_running_endsExactlyWithFlatMemory_data()
{
    QTest::addColumn<bool>("countUp");

    // Both runs are set up as a user would: 2777:46:40 typed in, then Start. The count-up takes
    // that time as its end value and starts from zero.
    QTest::newRow("count-up to 2777:46:40") << true;
    QTest::newRow("countdown from 2777:46:40") << false;
}

void LongRunTest::tenMillionTicks_running_endsExactlyWithFlatMemory()
{
    QFETCH(bool, countUp);

    auto form = std::make_unique<FakeForm>();
    form->FormCreate();
    form->radio.index = countUp ? 1 : 0;
    form->SYURUIEnter();
    form->enterTime("2777", "46", "40");
    form->StartClick();
    QCOMPARE(form->bar.maximum(), TickCount);
    QVERIFY(form->ticker.enabled);

    std::size_t heapAfterFirstMillion = 0;
    for (std::int32_t tick = 1; tick <= TickCount; ++tick) {
        form->elapse(1);
        // The fake records every write; only the last tick's writes are of interest.
        form->log.clear();

        const std::int64_t expectedTotal = countUp ? tick : TickCount - tick;
        if (totalSeconds() != expectedTotal || timerState.minute < 0 || timerState.minute > 59
            || timerState.second < 0 || timerState.second > 59) {
            QFAIL(qPrintable(QString::asprintf(
                "tick %d: %d:%d:%d, expected a total of %lld", tick, timerState.hour,
                timerState.minute, timerState.second, static_cast<long long>(expectedTotal))));
        }
        if (tick % TicksPerCheckpoint == 0) {
            QCOMPARE(fieldsOf(*form), fieldsFor(expectedTotal));
            QCOMPARE(form->bar.position(), int(expectedTotal));
            QCOMPARE(form->ticker.enabled, tick < TickCount);
            if (tick == TicksPerCheckpoint)
                heapAfterFirstMillion = liveHeapBytes();
        }
    }

    QCOMPARE(fieldsOf(*form),
             countUp ? QStringList({"2777", "46", "40"}) : QStringList({" 0", " 0", " 0"}));
    QCOMPARE(form->sound.playCount, 1);

    // A leak of even one byte per tick would show as megabytes here; the slack only allows for
    // allocator bookkeeping.
    constexpr std::size_t SlackBytes = 64 * 1024;
    const std::size_t heapAtEnd = liveHeapBytes();
    QVERIFY2(heapAtEnd <= heapAfterFirstMillion + SlackBytes,
             qPrintable(QString::asprintf("live heap grew from %zu to %zu bytes",
                                          heapAfterFirstMillion, heapAtEnd)));
}

QTEST_GUILESS_MAIN(LongRunTest)
#include "longrun_test.moc"
