// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// Leaving a field with any text, from any time within the supported range. Input layout: one
// byte picks the field (hours, minutes, seconds), four bytes give the starting total in seconds
// (taken modulo the range), the rest is the text in the field.
//
// The expected result is worked out on totals rather than with the core's carry rules: an
// accepted entry v gives hours v*3600 + m*60 + s, minutes h*3600 + v*60 + s, seconds
// h*3600 + m*60 + v, and the counters must then hold that total in normal form. A refused entry
// (not a number, negative, or a total past 2^31 - 1) must leave every counter as it was.

#include "fakeform.h"
#include "fuzzcheck.h"
#include "referenceconversion.h"

#include <cstdint>
#include <cstring>
#include <string>

using namespace ulmetra::core;
using ulmetra::core::testing::FakeForm;
using ulmetra::fuzz::check;
using ulmetra::fuzz::padded;

namespace {

struct Time
{
    std::int64_t hour = 0;
    std::int64_t minute = 0;
    std::int64_t second = 0;
    bool operator==(const Time &) const = default;
};

Time normalForm(std::int64_t total)
{
    return {total / 3600, total / 60 % 60, total % 60};
}

Time counters()
{
    return {timerState.hour, timerState.minute, timerState.second};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    constexpr std::size_t HeaderSize = 5;
    if (size < HeaderSize)
        return 0;
    const int field = data[0] % 3;
    std::uint32_t rawTotal = 0;
    std::memcpy(&rawTotal, data + 1, sizeof rawTotal);
    const std::int64_t startTotal = std::int64_t(rawTotal) % (MaximumTotalSeconds + 1);
    const std::string text(reinterpret_cast<const char *>(data + HeaderSize), size - HeaderSize);

    FakeForm form;
    form.FormCreate();
    const Time start = normalForm(startTotal);
    timerState.hour = std::int32_t(start.hour);
    timerState.minute = std::int32_t(start.minute);
    timerState.second = std::int32_t(start.second);
    showtime();

    const auto entered = ulmetra::fuzz::referenceTextToInteger(text);
    std::int64_t expectedTotal = -1;
    if (entered && *entered >= 0) {
        const std::int64_t v = *entered;
        const std::int64_t totals[] = {v * 3600 + start.minute * 60 + start.second,
                                       start.hour * 3600 + v * 60 + start.second,
                                       start.hour * 3600 + start.minute * 60 + v};
        expectedTotal = totals[field];
    }
    const bool accepted = expectedTotal >= 0 && expectedTotal <= MaximumTotalSeconds;

    switch (field) {
    case 0:
        form.edit1.type(text);
        form.Edit1Exit();
        break;
    case 1:
        form.edit2.type(text);
        form.Edit2Exit();
        break;
    default:
        form.edit3.type(text);
        form.Edit3Exit();
        break;
    }

    const Time after = counters();
    check(after.minute >= 0 && after.minute <= 59, "minutes within 0..59");
    check(after.second >= 0 && after.second <= 59, "seconds within 0..59");
    check(after.hour >= 0, "hours not negative");
    check(totalSeconds() <= MaximumTotalSeconds, "total within 2^31 - 1");
    if (accepted)
        check(after == normalForm(expectedTotal), "an accepted entry gives the expected time");
    else
        check(after == start, "a refused entry changes nothing");

    check(form.edit1.text() == padded(timerState.hour), "hours field shows the hours");
    check(form.edit2.text() == padded(timerState.minute), "minutes field shows the minutes");
    check(form.edit3.text() == padded(timerState.second), "seconds field shows the seconds");
    check(timerState.hourtext == form.edit1.text() && timerState.minutetext == form.edit2.text()
              && timerState.secondtext == form.edit3.text(),
          "the display texts hold what the fields show");
    return 0;
}
