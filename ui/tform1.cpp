// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "tform1.h"

#include "errorguard.h"
#include "floatingbar.h"
#include "timefield.h"
#include "touchkeyboard.h"
#include "widgetcontrols.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTimer>
#include <QVBoxLayout>

#include <array>

namespace ulmetra::ui {

namespace {

constexpr int TickIntervalMs = 1000;
constexpr QSize ClientSize(872, 667);

const QString GothicFamily = QStringLiteral("ＭＳ ゴシック");
const QString SystemFamily = QStringLiteral("System");

const QColor Navy(0, 0, 128);
const QColor Blue(0, 0, 255);
const QColor Red(255, 0, 0);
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

template<typename Widget>
Widget *place(Widget *widget, const char *name, int left, int top, int width, int height)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(left, top, width, height);
    return widget;
}

// The reset button draws its caption itself, in its own red bold font, whatever the style's
// idea of button text colour is.
class RedCaptionButton : public QPushButton
{
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        painter.setFont(font());
        painter.setPen(Red);
        painter.drawText(rect(), Qt::AlignCenter, caption);
    }
};

}  // namespace

// The core's view of this window's controls.
class FormControls : public core::Controls
{
public:
    FormControls(TForm1 &form, const std::array<QLineEdit *, 6> &edits, QProgressBar *bar,
                 QLabel *label6, QLabel *label7, QAbstractButton *countdownItem,
                 QAbstractButton *countUpItem, QCheckBox *checkBox, QTimer *timer,
                 core::SoundPlayer &sound)
        : m_form(form)
        , m_edits {LineEditBox(edits[0]), LineEditBox(edits[1]), LineEditBox(edits[2]),
                   LineEditBox(edits[3]), LineEditBox(edits[4]), LineEditBox(edits[5])}
        , m_bar(bar)
        , m_label6(label6, false)
        , m_label7(label7, true)
        , m_radio(countdownItem, countUpItem)
        , m_checkBox(checkBox)
        , m_timer(timer)
        , m_sound(sound)
    { }

    core::TextBox &Edit1() override { return m_edits[0]; }
    core::TextBox &Edit2() override { return m_edits[1]; }
    core::TextBox &Edit3() override { return m_edits[2]; }
    core::TextBox &Edit4() override { return m_edits[3]; }
    core::TextBox &Edit5() override { return m_edits[4]; }
    core::TextBox &Edit6() override { return m_edits[5]; }
    core::ProgressBar &ProgressBar1() override { return m_bar; }
    core::Label &Label6() override { return m_label6; }
    core::Label &Label7() override { return m_label7; }
    core::RadioGroup &SYURUI() override { return m_radio; }
    core::CheckBox &CheckBox1() override { return m_checkBox; }
    core::Ticker &Timer1() override { return m_timer; }
    core::SoundPlayer &MediaPlayer1() override { return m_sound; }
    void closeWindow() override { m_form.close(); }

private:
    TForm1 &m_form;
    std::array<LineEditBox, 6> m_edits;
    BarPosition m_bar;
    LabelCaption m_label6;
    LabelCaption m_label7;
    RadioIndex m_radio;
    CheckState m_checkBox;
    TimerSwitch m_timer;
    core::SoundPlayer &m_sound;
};

void prepareApplication()
{
    QCoreApplication::setApplicationName(QLatin1String(ApplicationName));
    QGuiApplication::setDesktopFileName(QLatin1String(DesktopFileId));
    // The window names Windows' font families; map them to Debian's IPA fonts, which carry the
    // Japanese glyphs. Without this, fontconfig picks a Latin font for the digits.
    const QStringList gothic = {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック")};
    QFont::insertSubstitutions(GothicFamily, gothic);
    QFont::insertSubstitutions(QStringLiteral("MS Gothic"), gothic);
    QFont::insertSubstitutions(SystemFamily,
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPAPゴシック")});
}

TForm1::TForm1()
    : QWidget(nullptr)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ウルメトラ"));
    resize(ClientSize);
    setFont(fontOf(SystemFamily, 13));
    setAutoFillBackground(true);
    setTextColor(this, QPalette::Window, palette().color(QPalette::Button));

    createControls();
    setTabAndArrowOrder();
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

void TForm1::createControls()
{
    const QFont gothic21Bold = fontOf(GothicFamily, 21, true);
    const QFont gothic19Bold = fontOf(GothicFamily, 19, true);

    auto label = [this](const char *name, const QString &text, int x, int y, int w, int h) {
        return place(new QLabel(text, this), name, x, y, w, h);
    };

    Label1 = label("Label1", QStringLiteral("時"), 136, 96, 38, 37);
    Label2 = label("Label2", QStringLiteral("分"), 288, 96, 38, 37);
    Label3 = label("Label3", QStringLiteral("秒"), 440, 96, 38, 37);
    for (QLabel *unit : {Label1, Label2, Label3}) {
        unit->setFont(fontOf(GothicFamily, 37));
        setTextColor(unit, QPalette::WindowText, Navy);
    }
    Label4 = label("Label4", QStringLiteral("var4.01"), 788, 8, 50, 18);
    Label5 = label("Label5", QStringLiteral("↑減算タイマー・積算終値設定時のみの表示です"), 489,
                   272, 375, 18);
    // The note keeps to its place under the bar: the font shrinks until the text fits its width.
    QFont noteFont = fontOf(SystemFamily, 21, true);
    const int noteWidth = QFontMetrics(noteFont).horizontalAdvance(Label5->text());
    if (noteWidth > Label5->width())
        noteFont.setPixelSize(noteFont.pixelSize() * Label5->width() / noteWidth);
    Label5->setFont(noteFont);
    Label7 = label("Label7", QString(), 496, 299, 12, 36);
    Label7->setFont(fontOf(SystemFamily, 40));
    setTextColor(Label7, QPalette::WindowText, palette().color(QPalette::Highlight));

    auto timeField = [this](const char *name, bool selectsAll, int x, int w) {
        auto *field = place(new TimeField(selectsAll, this), name, x, 16, w, 105);
        field->setFont(fontOf(GothicFamily, 96));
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

    auto button = [this](QPushButton *created, const char *name, int x, int y, int w, int h,
                         const QFont &font) {
        place(created, name, x, y, w, h);
        created->setFont(font);
        created->installEventFilter(this);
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
    itemsLayout->setContentsMargins(8, 2, 8, 2);
    itemsLayout->addWidget(m_countdownItem);
    itemsLayout->addWidget(m_countUpItem);
    for (QRadioButton *item : {m_countdownItem, m_countUpItem})
        item->installEventFilter(this);

    GroupBox1 = place(new QGroupBox(QStringLiteral("Ｍｅｍｏｒｙ　Ｔｉｍｅ"), this), "GroupBox1",
                      24, 139, 417, 129);
    GroupBox1->setFont(gothic21Bold);
    setTextColor(GroupBox1, QPalette::WindowText, Blue);
    auto memoryField = [this](const char *name, int x, const QString &meaning) {
        auto *field = place(new QLineEdit(GroupBox1), name, x, 24, 97, 93);
        field->setFont(fontOf(GothicFamily, 85));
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
    TouchKeyboard1->setFont(fontOf(SystemFamily, 24, true));

    m_closeButton = button(new QPushButton(QStringLiteral("おわり"), this), "Button1", 702, 361,
                           113, 69, fontOf(SystemFamily, 13, true));

    MediaPlayer1 = std::make_unique<TimeUpSound>();

    CheckBox1 = place(new QCheckBox(QStringLiteral("タイムアウト音"), this), "CheckBox1", 352, 296,
                      145, 33);
    CheckBox1->setChecked(true);
    CheckBox1->installEventFilter(this);

    Panel1 = place(new QFrame(this), "Panel1", 32, 472, 209, 161);
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    const QFont windowFont = font();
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
    Panel2->setFont(fontOf(SystemFamily, 13));
    Panel2->setAutoFillBackground(true);
    setTextColor(Panel2, QPalette::Window, MoneyGreen);
    Label6 = place(new QLabel(QStringLiteral("減算"), Panel2), "Label6", 8, 0, 96, 54);
    Label6->setFont(fontOf(SystemFamily, 53));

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
    // again changes nothing and runs nothing. The focus-enter half is in eventFilter.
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

    m_arrowOrders = {
        {Start, Edit1, Edit2, Edit3, Stop, SYURUI, GroupBox1, LAPBUTTON, RESET, ProgressBar1,
         TouchKeyboard1, m_closeButton, CheckBox1, Panel1, Panel2},
        {Button2, Button3, Button4, Button5},
    };
}

bool TForm1::moveFocusByArrow(QWidget *from, int key)
{
    const int step = (key == Qt::Key_Left || key == Qt::Key_Up) ? -1 : 1;
    for (const QList<QWidget *> &order : std::as_const(m_arrowOrders)) {
        const qsizetype index = order.indexOf(from);
        if (index < 0)
            continue;
        // Walk on (wrapping around) to the next control still shown here; the progress bar
        // leaves this window once it is lifted out.
        for (qsizetype offset = 1; offset < order.size(); ++offset) {
            QWidget *candidate = order[(index + step * offset + order.size()) % order.size()];
            if (candidate->parentWidget() == from->parentWidget() && candidate->isVisible()
                && candidate->isEnabled()) {
                candidate->setFocus(Qt::OtherFocusReason);
                return true;
            }
        }
    }
    return false;
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return false;

    if (watched == m_countdownItem || watched == m_countUpItem) {
        // The radio group's focus-enter: the focus arrives at one of its items from outside
        // the group. A mouse press gives the focus before the release changes the item, so the
        // handler sees the old selection.
        if (event->type() != QEvent::FocusIn && event->type() != QEvent::FocusOut)
            return false;
        if (!isFocusMoveWithinWindow(static_cast<QFocusEvent *>(event)->reason()))
            return false;
        if (event->type() == QEvent::FocusOut) {
            const QWidget *newFocus = QApplication::focusWidget();
            m_radioGroupHasFocus = newFocus == m_countdownItem || newFocus == m_countUpItem;
        } else if (!m_radioGroupHasFocus) {
            m_radioGroupHasFocus = true;
            SYURUIEnter();
        }
        return false;
    }

    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
        return moveFocusByArrow(widget, key);
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (auto *pushButton = qobject_cast<QPushButton *>(widget)) {
            pushButton->click();
            return true;
        }
        return false;
    default:
        return false;
    }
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
