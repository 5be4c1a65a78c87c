// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// Any bytes as a typed entry: the conversion must agree with the reference conversion, and the
// texts the program itself writes (display texts, hexadecimal patterns) must read back as the
// values they were made from.

#include "fuzzcheck.h"
#include "referenceconversion.h"
#include "timetext.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

using ulmetra::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    check(ulmetra::core::textToInteger(text) == ulmetra::fuzz::referenceTextToInteger(text),
          "textToInteger agrees with the from_chars reference");

    // The first four bytes also serve as a counter value, which may be any 32-bit integer.
    if (size >= sizeof(std::uint32_t)) {
        std::uint32_t pattern = 0;
        std::memcpy(&pattern, data, sizeof pattern);
        const auto value = std::bit_cast<std::int32_t>(pattern);

        const std::string shown = ulmetra::core::displayText(value);
        check(shown.size() >= 2, "a display text is at least two characters wide");
        check(ulmetra::core::textToInteger(shown) == value, "a display text reads back");

        char hex[16];
        std::snprintf(hex, sizeof hex, "$%X", unsigned(pattern));
        check(ulmetra::core::textToInteger(hex) == value, "a hexadecimal pattern reads back");
    }
    return 0;
}
