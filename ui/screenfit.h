// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QObject>
#include <QSize>

class QScreen;
class QWidget;

namespace ulmetra::ui {

// Finds the factor by which the window's fixed layout is drawn so that the whole window fits
// the available area of its screen (fitFactor in layoutscale.h); the window applies it.
//
// Before the first show the window is fitted to the screen under the pointer, or the primary
// screen when the pointer is on none; that is where window managers open a new window. Its
// title bar is taken to be the style's title bar height, because X11 tells a window its frame
// only once the window manager has framed it. When the window is first exposed, its screen and
// frame are known, and it is fitted once more: nothing changes when the guess was right, and the
// window is moved back inside the available area when its new size sticks out. Later moves to
// another screen keep the size; a window that resized itself under a drag would be worse.
class ScreenFit : public QObject
{
    Q_OBJECT

public:
    ScreenFit(QWidget *window, const QSize &layoutSize);
    Q_DISABLE_COPY_MOVE(ScreenFit)

    double factor() const { return m_factor; }

signals:
    void factorChanged(double factor);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refitInFrame();
    void keepInside(QScreen *screen);

    QWidget *m_window;
    QSize m_layoutSize;
    double m_factor = 1.0;
    bool m_watchingExpose = false;
    bool m_framed = false;
};

// The screen a new window opens on: the one under the pointer, else the primary screen.
QScreen *screenForNewWindow();

}  // namespace ulmetra::ui
