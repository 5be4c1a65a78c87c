// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "normalstatekeeper.h"

#include "x11properties.h"

#include <QCoreApplication>
#include <QList>

namespace ulmetra::ui::desktop {

namespace {

// How long after a change of the window's state the keeper looks at it: once the window manager is
// done. A hide waits this long at the most for the root's "show desktop" mark (see
// nativeEventFilter). A maximise undone in the same instant would leave its state on the window for
// a few milliseconds only, too short for a program that reads it at the change (xprop -spy) to
// see it.
constexpr int SettleMs = 100;

}  // namespace

NormalStateKeeper::NormalStateKeeper(xcb_connection_t *connection, xcb_window_t window,
                                     QObject *parent)
    : QObject(parent)
    , m_connection(connection)
    , m_window(window)
    , m_netWmState(internAtom(connection, "_NET_WM_STATE"))
    , m_hidden(internAtom(connection, "_NET_WM_STATE_HIDDEN"))
    , m_maximizedVert(internAtom(connection, "_NET_WM_STATE_MAXIMIZED_VERT"))
    , m_maximizedHorz(internAtom(connection, "_NET_WM_STATE_MAXIMIZED_HORZ"))
    , m_fullscreen(internAtom(connection, "_NET_WM_STATE_FULLSCREEN"))
    , m_showingDesktop(internAtom(connection, "_NET_SHOWING_DESKTOP"))
{
    const XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
        &std::free);
    m_root = geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE);
    watchRootProperties();
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &NormalStateKeeper::undoUnwantedStates);
    // QAbstractNativeEventFilter's destructor removes it again.
    QCoreApplication::instance()->installNativeEventFilter(this);
}

// The root's property changes reach the program only when it asks for them. An event mask is one
// per client and window, and Qt shares this connection, so this adds to whatever mask Qt chose for
// the root instead of replacing it.
void NormalStateKeeper::watchRootProperties()
{
    if (m_root == XCB_WINDOW_NONE)
        return;
    const XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(m_connection,
                                        xcb_get_window_attributes(m_connection, m_root), nullptr),
        &std::free);
    if (!attributes || (attributes->your_event_mask & XCB_EVENT_MASK_PROPERTY_CHANGE))
        return;
    const quint32 mask = attributes->your_event_mask | XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection);
}

bool NormalStateKeeper::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit tells an event sent by another client.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
        return false;
    const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
    // A minimise and the start of "show desktop" look the same on the window: it is hidden. Only
    // the root window's mark (_NET_SHOWING_DESKTOP) tells them apart, and the EWMH does not order
    // the two: a window manager may mark the root before it hides the windows, or after. So a
    // change of the mark ends the wait at once. No event tells that no mark is coming, though: a
    // hide that the root has not explained by the end of the wait is taken for a minimise.
    if (change->window == m_window && change->atom == m_netWmState && !m_settle.isActive())
        m_settle.start();
    else if (change->window == m_root && change->atom == m_showingDesktop && m_settle.isActive())
        undoUnwantedStates();
    return false;
}

bool NormalStateKeeper::desktopShowing() const
{
    const QList<quint32> showing
        = valuesOf(m_connection, m_root, m_showingDesktop, XCB_ATOM_CARDINAL);
    return !showing.isEmpty() && showing.first() == 1;
}

void NormalStateKeeper::undoUnwantedStates()
{
    m_settle.stop();
    const QList<quint32> states = valuesOf(m_connection, m_window, m_netWmState, XCB_ATOM_ATOM);
    QList<xcb_atom_t> unwanted;
    for (const xcb_atom_t state : {m_maximizedVert, m_maximizedHorz, m_fullscreen}) {
        if (states.contains(state))
            unwanted.append(state);
    }
    if (states.contains(m_hidden) && !desktopShowing())
        unwanted.append(m_hidden);
    // One message takes two states.
    for (qsizetype i = 0; i < unwanted.size(); i += 2)
        removeStates(unwanted.at(i), unwanted.value(i + 1, XCB_ATOM_NONE));
    xcb_flush(m_connection);
}

void NormalStateKeeper::removeStates(xcb_atom_t first, xcb_atom_t second)
{
    enum : quint32 { Remove = 0, FromApplication = 1 };
    xcb_client_message_event_t message {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = m_window;
    message.type = m_netWmState;
    message.data.data32[0] = Remove;
    message.data.data32[1] = first;
    message.data.data32[2] = second;
    message.data.data32[3] = FromApplication;
    xcb_send_event(m_connection, false, m_root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&message));
}

}  // namespace ulmetra::ui::desktop
