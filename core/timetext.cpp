// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "timetext.h"

#include <limits>

namespace ulmetra::core {

namespace {

constexpr std::size_t MinimumDisplayWidth = 2;

// Both letter cases count from 10, so 'a' and 'A' give 10; a value of 0 is a valid digit, distinct
// from no result.
std::optional<unsigned> hexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return unsigned(c - '0');
    if (c >= 'a' && c <= 'f')
        return unsigned(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return unsigned(c - 'A' + 10);
    return std::nullopt;
}

// Length of the hexadecimal prefix at the start of digits, or 0 when there is none.
std::size_t hexPrefixLength(std::string_view digits)
{
    if (digits.starts_with('$') || digits.starts_with('x') || digits.starts_with('X'))
        return 1;
    if (digits.starts_with("0x") || digits.starts_with("0X"))
        return 2;
    return 0;
}

std::optional<std::uint32_t> parseHexPattern(std::string_view digits)
{
    // A bare prefix such as "$" is refused here; otherwise the loop would be skipped and it would
    // read as 0.
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const auto digit = hexDigitValue(c);
        if (!digit)
            return std::nullopt;
        value = value * 16 + *digit;
        // Checked after every digit, so value is below 2^32 before each multiplication and the
        // 64-bit arithmetic cannot wrap. Leading zeros cost nothing, so the digit count needs no
        // limit.
        if (value > std::numeric_limits<std::uint32_t>::max())
            return std::nullopt;
    }
    return std::uint32_t(value);
}

// Magnitude of a decimal number; stops growing once it cannot fit any 32-bit value anyway.
std::optional<std::uint64_t> parseDecimalMagnitude(std::string_view digits)
{
    // Covers an empty field, blanks alone and a lone sign. commitField then keeps the counters, so
    // a field emptied by a click and left that way shows its old value again.
    if (digits.empty())
        return std::nullopt;
    constexpr std::uint64_t Beyond32Bits = std::uint64_t(1) << 32;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + unsigned(c - '0');
        // Once capped, value returns to 2^32 on each further digit, which textToInteger refuses
        // with either sign.
        if (value > Beyond32Bits)
            value = Beyond32Bits;
    }
    return value;
}

}  // namespace

std::string displayText(std::int32_t value)
{
    std::string text = std::to_string(value);
    // The test also keeps the unsigned subtraction below from wrapping for texts such as "125".
    if (text.size() < MinimumDisplayWidth)
        text.insert(0, MinimumDisplayWidth - text.size(), ' ');
    return text;
}

std::optional<std::int32_t> textToInteger(std::string_view text)
{
    // displayText pads with blanks, so an unedited " 5" must read back as 5.
    while (text.starts_with(' '))
        text.remove_prefix(1);

    bool negative = false;
    // Only one sign is taken: "+-5" leaves "-5", whose '-' fails as a digit.
    if (text.starts_with('+') || text.starts_with('-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }

    if (const std::size_t prefix = hexPrefixLength(text); prefix > 0) {
        const auto pattern = parseHexPattern(text.substr(prefix));
        if (!pattern)
            return std::nullopt;
        // Negation and the cast both wrap modulo 2^32, as the pattern rule wants.
        const std::uint32_t signedPattern = negative ? std::uint32_t(0u - *pattern) : *pattern;
        // For example, "-$1" becomes 0xFFFFFFFF, which is -1, and "-$FFFFFFFF" becomes 1.
        return std::int32_t(signedPattern);
    }

    const auto magnitude = parseDecimalMagnitude(text);
    if (!magnitude)
        return std::nullopt;
    // Negating in 64 bits before the range test lets "-2147483648" through while "2147483648" is
    // refused.
    const std::int64_t value = negative ? -std::int64_t(*magnitude) : std::int64_t(*magnitude);
    if (value < std::numeric_limits<std::int32_t>::min()
        || value > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(value);
}

}  // namespace ulmetra::core
