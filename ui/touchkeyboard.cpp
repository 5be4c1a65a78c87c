// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "touchkeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

namespace ulmetra::ui {

namespace {

const QColor GradientStart(128, 128, 128);  // gray
const QColor GradientEnd(192, 192, 192);    // silver

constexpr int Columns = 4;
constexpr int Rows = 5;
constexpr int GapPx = 3;

}  // namespace

KeypadKey::KeypadKey(int key, const QString &keyText, const QString &caption,
                     const QString &meaning, QWidget *parent)
    : QAbstractButton(parent)
    , m_key(key)
    , m_keyText(keyText)
{
    setText(caption);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAccessibleName(meaning);
    setAutoRepeat(true);
    setAutoRepeatDelay(RepeatDelayMs);
    setAutoRepeatInterval(RepeatIntervalMs);
    connect(this, &QAbstractButton::clicked, this, &KeypadKey::sendStroke);
}

void KeypadKey::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF area = rect();
    QLinearGradient gradient(area.topLeft(), area.bottomLeft());
    // A pressed key shows the gradient upside down, so the press is visible under a finger.
    gradient.setColorAt(0, isDown() ? GradientEnd : GradientStart);
    gradient.setColorAt(1, isDown() ? GradientStart : GradientEnd);
    painter.fillRect(area, gradient);
    painter.setPen(QColor(96, 96, 96));
    painter.drawRect(area.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    painter.drawText(area, Qt::AlignCenter, text());
}

void KeypadKey::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        m_repeating = false;
    QAbstractButton::mousePressEvent(event);
}

// QAbstractButton emits clicked for each repeat while the key stays down (pressed again right
// after), and once more at a release over the key, after the key went up. A release off the key
// emits no click.
void KeypadKey::sendStroke()
{
    if (isDown()) {
        sendKey(QEvent::KeyPress, m_repeating);
        m_repeating = true;
        return;
    }
    sendKey(QEvent::KeyPress, m_repeating);
    sendKey(QEvent::KeyRelease, false);
    m_repeating = false;
}

void KeypadKey::sendKey(QEvent::Type type, bool autoRepeat)
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        return;
    QKeyEvent event(type, m_key, Qt::KeypadModifier, m_keyText, autoRepeat);
    QApplication::sendEvent(target, &event);
}

TouchKeyboard::TouchKeyboard(QWidget *parent)
    : QWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("テンキー"));

    struct KeyInfo
    {
        int key;
        const char *text;
        const char *caption;
        const char *meaning;
        int column, row, columnSpan, rowSpan;
    };
    static const KeyInfo Keys[] = {
        {Qt::Key_Backspace, "\b", "BS", "一文字消す", 0, 0, 1, 1},
        {Qt::Key_Slash, "/", "/", "割る", 1, 0, 1, 1},
        {Qt::Key_Asterisk, "*", "*", "掛ける", 2, 0, 1, 1},
        {Qt::Key_Minus, "-", "-", "引く", 3, 0, 1, 1},
        {Qt::Key_7, "7", "7", "7", 0, 1, 1, 1},
        {Qt::Key_8, "8", "8", "8", 1, 1, 1, 1},
        {Qt::Key_9, "9", "9", "9", 2, 1, 1, 1},
        {Qt::Key_Plus, "+", "+", "足す", 3, 1, 1, 2},
        {Qt::Key_4, "4", "4", "4", 0, 2, 1, 1},
        {Qt::Key_5, "5", "5", "5", 1, 2, 1, 1},
        {Qt::Key_6, "6", "6", "6", 2, 2, 1, 1},
        {Qt::Key_1, "1", "1", "1", 0, 3, 1, 1},
        {Qt::Key_2, "2", "2", "2", 1, 3, 1, 1},
        {Qt::Key_3, "3", "3", "3", 2, 3, 1, 1},
        {Qt::Key_Enter, "\r", "Enter", "エンター", 3, 3, 1, 2},
        {Qt::Key_0, "0", "0", "0", 0, 4, 2, 1},
        {Qt::Key_Period, ".", ".", "小数点", 2, 4, 1, 1},
    };
    for (const KeyInfo &info : Keys) {
        auto *key = new KeypadKey(info.key, QString::fromLatin1(info.text),
                                  QString::fromLatin1(info.caption),
                                  QString::fromUtf8(info.meaning), this);
        key->setObjectName(QStringLiteral("key") + QString::fromLatin1(info.caption));
        m_placements.append({key, info.column, info.row, info.columnSpan, info.rowSpan});
    }
    placeKeys();
}

void TouchKeyboard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeKeys();
}

void TouchKeyboard::placeKeys()
{
    // Keys scale with the keypad; integer edges keep the gaps even.
    auto edgeX = [this](int column) {
        return column * (width() + GapPx) / Columns;
    };
    auto edgeY = [this](int row) {
        return row * (height() + GapPx) / Rows;
    };
    for (const Placement &placement : m_placements) {
        const int left = edgeX(placement.column);
        const int top = edgeY(placement.row);
        const int right = edgeX(placement.column + placement.columnSpan) - GapPx;
        const int bottom = edgeY(placement.row + placement.rowSpan) - GapPx;
        placement.key->setGeometry(left, top, right - left, bottom - top);
    }
}

}  // namespace ulmetra::ui
