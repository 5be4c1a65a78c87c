// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// A loadable module without the sound module's entry point.
extern "C" int ulmetra_stub_module_answer()
{
    return 42;
}
