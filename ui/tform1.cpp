// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "tform1.h"

#include "errorguard.h"
#include "floatingbar.h"
#include "fontfamilies.h"
#include "keyboardnavigation.h"
#include "radiogroupfocus.h"
#include "redcaptionbutton.h"
#include "screenfit.h"
#include "timefield.h"
#include "touchkeyboard.h"
#include "widgetcontrols.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace ulmetra::ui {

namespace {

constexpr int TickIntervalMs = 1000;
constexpr QSize ClientSize(872, 667);
constexpr int WindowFontPx = 13;
constexpr int NoteFontPx = 21;
constexpr QMargins ModeItemsMargins(8, 2, 8, 2);

const QColor Navy(0, 0, 128);
const QColor Blue(0, 0, 255);
const QColor MoneyGreen(192, 220, 192);

QFont fontOf(const QString &family, int pixelHeight, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixelHeight);
    font.setBold(bold);
    return font;
}

void setTextColor(QWidget *widget, QPalette::ColorRole role, const QColor &color)
{
    QPalette palette = widget->palette();
    palette.setColor(role, color);
    widget->setPalette(palette);
}

}  // namespace

TForm1::TForm1()
    : QWidget(nullptr)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ウルメトラ"));
    m_layout.setFont(this, fontOf(SystemFamily, WindowFontPx));
    setAutoFillBackground(true);
    setTextColor(this, QPalette::Window, palette().color(QPalette::Button));

    createControls();
    setTabAndArrowOrder();
    watchRadioGroupFocus();
    auto *screenFit = new ScreenFit(this, ClientSize);
    applyLayoutScale(screenFit->factor());
    connect(screenFit, &ScreenFit::factorChanged, this, &TForm1::applyLayoutScale);
    FormCreate();
    Start->setFocus();
}

TForm1::~TForm1()
{
    // Closing a sound that still plays may process events; no tick may reach a half-destroyed
    // window then.
    Timer1->stop();
    MediaPlayer1.reset();
}

core::Controls &TForm1::controls()
{
    return *m_controls;
}

QWidget *TForm1::floatingBarWindow() const
{
    return m_floatingBar->window();
}

void TForm1::applyLayoutScale(double factor)
{
    m_layout.setFactor(factor);
    resize(m_layout.size(ClientSize));
    SYURUI->layout()->setContentsMargins(
        m_layout.length(ModeItemsMargins.left()), m_layout.length(ModeItemsMargins.top()),
        m_layout.length(ModeItemsMargins.right()), m_layout.length(ModeItemsMargins.bottom()));
    TouchKeyboard1->setGapPx(m_layout.length(TouchKeyboard::LayoutGapPx));
    // The note keeps to its place under the bar: the font shrinks until the text fits its width.
    QFont noteFont = fontOf(SystemFamily, m_layout.fontPixels(NoteFontPx), true);
    const int noteWidth = QFontMetrics(noteFont).horizontalAdvance(Label5->text());
    if (noteWidth > Label5->width())
        noteFont.setPixelSize(std::max(1, noteFont.pixelSize() * Label5->width() / noteWidth));
    Label5->setFont(noteFont);
}

void TForm1::createControls()
{
    const QFont gothic21Bold = fontOf(GothicFamily, 21, true);
    const QFont gothic19Bold = fontOf(GothicFamily, 19, true);

    // Every place and font size below is in layout pixels; m_layout draws them at the window's
    // factor.
    auto place = [this](auto *widget, const char *name, int left, int top, int width, int height) {
        widget->setObjectName(QLatin1String(name));
        m_layout.place(widget, QRect(left, top, width, height));
        return widget;
    };

    auto label = [this, place](const char *name, const QString &text, int x, int y, int w, int h) {
        return place(new QLabel(text, this), name, x, y, w, h);
    };

    Label1 = label("Label1", QStringLiteral("時"), 136, 96, 38, 37);
    Label2 = label("Label2", QStringLiteral("分"), 288, 96, 38, 37);
    Label3 = label("Label3", QStringLiteral("秒"), 440, 96, 38, 37);
    for (QLabel *unit : {Label1, Label2, Label3}) {
        m_layout.setFont(unit, fontOf(GothicFamily, 37));
        setTextColor(unit, QPalette::WindowText, Navy);
    }
    Label4 = label("Label4", QStringLiteral("var4.01"), 788, 8, 50, 18);
    Label5 = label("Label5", QStringLiteral("↑減算タイマー・積算終値設定時のみの表示です"), 489,
                   272, 375, 18);
    Label7 = label("Label7", QString(), 496, 299, 12, 36);
    m_layout.setFont(Label7, fontOf(SystemFamily, 40));
    setTextColor(Label7, QPalette::WindowText, palette().color(QPalette::Highlight));

    auto timeField = [this, place](const char *name, bool selectsAll, int x, int w) {
        auto *field = place(new TimeField(selectsAll, this), name, x, 16, w, 105);
        m_layout.setFont(field, fontOf(GothicFamily, 96));
        field->setTextMargins(0, 0, 0, 0);
        setTextColor(field, QPalette::Text, Qt::black);
        return field;
    };
    Edit1 = timeField("Edit1", false, 24, 105);
    Edit2 = timeField("Edit2", true, 180, 102);
    Edit3 = timeField("Edit3", true, 328, 105);
    Edit1->setAccessibleName(QStringLiteral("時"));
    Edit2->setAccessibleName(QStringLiteral("分"));
    Edit3->setAccessibleName(QStringLiteral("秒"));

    auto button = [this, place](QPushButton *created, const char *name, int x, int y, int w, int h,
                                const QFont &font) {
        place(created, name, x, y, w, h);
        m_layout.setFont(created, font);
        return created;
    };
    Start = button(new QPushButton(QStringLiteral("スタート"), this), "Start", 32, 360, 113, 73,
                   gothic21Bold);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(TickIntervalMs);
    // A precise timer keeps every period at 1000 ms; a coarse one may wander by up to 5 %.
    Timer1->setTimerType(Qt::PreciseTimer);
    Stop = button(new QPushButton(QStringLiteral("ストップ"), this), "Stop", 208, 360, 121, 73,
                  gothic21Bold);

    SYURUI = place(new QGroupBox(QStringLiteral("タイマー切り替え"), this), "SYURUI", 17, 267, 144,
                   87);
    m_countdownItem = new QRadioButton(QStringLiteral("減算タイマー"), SYURUI);
    m_countdownItem->setObjectName(QStringLiteral("countdownItem"));
    m_countUpItem = new QRadioButton(QStringLiteral("積算タイマー"), SYURUI);
    m_countUpItem->setObjectName(QStringLiteral("countUpItem"));
    m_countdownItem->setChecked(true);
    m_countUpItem->setFocusPolicy(Qt::ClickFocus);
    auto *itemsLayout = new QVBoxLayout(SYURUI);
    itemsLayout->setContentsMargins(ModeItemsMargins);
    itemsLayout->addWidget(m_countdownItem);
    itemsLayout->addWidget(m_countUpItem);

    GroupBox1 = place(new QGroupBox(QStringLiteral("Ｍｅｍｏｒｙ　Ｔｉｍｅ"), this), "GroupBox1",
                      24, 139, 417, 129);
    m_layout.setFont(GroupBox1, gothic21Bold);
    setTextColor(GroupBox1, QPalette::WindowText, Blue);
    auto memoryField = [this, place](const char *name, int x, const QString &meaning) {
        auto *field = place(new QLineEdit(GroupBox1), name, x, 24, 97, 93);
        m_layout.setFont(field, fontOf(GothicFamily, 85));
        field->setReadOnly(true);
        // Not reached by Tab, but a click still takes the focus and so commits the field being
        // edited.
        field->setFocusPolicy(Qt::ClickFocus);
        field->setTextMargins(0, 0, 0, 0);
        setTextColor(field, QPalette::Text, Blue);
        field->setAccessibleName(meaning);
        return field;
    };
    Edit4 = memoryField("Edit4", 8, QStringLiteral("メモリー 時"));
    Edit5 = memoryField("Edit5", 152, QStringLiteral("メモリー 分"));
    Edit6 = memoryField("Edit6", 304, QStringLiteral("メモリー 秒"));

    LAPBUTTON = button(new QPushButton(QStringLiteral("メモリー"), this), "LAPBUTTON", 384, 359,
                       113, 73, gothic19Bold);
    RESET = button(new RedCaptionButton(QStringLiteral("リセット"), this), "RESET", 552, 360, 105,
                   72, gothic19Bold);

    ProgressBar1 = place(new QProgressBar(this), "ProgressBar1", 496, 32, 361, 229);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(QStringLiteral("進行状況"));
    m_floatingBar = new FloatingBar(ProgressBar1, this);

    TouchKeyboard1 = place(new TouchKeyboard(this), "TouchKeyboard1", 265, 448, 550, 211);
    m_layout.setFont(TouchKeyboard1, fontOf(SystemFamily, 24, true));

    m_closeButton = button(new QPushButton(QStringLiteral("おわり"), this), "Button1", 702, 361,
                           113, 69, fontOf(SystemFamily, WindowFontPx, true));

    MediaPlayer1 = std::make_unique<TimeUpSound>();

    CheckBox1 = place(new QCheckBox(QStringLiteral("タイムアウト音"), this), "CheckBox1", 352, 296,
                      145, 33);
    CheckBox1->setChecked(true);

    Panel1 = place(new QFrame(this), "Panel1", 32, 472, 209, 161);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    const QFont windowFont = fontOf(SystemFamily, WindowFontPx);
    Button2 = button(new QPushButton(QStringLiteral("５分間"), Panel1), "Button2", 8, 8, 75, 57,
                     windowFont);
    Button3 = button(new QPushButton(QStringLiteral("１０分間"), Panel1), "Button3", 120, 8, 75, 57,
                     windowFont);
    Button4 = button(new QPushButton(QStringLiteral("１５分間"), Panel1), "Button4", 8, 96, 75, 57,
                     windowFont);
    Button5 = button(new QPushButton(QStringLiteral("２０分間"), Panel1), "Button5", 120, 96, 75,
                     57, windowFont);

    Panel2 = place(new QFrame(this), "Panel2", 208, 283, 113, 56);
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_layout.setFont(Panel2, fontOf(SystemFamily, WindowFontPx));
    Panel2->setAutoFillBackground(true);
    setTextColor(Panel2, QPalette::Window, MoneyGreen);
    Label6 = place(new QLabel(QStringLiteral("減算"), Panel2), "Label6", 8, 0, 96, 54);
    m_layout.setFont(Label6, fontOf(SystemFamily, 53));

    m_controls = std::make_unique<FormControls>(
        *this, std::array<QLineEdit *, 6> {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6}, ProgressBar1,
        Label6, Label7, m_countdownItem, m_countUpItem, CheckBox1, Timer1, *MediaPlayer1);

    // Event bindings: one handler per control event, nothing else.
    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(Start, &QPushButton::clicked, this, &TForm1::StartClick);
    connect(Stop, &QPushButton::clicked, this, &TForm1::StopClick);
    connect(RESET, &QPushButton::clicked, this, &TForm1::RESETClick);
    connect(LAPBUTTON, &QPushButton::clicked, this, &TForm1::LAPBUTTONClick);
    // "Click" on the radio group is a change of the selected item; clicking the selected item
    // again changes nothing and runs nothing. The focus-enter half is in watchRadioGroupFocus.
    for (QRadioButton *item : {m_countdownItem, m_countUpItem}) {
        connect(item, &QRadioButton::toggled, this, [this, item](bool checked) {
            // Tab stops only at the selected item.
            item->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
            if (checked)
                SYURUIEnter();
        });
    }
    connect(m_closeButton, &QPushButton::clicked, this, &TForm1::Button1Click);
    connect(Edit1, &TimeField::clicked, this, &TForm1::Edit1Click);
    connect(Edit2, &TimeField::clicked, this, &TForm1::Edit2Click);
    connect(Edit3, &TimeField::clicked, this, &TForm1::Edit3Click);
    // "Exit" = the focus moved to another control of this window (TimeField::left), not
    // editingFinished, which also fires on Return and on switching applications.
    connect(Edit1, &TimeField::left, this, &TForm1::Edit1Exit);
    connect(Edit2, &TimeField::left, this, &TForm1::Edit2Exit);
    connect(Edit3, &TimeField::left, this, &TForm1::Edit3Exit);
    connect(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
}

void TForm1::setTabAndArrowOrder()
{
    const QList<QWidget *> tabOrder
        = {Start,           Edit1,         Edit2,     Edit3,   Stop,
           m_countdownItem, m_countUpItem, LAPBUTTON, RESET,   m_closeButton,
           CheckBox1,       Button2,       Button3,   Button4, Button5};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    new KeyboardNavigation(
        {Start, Stop, LAPBUTTON, RESET, m_closeButton, CheckBox1, Button2, Button3, Button4,
         Button5},
        {
            {Start, Edit1, Edit2, Edit3, Stop, SYURUI, GroupBox1, LAPBUTTON, RESET, ProgressBar1,
             TouchKeyboard1, m_closeButton, CheckBox1, Panel1, Panel2},
            {Button2, Button3, Button4, Button5},
        },
        this);
}

void TForm1::watchRadioGroupFocus()
{
    auto *radioGroupFocus = new RadioGroupFocus(m_countdownItem, m_countUpItem, this);
    connect(radioGroupFocus, &RadioGroupFocus::entered, this, &TForm1::SYURUIEnter);
}

void TForm1::FormCreate()
{
    runGuarded(this, [this] { TimerCore::FormCreate(); });
}

void TForm1::Timer1Timer()
{
    const bool wasTicking = Timer1->isActive();
    runGuarded(this, [this] { TimerCore::Timer1Timer(); });
    // The tick stops Timer1 only at time-up. Then a window in the background asks for attention:
    // its taskbar entry stays marked until it is activated (QApplication::alert does nothing to the
    // active window).
    if (wasTicking && !Timer1->isActive())
        QApplication::alert(this);
}

void TForm1::StartClick()
{
    runGuarded(this, [this] { TimerCore::StartClick(); });
}

void TForm1::StopClick()
{
    runGuarded(this, [this] { TimerCore::StopClick(); });
}

void TForm1::RESETClick()
{
    runGuarded(this, [this] { TimerCore::RESETClick(); });
}

void TForm1::LAPBUTTONClick()
{
    runGuarded(this, [this] { TimerCore::LAPBUTTONClick(); });
}

void TForm1::SYURUIEnter()
{
    runGuarded(this, [this] { TimerCore::SYURUIEnter(); });
}

void TForm1::Button1Click()
{
    runGuarded(this, [this] { TimerCore::Button1Click(); });
}

void TForm1::Edit1Click()
{
    runGuarded(this, [this] { TimerCore::Edit1Click(); });
}

void TForm1::Edit2Click()
{
    runGuarded(this, [this] { TimerCore::Edit2Click(); });
}

void TForm1::Edit3Click()
{
    runGuarded(this, [this] { TimerCore::Edit3Click(); });
}

void TForm1::Edit1Exit()
{
    runGuarded(this, [this] { TimerCore::Edit1Exit(); });
}

void TForm1::Edit2Exit()
{
    runGuarded(this, [this] { TimerCore::Edit2Exit(); });
}

void TForm1::Edit3Exit()
{
    runGuarded(this, [this] { TimerCore::Edit3Exit(); });
}

void TForm1::Button2Click()
{
    runGuarded(this, [this] { TimerCore::Button2Click(); });
}

void TForm1::Button3Click()
{
    runGuarded(this, [this] { TimerCore::Button3Click(); });
}

void TForm1::Button4Click()
{
    runGuarded(this, [this] { TimerCore::Button4Click(); });
}

void TForm1::Button5Click()
{
    runGuarded(this, [this] { TimerCore::Button5Click(); });
}

}  // namespace ulmetra::ui
