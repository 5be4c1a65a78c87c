// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "floatingbar.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRubberBand>
#include <QVBoxLayout>
#include <QWindow>

namespace ulmetra::ui {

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
    auto *window = new QWidget(m_mainWindow,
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
    window->winId();
    window->windowHandle()->setTransientParent(nullptr);
    window->show();
    window->activateWindow();
    m_window = window;
}

}  // namespace ulmetra::ui
