// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "floatingbar.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QList>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRubberBand>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>

namespace ulmetra::ui {

namespace {

// xcb allocates each reply with malloc.
template<typename Reply> using XcbReply = std::unique_ptr<Reply, decltype(&std::free)>;

// The program's X connection; null unless it runs on the xcb platform. The offscreen platform
// offers an X connection too, for its GLX, but has no X windows.
xcb_connection_t *x11Connection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const auto cookie = xcb_intern_atom(connection, false, std::strlen(name), name);
    const XcbReply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Undoes a minimise or maximise of the floating window on X11. openbox offers both whatever the
// Motif hints say, and xfwm4 minimises any window that asks to be (WM_CHANGE_STATE). Minimised,
// the window would be lost, since no taskbar or pager lists it; maximised, a bar above every other
// window would cover the screen. So once the window manager has done either, the window asks to
// lose the state again (_NET_WM_STATE): it comes back where it was, at the size the window manager
// kept for it, above the others, and without the focus, which stays where the window manager put
// it. Mapping it again, the ICCCM way, would also activate it under openbox. While the desktop is
// shown ("show desktop"), a window hidden with the others stays hidden until they come back.
class NormalStateKeeper : public QObject, public QAbstractNativeEventFilter
{
public:
    NormalStateKeeper(xcb_connection_t *connection, xcb_window_t window, QObject *parent)
        : QObject(parent)
        , m_connection(connection)
        , m_window(window)
    {
        const XcbReply<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr),
            &std::free);
        m_root = geometry ? geometry->root : xcb_window_t(XCB_WINDOW_NONE);
        // QAbstractNativeEventFilter's destructor removes it again.
        qApp->installNativeEventFilter(this);
    }
    Q_DISABLE_COPY_MOVE(NormalStateKeeper)

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto *event = static_cast<const xcb_generic_event_t *>(message);
        // The top bit tells an event sent by another client.
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto *change = reinterpret_cast<const xcb_property_notify_event_t *>(event);
        if (change->window == m_window && change->atom == m_netWmState && !m_checkPending) {
            // Once the window manager is done: "show desktop" marks the root window after it
            // hid the windows.
            m_checkPending = true;
            QTimer::singleShot(SettleMs, this, &NormalStateKeeper::undoUnwantedStates);
        }
        return false;
    }

private:
    static constexpr int SettleMs = 100;

    // The values of a property of 32-bit items (atoms, cardinals); none when it is missing.
    QList<quint32> valuesOf(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const
    {
        const auto cookie = xcb_get_property(m_connection, false, window, property, type, 0, 64);
        const XcbReply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(m_connection, cookie, nullptr), &std::free);
        if (!reply || reply->format != 32)
            return {};
        const auto *values = static_cast<const quint32 *>(xcb_get_property_value(reply.get()));
        return QList<quint32>(values, values + xcb_get_property_value_length(reply.get()) / 4);
    }

    bool desktopShowing() const
    {
        const QList<quint32> showing = valuesOf(m_root, m_showingDesktop, XCB_ATOM_CARDINAL);
        return !showing.isEmpty() && showing.first() == 1;
    }

    void undoUnwantedStates()
    {
        m_checkPending = false;
        const QList<quint32> states = valuesOf(m_window, m_netWmState, XCB_ATOM_ATOM);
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

    void removeStates(xcb_atom_t first, xcb_atom_t second)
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

    xcb_connection_t *m_connection;
    xcb_window_t m_window;
    xcb_window_t m_root = XCB_WINDOW_NONE;
    const xcb_atom_t m_netWmState = internAtom(m_connection, "_NET_WM_STATE");
    const xcb_atom_t m_hidden = internAtom(m_connection, "_NET_WM_STATE_HIDDEN");
    const xcb_atom_t m_maximizedVert = internAtom(m_connection, "_NET_WM_STATE_MAXIMIZED_VERT");
    const xcb_atom_t m_maximizedHorz = internAtom(m_connection, "_NET_WM_STATE_MAXIMIZED_HORZ");
    const xcb_atom_t m_fullscreen = internAtom(m_connection, "_NET_WM_STATE_FULLSCREEN");
    const xcb_atom_t m_showingDesktop = internAtom(m_connection, "_NET_SHOWING_DESKTOP");
    bool m_checkPending = false;
};

// The floating window, which makes its native window before it is shown through QWidget::create().
// winId() would do it too, but it marks the widget native, and a native widget with a parent widget
// makes all of that parent's children native: every control of the main window would become an X
// window of its own.
class FloatingWindow : public QWidget
{
public:
    using QWidget::create;
    using QWidget::QWidget;
};

}  // namespace

FloatingBar::FloatingBar(QProgressBar *bar, QWidget *mainWindow)
    : QObject(mainWindow)
    , m_bar(bar)
    , m_mainWindow(mainWindow)
{
    bar->installEventFilter(this);
}

FloatingBar::~FloatingBar() = default;

bool FloatingBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_bar)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        if (m_window && moveThroughCompositor())
            return true;
        startDrag(mouse->position().toPoint());
        return true;
    }
    case QEvent::MouseMove:
        if (!m_dragging)
            return false;
        followPointer(static_cast<QMouseEvent *>(event)->globalPosition().toPoint());
        return true;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (!m_dragging || mouse->button() != Qt::LeftButton)
            return false;
        endDrag();
        drop(mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::KeyPress:
        if (m_dragging && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            endDrag();
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool FloatingBar::moveThroughCompositor()
{
    // A Wayland client cannot place its windows, so the compositor moves the floating window,
    // following the pointer from this press on. Elsewhere the drag below places it exactly.
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
    QWindow *handle = m_window->windowHandle();
    return handle && handle->startSystemMove();
}

void FloatingBar::startDrag(const QPoint &pressOffset)
{
    m_dragging = true;
    m_pressOffset = pressOffset;
    // The bar never takes the focus, so it takes the keyboard for the drag to hear Escape.
    m_bar->grabKeyboard();
}

void FloatingBar::followPointer(const QPoint &globalPos)
{
    if (!m_outline)
        m_outline = std::make_unique<QRubberBand>(QRubberBand::Rectangle);
    m_outline->setGeometry(QRect(globalPos - m_pressOffset, m_bar->size()));
    m_outline->show();
}

void FloatingBar::endDrag()
{
    m_dragging = false;
    m_bar->releaseKeyboard();
    if (m_outline)
        m_outline->hide();
}

void FloatingBar::drop(const QPoint &globalPos)
{
    const QPoint clientTopLeft = globalPos - m_pressOffset;
    if (!m_window) {
        lift(clientTopLeft);
        return;
    }
    // Already floating: the bar fills the window, so the window's inside moves with it.
    const QPoint barOffset = m_bar->mapTo(m_window, QPoint(0, 0));
    m_window->setGeometry(QRect(clientTopLeft - barOffset, m_window->size()));
}

void FloatingBar::lift(const QPoint &clientTopLeft)
{
    const QSize barSize = m_bar->size();
    // A plain window, not Qt::Tool: on X11 Qt makes a tool window a transient of the main window
    // (WM_TRANSIENT_FOR, or of the program's leader window when it has no parent), and window
    // managers minimise transients with their main window. Parented for ownership only: the
    // window handle's transient parent is dropped below, which Wayland would also honour.
    auto *window = new FloatingWindow(m_mainWindow,
                                      Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                          | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    window->setObjectName(QStringLiteral("floatingBarWindow"));
    // Qt fills an empty title with the application name; a blank keeps the caption empty.
    window->setWindowTitle(QStringLiteral(" "));
    window->setAttribute(Qt::WA_QuitOnClose, false);
    auto *layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar->setParent(window);
    m_bar->setMinimumSize(0, 0);
    m_bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    layout->addWidget(m_bar);
    m_bar->show();
    // setGeometry places the inside, where move() would place the frame. On X11 it also asks the
    // window manager for static gravity, so a decorated window keeps its inside at that place
    // instead of being shifted down by the title bar that is added later.
    window->setGeometry(QRect(clientTopLeft, barSize));
    window->create();
    window->windowHandle()->setTransientParent(nullptr);
    dressAsToolWindow(window->windowHandle());
    if (xcb_connection_t *connection = x11Connection())
        new NormalStateKeeper(connection, xcb_window_t(window->windowHandle()->winId()), window);
    window->show();
    window->activateWindow();
    m_window = window;
}

void FloatingBar::dressAsToolWindow(QWindow *window)
{
    // Not Qt::Tool (see lift()), so on X11 the window manager is told here what a tool window is:
    // of the utility type, off the taskbar and the pager, and a caption with a close box only.
    // Without a transient parent, openbox, xfwm4, mutter and KWin all keep a utility window in view
    // while the main window is minimised. The states go on the window before it is mapped, where
    // Qt's show() adds its own (above, for WindowStaysOnTopHint) to those it finds instead of
    // replacing them. A Wayland shell has no such type or states: there the window stays an
    // ordinary one.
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

}  // namespace ulmetra::ui
