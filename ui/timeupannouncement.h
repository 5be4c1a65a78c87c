// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

class QWidget;

namespace ulmetra::ui {

// Tells a screen reader that time is up, in the words "タイムアップ", whatever has the focus: the
// fields change without it, and screen readers read out no change away from the focus. Over
// AT-SPI, from Qt 6.8 an assertive announcement of the window (object:announcement); before it,
// where Qt has no announcement, a notification object of the window named "タイムアップ" shows
// (object:state-changed:showing), which screen readers read out as they read a desktop's popups.
void announceTimeUp(QWidget *window);

}  // namespace ulmetra::ui
