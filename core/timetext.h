// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ulmetra::core {

// A counter as the fields show it: decimal, right-aligned and space-padded to at least two
// characters (" 5", "42", "125", "-1"); wider values keep all their digits.
std::string displayText(std::int32_t value);

// The integer conversion used for typed entries. Accepts leading blanks (U+0020 only), one
// optional sign, then decimal digits or a hexadecimal prefix ("$", "x", "X", "0x", "0X") with at
// least one hex digit, and nothing after the digits. Decimal values must fit a signed 32-bit
// integer; hexadecimal values must fit 32 bits and are taken as a two's-complement pattern, so
// "$FFFFFFFF" is -1. Anything else gives no value.
std::optional<std::int32_t> textToInteger(std::string_view text);

}  // namespace ulmetra::core
