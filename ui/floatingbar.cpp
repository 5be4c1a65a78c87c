// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "floatingbar.h"

#include "desktopwindows.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QProgressBar>
#include <QRubberBand>
#include <QVBoxLayout>
#include <QWindow>

namespace ulmetra::ui {

namespace {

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
        // On Wayland the compositor moves the floating window, following the pointer from this
        // press on. Elsewhere the drag below places it exactly.
        if (m_window && desktop::moveThroughCompositor(m_window->windowHandle()))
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
    // A plain window, not Qt::Tool (desktop::dressAsToolWindow says why), parented for ownership
    // only: dressed as a tool window, its window handle loses the transient parent.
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
    desktop::dressAsToolWindow(window->windowHandle());
    desktop::keepNormalState(window->windowHandle());
    window->show();
    window->activateWindow();
    m_window = window;
}

}  // namespace ulmetra::ui
