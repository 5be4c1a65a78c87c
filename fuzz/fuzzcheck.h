// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace ulmetra::fuzz {

// A broken property ends the run through abort(), which libFuzzer reports as a crash and saves
// the input that caused it.
inline void check(bool holds, const char *property)
{
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

// The text a time field shows for a counter, worked out apart from the core: the number in
// decimal, right-aligned to at least two characters.
inline std::string padded(std::int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%2d", int(value));
    return text;
}

}  // namespace ulmetra::fuzz
