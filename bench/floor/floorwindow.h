// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace ulmetra::bench {

// The cheapest window of ulmetra's kind: the same size, about the same ordinary widgets at the same
// places, Japanese captions and a one-second timer that rewrites one label. It has no timer logic,
// no keypad behaviour and no sound, so it is the floor every figure of ulmetra is compared with.
// The widgets that the benchmarks drive carry ulmetra's object names ("Start", "Button2",
// "countUpItem", "Timer1"), so both programs are started by the same clicks at the same places.
class FloorWindow : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FloorWindow)

public:
    // What each tick repaints. The label alone is the floor; with the seconds field and the
    // progress bar the floor repaints what ulmetra's countdown repaints, which tells the cost of
    // that visible work apart from the cost of ulmetra's own code.
    enum class TickRepaint { Label, LabelFieldAndBar };

    explicit FloorWindow(TickRepaint repaint = TickRepaint::Label);

private:
    void showCount();

    QLabel *m_countLabel = nullptr;
    QTimer *m_ticker = nullptr;
    int m_remainingSeconds = 0;
};

}  // namespace ulmetra::bench
