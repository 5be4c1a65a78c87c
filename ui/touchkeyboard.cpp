// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "touchkeyboard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>

#include <algorithm>

namespace ulmetra::ui {

namespace {

const QColor GradientStart(128, 128, 128);  // gray
const QColor GradientEnd(192, 192, 192);    // silver
const QColor FrameColor(96, 96, 96);

constexpr int Columns = 4;
constexpr int Rows = 5;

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
    // At a fractional scale the key's edges fall inside device pixels, and a frame drawn there
    // comes out 0 to 2 pixels wide with a sliver of the fill outside it. So frame and fill are
    // drawn on whole device pixels, with the key's corners rounded the way the window rounds
    // them when it clips the key.
    const QTransform toDevice = painter.deviceTransform();
    const QRectF exact = toDevice.mapRect(QRectF(rect()));
    const QRect box(exact.topLeft().toPoint(), exact.bottomRight().toPoint() - QPoint(1, 1));
    painter.save();
    painter.setWorldTransform(toDevice.inverted());
    painter.fillRect(box, FrameColor);
    QLinearGradient gradient(QRectF(box).topLeft(), QRectF(box).bottomLeft());
    // A pressed key shows the gradient upside down, so the press is visible under a finger.
    gradient.setColorAt(0, isDown() ? GradientEnd : GradientStart);
    gradient.setColorAt(1, isDown() ? GradientStart : GradientEnd);
    painter.fillRect(box.adjusted(1, 1, -1, -1), gradient);
    painter.restore();
    painter.setPen(Qt::black);
    painter.drawText(rect(), Qt::AlignCenter, text());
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

void TouchKeyboard::setGapPx(int gapPx)
{
    m_gapPx = std::max(1, gapPx);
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
        return column * (width() + m_gapPx) / Columns;
    };
    auto edgeY = [this](int row) {
        return row * (height() + m_gapPx) / Rows;
    };
    for (const Placement &placement : m_placements) {
        const int left = edgeX(placement.column);
        const int top = edgeY(placement.row);
        const int right = edgeX(placement.column + placement.columnSpan) - m_gapPx;
        const int bottom = edgeY(placement.row + placement.rowSpan) - m_gapPx;
        placement.key->setGeometry(left, top, right - left, bottom - top);
    }
}

}  // namespace ulmetra::ui
