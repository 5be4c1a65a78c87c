// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <bit>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>

namespace ulmetra::fuzz {

// The integer conversion of typed entries, written a second way so that the fuzzers can compare
// the two: the text is cut into blanks, sign and prefix by searching, and the digits are read by
// std::from_chars into a 64-bit unsigned value. from_chars takes no sign for an unsigned type
// and no "0x" prefix, so a second sign or prefix is refused by it rather than by hand.
inline std::optional<std::int32_t> referenceTextToInteger(std::string_view text)
{
    const std::size_t firstNonBlank = text.find_first_not_of(' ');
    if (firstNonBlank == std::string_view::npos)
        return std::nullopt;
    text.remove_prefix(firstNonBlank);

    const bool negative = text.front() == '-';
    if (negative || text.front() == '+')
        text.remove_prefix(1);

    int base = 10;
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.substr(0, prefix.size()) == prefix) {
            base = 16;
            text.remove_prefix(prefix.size());
            break;
        }
    }
    if (text.empty())
        return std::nullopt;

    std::uint64_t magnitude = 0;
    const char *end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, magnitude, base);
    if (error != std::errc {} || stop != end)
        return std::nullopt;

    if (base == 16) {
        if (magnitude > 0xFFFF'FFFFu)
            return std::nullopt;
        // A hexadecimal entry is a 32-bit pattern; its sign negates the pattern.
        const auto pattern = std::uint32_t(magnitude);
        return std::bit_cast<std::int32_t>(negative ? ~pattern + 1u : pattern);
    }
    constexpr std::uint64_t LargestMagnitude = 2147483647;
    if (magnitude > LargestMagnitude + (negative ? 1 : 0))
        return std::nullopt;
    return std::int32_t(negative ? -std::int64_t(magnitude) : std::int64_t(magnitude));
}

}  // namespace ulmetra::fuzz
