// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ulmetra::app {

// Two of Qt's switches decide what painting a second costs while the timer counts. Each second's
// paint is a few small rectangles, which these make as cheap as they can be:
// - QT_XCB_NO_MITSHM: on X11 the pixels go to the server over the connection instead of through
//   shared memory. With shared memory Qt waits for a reply from the server before it paints over
//   what it sent the second before, which wakes the program and its X reader a few times a second.
// - QT_NO_GUI_THREADPOOL: Qt 6.8 paints every large fill on the window's own thread instead of
//   handing it to a pool of threads and waiting for them. Qt 6.4 reads no such switch and shares
//   its fills with QThreadPool::globalInstance(); there the bar's and the fields' pictures are
//   drawn in bands of rows too few to be handed off (painting/picturetwin.h), and while counting
//   they are only copied.
// Returns the variables to set, with their values; a variable the user set is left as it is.
std::vector<std::pair<std::string, std::string>>
paintingVariablesToSet(const std::function<bool(const char *name)> &isSet);

// Sets the variables paintingVariablesToSet names. Call before QApplication exists.
void applyPaintingChoice();

}  // namespace ulmetra::app
