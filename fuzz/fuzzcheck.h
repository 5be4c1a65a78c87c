// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <cstdio>
#include <cstdlib>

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

}  // namespace ulmetra::fuzz
