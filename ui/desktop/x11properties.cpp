// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "x11properties.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <cstring>

namespace ulmetra::ui::desktop {

// Borrows Qt's own X connection and makes blocking round trips on it, one for each atom or
// property asked for; a failed request yields no atom or an empty list.
xcb_connection_t *x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    // False has the server create a name it does not know yet, so no atom means the request
    // failed.
    const auto cookie = xcb_intern_atom(connection, false, std::strlen(name), name);
    const XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QList<quint32> valuesOf(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                        xcb_atom_t type)
{
    // The length counts 32-bit units: values past the 64th are left out.
    const auto cookie = xcb_get_property(connection, false, window, property, type, 0, 64);
    const XcbReply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    // A missing property answers with format 0.
    if (!reply || reply->format != 32)
        return {};
    const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 8 make two values, copied before the reply is freed.
    return QList<quint32>(values, values + xcb_get_property_value_length(reply.get()) / 4);
}

}  // namespace ulmetra::ui::desktop
