// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "timeupsound.h"

namespace ulmetra::ui {

TimeUpSound::TimeUpSound() = default;
TimeUpSound::~TimeUpSound() = default;

void TimeUpSound::play()
{
    throw core::Error("効果音ファイルを再生できません: 原因不明のエラー");
}

}  // namespace ulmetra::ui
