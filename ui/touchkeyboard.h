// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QAbstractButton>
#include <QEvent>
#include <QWidget>

namespace ulmetra::ui {

// One key of the on-screen keypad. It never takes the focus: a tap sends one key press and
// release to whatever widget has the keyboard focus, as a real key would. Holding it repeats
// the key press after RepeatDelayMs, then every RepeatIntervalMs, and the release ends with a
// final press and release. Released off the key, it sends nothing more. The pressed state and
// the repeat are QAbstractButton's own auto-repeat.
class KeypadKey : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr int RepeatDelayMs = 300;
    static constexpr int RepeatIntervalMs = 50;

    KeypadKey(int key, const QString &keyText, const QString &caption, const QString &meaning,
              QWidget *parent);
    Q_DISABLE_COPY_MOVE(KeypadKey)

    int key() const { return m_key; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void sendStroke();
    void sendKey(QEvent::Type type, bool autoRepeat);

    int m_key;
    QString m_keyText;
    bool m_repeating = false;  // a repeated key press went out since the mouse press
};

// The numeric keypad: 17 keys in five rows, drawn with a gradient from gray to silver.
//   BS   /   *   -
//   7    8   9   +
//   4    5   6   +
//   1    2   3   Enter
//   0    0   .   Enter
class TouchKeyboard : public QWidget
{
    Q_OBJECT

public:
    // The gap between neighbouring keys as laid out, in pixels.
    static constexpr int LayoutGapPx = 3;

    explicit TouchKeyboard(QWidget *parent);
    Q_DISABLE_COPY_MOVE(TouchKeyboard)

    // Sets the gap between neighbouring keys, at least 1 pixel, and places the keys again.
    void setGapPx(int gapPx);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Placement
    {
        KeypadKey *key;
        int column;
        int row;
        int columnSpan;
        int rowSpan;
    };

    void placeKeys();

    QList<Placement> m_placements;
    int m_gapPx = LayoutGapPx;
};

}  // namespace ulmetra::ui
