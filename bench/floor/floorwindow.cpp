// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "floorwindow.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <array>

namespace ulmetra::bench {

namespace {

// The Japanese Gothic face that Debian's fonts-ipafont-gothic installs; the three time fields use
// it at ulmetra's size so that the floor pays the same glyph-loading cost.
constexpr auto JapaneseFamily = "IPAGothic";
constexpr int FieldFontPixels = 96;
constexpr int TickIntervalMs = 1000;
// Five minutes, 300 seconds: both the count the preset button loads and the upper end of the bar's
// range.
constexpr int PresetSeconds = 5 * 60;

// A key's place in grid cells, not pixels; the constructor multiplies by the cell size. Captions
// are read as Latin-1.
struct KeyPlace
{
    const char *caption;
    int column;
    int row;
    int columnSpan;
    int rowSpan;
};

// A numeric keypad of 17 keys in five rows, as on a PC keyboard.
constexpr std::array<KeyPlace, 17> Keys {{
    {"BS", 0, 0, 1, 1},
    {"/", 1, 0, 1, 1},
    {"*", 2, 0, 1, 1},
    {"-", 3, 0, 1, 1},
    {"7", 0, 1, 1, 1},
    {"8", 1, 1, 1, 1},
    {"9", 2, 1, 1, 1},
    {"+", 3, 1, 1, 2},
    {"4", 0, 2, 1, 1},
    {"5", 1, 2, 1, 1},
    {"6", 2, 2, 1, 1},
    {"1", 0, 3, 1, 1},
    {"2", 1, 3, 1, 1},
    {"3", 2, 3, 1, 1},
    {"Enter", 3, 3, 1, 2},
    {"0", 0, 4, 2, 1},
    {".", 2, 4, 1, 1},
}};

// The starting text has the two-character shape that a tick later writes for a single digit.
QLineEdit *addField(QWidget *parent, const QRect &geometry)
{
    auto *field = new QLineEdit(QStringLiteral(" 0"), parent);
    QFont font(QString::fromLatin1(JapaneseFamily));
    font.setPixelSize(FieldFontPixels);
    field->setFont(font);
    field->setGeometry(geometry);
    return field;
}

QLabel *addLabel(QWidget *parent, const QString &text, const QRect &geometry)
{
    auto *label = new QLabel(text, parent);
    label->setGeometry(geometry);
    return label;
}

QPushButton *addButton(QWidget *parent, const QString &text, const char *objectName,
                       const QRect &geometry)
{
    auto *button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(objectName));
    button->setGeometry(geometry);
    return button;
}

}  // namespace

// Places every widget by fixed coordinates, without layouts. Each has this window or one of its
// children as parent, so Qt deletes them with it. The timer is only prepared here: nothing counts
// until Start is clicked.
FloorWindow::FloorWindow(TickRepaint repaint)
{
    setWindowTitle(QStringLiteral("ウルメトラ (floor)"));
    resize(872, 667);

    addField(this, {24, 16, 105, 105});
    addField(this, {180, 16, 102, 105});
    // Only this field is kept, because the tick handler may rewrite it; the hours and minutes
    // fields are never updated.
    QLineEdit *secondsField = addField(this, {328, 16, 105, 105});
    addLabel(this, QStringLiteral("時"), {136, 96, 38, 37});
    addLabel(this, QStringLiteral("分"), {288, 96, 38, 37});
    addLabel(this, QStringLiteral("秒"), {440, 96, 38, 37});
    addLabel(this, QStringLiteral("↑減算タイマー・積算終値設定時のみの表示です"),
             {489, 272, 375, 18});

    auto *start = addButton(this, QStringLiteral("スタート"), "Start", {32, 360, 113, 73});
    auto *preset = addButton(this, QStringLiteral("５分間"), "Button2", {40, 480, 75, 57});

    auto *bar = new QProgressBar(this);
    bar->setGeometry(496, 32, 361, 229);
    bar->setValue(0);
    bar->setTextVisible(false);

    auto *mode = new QGroupBox(QStringLiteral("タイマー切り替え"), this);
    mode->setGeometry(17, 267, 144, 87);
    auto *countDown = new QRadioButton(QStringLiteral("減算タイマー"), mode);
    countDown->setGeometry(8, 24, 128, 24);
    countDown->setChecked(true);
    auto *countUp = new QRadioButton(QStringLiteral("積算タイマー"), mode);
    countUp->setObjectName(QStringLiteral("countUpItem"));
    countUp->setGeometry(8, 52, 128, 24);

    auto *sound = new QCheckBox(QStringLiteral("タイムアウト音"), this);
    sound->setGeometry(352, 296, 145, 33);
    sound->setChecked(true);

    auto *keypad = new QWidget(this);
    keypad->setGeometry(265, 448, 550, 211);
    // Integer division gives cells of 137 by 42 pixels, so the grid covers 548 x 210 of the
    // keypad's 550 x 211.
    constexpr int KeyWidth = 550 / 4;
    constexpr int KeyHeight = 211 / 5;
    for (const KeyPlace &key : Keys) {
        auto *button = new QPushButton(QString::fromLatin1(key.caption), keypad);
        // Clicking a key leaves the keyboard focus where it was.
        button->setFocusPolicy(Qt::NoFocus);
        // The 2 pixels taken off leave a gap between neighbours. "+" at column 3, row 1, two rows
        // high, lands at (411, 42) and measures 135 x 82.
        button->setGeometry(key.column * KeyWidth, key.row * KeyHeight,
                            key.columnSpan * KeyWidth - 2, key.rowSpan * KeyHeight - 2);
    }

    m_countLabel = addLabel(this, QString(), {216, 283, 113, 56});

    // A precise timer, like ulmetra's, so that the floor wakes up on the same schedule.
    m_ticker = new QTimer(this);
    m_ticker->setObjectName(QStringLiteral("Timer1"));
    m_ticker->setTimerType(Qt::PreciseTimer);
    m_ticker->setInterval(TickIntervalMs);
    // By default each tick rewrites the one label and nothing else: the floor's whole cost per
    // second.
    connect(m_ticker, &QTimer::timeout, this, [this, repaint, secondsField, bar] {
        // Stops at zero instead of going negative. The timer itself runs on, so later ticks still
        // come and show 0:00.
        m_remainingSeconds = m_remainingSeconds > 0 ? m_remainingSeconds - 1 : 0;
        showCount();
        if (repaint == TickRepaint::LabelFieldAndBar) {
            // With 245 seconds left, 245 % 60 is 5, padded to " 5".
            secondsField->setText(QString::number(m_remainingSeconds % 60).rightJustified(2));
            bar->setValue(m_remainingSeconds);
        }
    });
    // Loads the count without starting or restarting the timer; a running timer goes on from the
    // new value at its next tick.
    connect(preset, &QPushButton::clicked, this, [this, repaint, bar] {
        m_remainingSeconds = PresetSeconds;
        showCount();
        if (repaint == TickRepaint::LabelFieldAndBar) {
            // The range must come first: QProgressBar ignores a value outside its range, and 300
            // lies beyond the default maximum of 100.
            bar->setRange(0, PresetSeconds);
            bar->setValue(PresetSeconds);
        }
    });
    // The overload without arguments uses the interval set above. Clicking again while it runs
    // begins a fresh interval and leaves the count alone.
    connect(start, &QPushButton::clicked, m_ticker, qOverload<>(&QTimer::start));
    start->setFocus();
}

void FloorWindow::showCount()
{
    // Minutes are unpadded and seconds are filled to two digits: 299 gives "4:59", 5 gives "0:05".
    m_countLabel->setText(QStringLiteral("%1:%2")
                              .arg(m_remainingSeconds / 60)
                              .arg(m_remainingSeconds % 60, 2, 10, QLatin1Char('0')));
}

}  // namespace ulmetra::bench
