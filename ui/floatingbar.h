// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

#include <memory>

class QProgressBar;
class QRubberBand;
class QWidget;

namespace ulmetra::ui {

// Lets the progress bar be dragged out of the main window into a floating tool window.
//
// A mouse press on the bar starts a drag at once, with no movement threshold; an outline follows
// the pointer. Releasing the button anywhere, even without moving, lifts the bar into a floating
// window placed so that the pointer keeps its place on the bar. Escape during the drag cancels it.
// Once floating, the same drag on the bar moves the window (on Wayland, the compositor moves it).
// The window opens with its inside, not its frame, where the bar was, so the pointer keeps its
// place on the bar under any window manager. Nothing takes the bar back, and closing the floating
// window hides it (and the bar) for the rest of the run. The floating window belongs to the main
// window and goes with it, but the window manager sees no tie between the two: it stays in view,
// on top, while the main window is minimised; as a tool window it has no taskbar entry. Nor can
// it be lost through a window manager that offers to minimise it anyway (openbox does): a
// minimise or maximise of the floating window is undone at once, so it stays in view, where it
// was and at its size. How the desktop is told all this is in desktop/desktopwindows.h.
class FloatingBar : public QObject
{
    Q_OBJECT

public:
    FloatingBar(QProgressBar *bar, QWidget *mainWindow);
    ~FloatingBar() override;
    Q_DISABLE_COPY_MOVE(FloatingBar)

    // The floating window, once the bar has been lifted out; null before.
    QWidget *window() const { return m_window; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startDrag(const QPoint &pressOffset);
    void followPointer(const QPoint &globalPos);
    void endDrag();
    void drop(const QPoint &globalPos);
    void lift(const QPoint &clientTopLeft);

    QProgressBar *m_bar;
    QWidget *m_mainWindow;
    QPointer<QWidget> m_window;
    // The outline that follows the pointer during a drag, made at the first drag. It has no parent
    // widget: a parent would make it a child clipped to that widget instead of a window of its own.
    std::unique_ptr<QRubberBand> m_outline;
    QPoint m_pressOffset;  // where the press hit the bar, in bar coordinates
    bool m_dragging = false;
};

}  // namespace ulmetra::ui
