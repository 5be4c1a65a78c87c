// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QIcon>

namespace ulmetra::app {

// The program's icon: the sizes an installation put into the icon theme hicolor when there are any,
// otherwise the sizes built into the program (empty where nothing carries them, as in the tests).
QIcon applicationIcon();

}  // namespace ulmetra::app
