// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

class QWindow;

// What the desktop sees of the program's windows, and what the program does about what a window
// manager does to them. The window's code asks for a kind of window here; how that is said to the
// desktop (X11 properties and messages, or what a Wayland compositor offers) stays in this folder.
namespace ulmetra::ui::desktop {

// Has the compositor move the window, following the pointer from the press under way, where only
// the compositor may place windows (Wayland); false elsewhere, where the program places its
// windows itself.
bool moveThroughCompositor(QWindow *window);

// Makes the window, created but not yet shown, a tool window to the desktop, without Qt::Tool: on
// X11 Qt makes a tool window a transient of the main window (WM_TRANSIENT_FOR, or of the program's
// leader window when it has no parent), and window managers minimise transients with their main
// window. So the window loses its transient parent, which Wayland also honours, and on X11 the
// window manager is told what a tool window is: of the utility type, off the taskbar and the
// pager, and a caption with a close box only. A Wayland shell has no such type or states: there
// the window stays an ordinary one.
void dressAsToolWindow(QWindow *window);

// From now on, for as long as the window exists, undoes any minimise, maximise or full screen of
// it on X11 (normalstatekeeper.h); a window hidden by "show desktop" stays hidden with the others.
void keepNormalState(QWindow *window);

}  // namespace ulmetra::ui::desktop
