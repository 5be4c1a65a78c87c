// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "normalstatekeeper.h"

#include "x11properties.h"

#include <QCoreApplication>
#include <QList>
#include <QTimer>

namespace ulmetra::ui::desktop {

namespace {

// Once the window manager is done: "show desktop" marks the root window after it hid the windows.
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
    // QAbstractNativeEventFilter's destructor removes it again.
    QCoreApplication::instance()->installNativeEventFilter(this);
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
    if (change->window == m_window && change->atom == m_netWmState && !m_checkPending) {
        m_checkPending = true;
        QTimer::singleShot(SettleMs, this, &NormalStateKeeper::undoUnwantedStates);
    }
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
    m_checkPending = false;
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
