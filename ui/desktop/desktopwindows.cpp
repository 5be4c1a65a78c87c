// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "desktopwindows.h"

#include "normalstatekeeper.h"
#include "x11properties.h"

#include <QGuiApplication>
#include <QWindow>

#include <iterator>

namespace ulmetra::ui::desktop {

bool moveThroughCompositor(QWindow *window)
{
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
    return window && window->startSystemMove();
}

void dressAsToolWindow(QWindow *window)
{
    window->setTransientParent(nullptr);
    // Without a transient parent, openbox, xfwm4, mutter and KWin all keep a utility window in view
    // while the main window is minimised. The states go on the window before it is mapped, where
    // Qt's show() adds its own (above, for WindowStaysOnTopHint) to those it finds instead of
    // replacing them.
    xcb_connection_t *connection = x11Connection();
    if (!connection)
        return;
    const auto atom = [connection](const char *name) {
        return internAtom(connection, name);
    };
    const auto id = xcb_window_t(window->winId());
    const xcb_atom_t utility = atom("_NET_WM_WINDOW_TYPE_UTILITY");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_WINDOW_TYPE"),
                        XCB_ATOM_ATOM, 32, 1, &utility);
    const xcb_atom_t states[]
        = {atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, id, atom("_NET_WM_STATE"), XCB_ATOM_ATOM,
                        32, std::size(states), states);
    // Qt adds the window menu to the decorations of any window with a close box; window managers
    // draw it as an icon in the caption. Functions: move, resize, close. Decorations: border,
    // resize handles, title.
    enum : quint32 { Functions = 1, Decorations = 2, Resize = 2, Move = 4, Close = 32 };
    enum : quint32 { Border = 2, ResizeHandles = 4, Title = 8 };
    const quint32 motifHints[]
        = {Functions | Decorations, Resize | Move | Close, Border | ResizeHandles | Title, 0, 0};
    const xcb_atom_t motifAtom = atom("_MOTIF_WM_HINTS");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, motifAtom, motifAtom, 32,
                        std::size(motifHints), motifHints);
    xcb_flush(connection);
}

void keepNormalState(QWindow *window)
{
    if (xcb_connection_t *connection = x11Connection())
        new NormalStateKeeper(connection, xcb_window_t(window->winId()), window);
}

}  // namespace ulmetra::ui::desktop
