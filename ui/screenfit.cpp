// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "screenfit.h"

#include "layoutscale.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace ulmetra::ui {

QScreen *screenForNewWindow()
{
    if (QScreen *underPointer = QGuiApplication::screenAt(QCursor::pos()))
        return underPointer;
    return QGuiApplication::primaryScreen();
}

ScreenFit::ScreenFit(QWidget *window, const QSize &layoutSize)
    : QObject(window)
    , m_window(window)
    , m_layoutSize(layoutSize)
{
    QScreen *screen = screenForNewWindow();
    if (!screen)
        return;
    // Qt centres a small new window on this screen; a fitted one is placed by the window manager.
    m_window->setScreen(screen);
    const QMargins titleBarGuess(
        0, m_window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, m_window), 0, 0);
    m_factor = fitFactor(screen->availableGeometry().size(), titleBarGuess, m_layoutSize);
    m_window->installEventFilter(this);
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Show && !m_watchingExpose) {
        // The native window exists from the first show on.
        if (QWindow *handle = m_window->windowHandle()) {
            handle->installEventFilter(this);
            m_watchingExpose = true;
        }
    } else if (watched == m_window->windowHandle() && event->type() == QEvent::Expose && !m_framed
               && m_window->windowHandle()->isExposed()) {
        m_framed = true;
        // Fitted once for good: the window's events (a repaint every tick) no longer pass here.
        m_window->removeEventFilter(this);
        m_window->windowHandle()->removeEventFilter(this);
        refitInFrame();
    }
    return false;
}

void ScreenFit::refitInFrame()
{
    QWindow *handle = m_window->windowHandle();
    QScreen *screen = handle->screen();
    if (!screen)
        return;
    const double factor
        = fitFactor(screen->availableGeometry().size(), handle->frameMargins(), m_layoutSize);
    if (factor == m_factor)
        return;
    m_factor = factor;
    emit factorChanged(factor);
    keepInside(screen);
}

void ScreenFit::keepInside(QScreen *screen)
{
    const QRect available = screen->availableGeometry();
    const QRect frame = m_window->frameGeometry();
    if (available.contains(frame))
        return;
    // Top-left wins where the window is larger than the area: the title bar stays reachable.
    const int left
        = std::max(available.left(), std::min(frame.left(), available.right() + 1 - frame.width()));
    const int top
        = std::max(available.top(), std::min(frame.top(), available.bottom() + 1 - frame.height()));
    m_window->move(left, top);
}

}  // namespace ulmetra::ui
