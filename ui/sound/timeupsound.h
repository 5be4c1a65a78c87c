// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include "controls.h"

#include <memory>

namespace ulmetra::ui {

// Plays "timeup.wav" from the current directory at each time-up.
class TimeUpSound : public core::SoundPlayer
{
public:
    TimeUpSound();
    ~TimeUpSound() override;
    TimeUpSound(const TimeUpSound &) = delete;
    TimeUpSound &operator=(const TimeUpSound &) = delete;

    // Closes an earlier playback, opens the file and starts playing; throws core::Error with a
    // description when the file cannot be opened or played.
    void play() override;
};

}  // namespace ulmetra::ui
