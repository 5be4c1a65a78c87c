// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// ulmetra-sound-decoder PATH: decodes the sound file at PATH and writes the result to standard
// output as decodedstream.h describes. The program starts it at each time-up and ends it when it
// takes too long; it links nothing but the decoder and libsndfile.

#include "decodedstream.h"

#include <unistd.h>

#include <cstdio>

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fputs("usage: ulmetra-sound-decoder PATH\n", stderr);
        return 2;
    }
    return ulmetra::sound::runDecoder(argv[1], STDOUT_FILENO);
}
