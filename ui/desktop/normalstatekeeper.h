// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QTimer>

#include <xcb/xcb.h>

namespace ulmetra::ui::desktop {

// Undoes a minimise or maximise of a window on X11. openbox offers both on the floating window
// whatever its Motif hints say, and xfwm4 minimises any window that asks to be (WM_CHANGE_STATE).
// Minimised, the window would be lost, since no taskbar or pager lists it; maximised, a bar above
// every other window would cover the screen. So once the window manager has done either, the
// window asks to lose the state again (_NET_WM_STATE): it comes back where it was, at the size the
// window manager kept for it, above the others, and without the focus, which stays where the
// window manager put it. Mapping it again, the ICCCM way, would also activate it under openbox.
// While the desktop is shown ("show desktop"), a window hidden with the others stays hidden until
// they come back.
class NormalStateKeeper : public QObject, public QAbstractNativeEventFilter
{
public:
    NormalStateKeeper(xcb_connection_t *connection, xcb_window_t window, QObject *parent);
    Q_DISABLE_COPY_MOVE(NormalStateKeeper)

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override;

private:
    void watchRootProperties();
    bool desktopShowing() const;
    void undoUnwantedStates();
    void removeStates(xcb_atom_t first, xcb_atom_t second);

    xcb_connection_t *m_connection;
    xcb_window_t m_window;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    const xcb_atom_t m_netWmState;
    const xcb_atom_t m_hidden;
    const xcb_atom_t m_maximizedVert;
    const xcb_atom_t m_maximizedHorz;
    const xcb_atom_t m_fullscreen;
    const xcb_atom_t m_showingDesktop;
    // Runs from a change of the window's state until the keeper looks at it.
    QTimer m_settle;
};

}  // namespace ulmetra::ui::desktop
