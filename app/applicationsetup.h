// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

namespace ulmetra::app {

// The application's name: the taskbar entry and the error box's caption.
inline constexpr char ApplicationName[] = "ulmetra";
// The desktop entry's id, also the Wayland app id.
inline constexpr char DesktopFileId[] = "io.github.ulmetra.Ulmetra";

// Names the application, gives it its icon and makes the window font its default. Call once,
// after QApplication exists and before TForm1 is created.
void prepareApplication();

}  // namespace ulmetra::app
