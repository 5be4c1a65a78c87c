// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace ulmetra::ui::desktop {

// xcb allocates each reply with malloc.
template<typename Reply> using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

// The program's X connection; null unless it runs on the xcb platform. The offscreen platform
// offers an X connection too, for its GLX, but has no X windows.
xcb_connection_t *x11Connection();

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name);

// The values of a property of 32-bit items (atoms, cardinals); none when it is missing.
QList<quint32> valuesOf(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property,
                        xcb_atom_t type);

}  // namespace ulmetra::ui::desktop
