// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "tform1.h"

#include "controlbuilder.h"
#include "copypaintedbar.h"
#include "errorguard.h"
#include "floatingbar.h"
#include "fontfamilies.h"
#include "keyboardnavigation.h"
#include "radiogroupfocus.h"
#include "redcaptionbutton.h"
#include "scaledindicatorstyle.h"
#include "screenfit.h"
#include "taskbarentry.h"
#include "timefield.h"
#include "timeupnotice.h"
#include "touchkeyboard.h"
#include "widgetcontrols.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace ulmetra::ui {

namespace {

// The window's size in layout pixels, before any scaling. The places given to ControlBuilder are
// in the same units and have to end inside it: TouchKeyboard1 starts at y 448 and is 211 high, so
// it ends at 659 of 667.
constexpr QSize ClientSize(872, 667);
constexpr int NoteFontPx = 21;
constexpr QMargins ModeItemsMargins(8, 2, 8, 2);

}  // namespace

// The steps build on each other. Focus, tab order and handlers need the controls that
// createControls makes, and bindHandlers needs the object that watchRadioGroupFocus makes.
// FormCreate comes after all of them because runHandler uses m_controls, Timer1 and the taskbar
// entry.
TForm1::TForm1(const TickClock &clock)
    : QWidget(nullptr)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("ウルメトラ"));
    m_layout.setFont(this, fontOf(SystemFamily, WindowFontPx));
    setAutoFillBackground(true);
    setPaletteColor(this, QPalette::Window, palette().color(QPalette::Button));

    createControls(clock);
    setTabAndArrowOrder();
    watchRadioGroupFocus();
    bindHandlers();
    auto *screenFit = new ScreenFit(this, ClientSize);
    // The signal is connected only after this, so the factor ScreenFit already holds is applied by
    // hand; the connection then brings later changes.
    applyLayoutScale(screenFit->factor());
    connect(screenFit, &ScreenFit::factorChanged, this, &TForm1::applyLayoutScale);
    // Run through runHandler, so an exception at start-up ends in the error box instead of leaving
    // the constructor. The virtual controls() already reaches this class's override here, which it
    // would not do from a base class constructor.
    runHandler([this] { TimerCore::FormCreate(); });
    Start->setFocus();
}

TForm1::~TForm1()
{
    // Closing a sound that still plays may process events; no tick may reach a half-destroyed
    // window then.
    Timer1->setEnabled(false);
    // Released here rather than with the other members: those go in reverse order of declaration,
    // so m_layout and m_controls would be gone before the player, and its late-failure handler
    // could be left with a window whose destructor body had already ended.
    MediaPlayer1.reset();
}

// Usable only once createControls has ended; m_controls is null until then, so no handler may run
// earlier.
core::Controls &TForm1::controls()
{
    return *m_controls;
}

QWidget *TForm1::floatingBarWindow() const
{
    return m_floatingBar->window();
}

// Runs once from the constructor and again at each factor change. Every length is worked out from
// the layout constants, not from the current size, so repeated changes add up no rounding. The
// factor has to be set first, since the lengths and font sizes below are derived from it.
void TForm1::applyLayoutScale(double factor)
{
    m_layout.setFactor(factor);
    resize(m_layout.size(ClientSize));
    SYURUI->layout()->setContentsMargins(
        m_layout.length(ModeItemsMargins.left()), m_layout.length(ModeItemsMargins.top()),
        m_layout.length(ModeItemsMargins.right()), m_layout.length(ModeItemsMargins.bottom()));
    TouchKeyboard1->setGapPx(m_layout.length(TouchKeyboard::LayoutGapPx));
    m_indicatorStyle->setFactor(factor);
    // It is the same style object each time, but setting it again sends the widgets a style
    // change, so they take up the indicators' new size.
    for (QWidget *button : QList<QWidget *> {CheckBox1, m_countdownItem, m_countUpItem})
        button->setStyle(m_indicatorStyle);
    // The note keeps to its place under the bar: the font shrinks until the text fits its width.
    QFont noteFont = fontOf(SystemFamily, m_layout.fontPixels(NoteFontPx), true);
    // Measured at the full size first, against the label's width at the new factor. With a width
    // of 375 and a text of 420 at 21 pixels, the size becomes 21 * 375 / 420 = 18, rounded down.
    // The lower bound of 1 is there because Qt refuses a pixel size of 0.
    const int noteWidth = QFontMetrics(noteFont).horizontalAdvance(Label5->text());
    if (noteWidth > Label5->width())
        noteFont.setPixelSize(std::max(1, noteFont.pixelSize() * Label5->width() / noteWidth));
    Label5->setFont(noteFont);
}

void TForm1::createControls(const TickClock &clock)
{
    // A control built later lies above one built earlier; where neighbours touch, the memory row
    // lies above the mode group and the sound's check box above Label7.
    createTimeFields();
    createProgressBarArea();
    createModeRow();
    createMemoryRow();
    createCommandButtons();
    createKeypadAndPresets();

    Timer1 = new TickTimer(clock, this);
    MediaPlayer1 = std::make_unique<sound::TimeUpSound>();
    // A sound that fails while it is decoded, after the tick has returned, gets the same box.
    MediaPlayer1->setLateFailureHandler(
        [this](const QString &message) { showErrorBox(this, message); });

    m_timeUpNotice = new TimeUpNotice(this);
    m_taskbarEntry = new TaskbarEntry(this);

    // Built last: the adapters are given the widgets, the timer, the sound and both notices, and
    // several of these pointers are dereferenced here, so each must exist by now.
    m_controls = std::make_unique<FormControls>(
        *this, std::array<QLineEdit *, 6> {Edit1, Edit2, Edit3, Edit4, Edit5, Edit6}, ProgressBar1,
        Label6, Label7, m_countdownItem, m_countUpItem, CheckBox1, *Timer1, *MediaPlayer1,
        *m_timeUpNotice, *m_taskbarEntry);
}

void TForm1::createTimeFields()
{
    const ControlBuilder build(m_layout, this);
    Edit1 = build.timeField("Edit1", false, {24, 16, 105, 105});
    Edit2 = build.timeField("Edit2", true, {180, 16, 102, 105});
    Edit3 = build.timeField("Edit3", true, {328, 16, 105, 105});
    // The unit stands in a label of its own beside the field, so a screen reader learns it from
    // the accessible name.
    Edit1->setAccessibleName(QStringLiteral("時"));
    Edit2->setAccessibleName(QStringLiteral("分"));
    Edit3->setAccessibleName(QStringLiteral("秒"));

    Label1 = build.label("Label1", QStringLiteral("時"), {136, 96, 38, 37});
    Label2 = build.label("Label2", QStringLiteral("分"), {288, 96, 38, 37});
    Label3 = build.label("Label3", QStringLiteral("秒"), {440, 96, 38, 37});
    for (QLabel *unit : {Label1, Label2, Label3}) {
        m_layout.setFont(unit, fontOf(GothicFamily, 37));
        setPaletteColor(unit, QPalette::WindowText, Navy);
    }
}

void TForm1::createProgressBarArea()
{
    const ControlBuilder build(m_layout, this);
    ProgressBar1 = build.place(new CopyPaintedBar(this), "ProgressBar1", {496, 32, 361, 229});
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setAccessibleName(QStringLiteral("進行状況"));
    m_floatingBar = new FloatingBar(ProgressBar1, this);

    Label4 = build.label("Label4", QStringLiteral("var4.01"), {788, 8, 50, 18});

    // Label5's font is set in applyLayoutScale, which fits it to the label's width.
    Label5 = build.label("Label5", QStringLiteral("↑減算タイマー・積算終値設定時のみの表示です"),
                         {489, 272, 375, 18});
    Label7 = build.label("Label7", QString(), {496, 299, 12, 36});
    m_layout.setFont(Label7, fontOf(SystemFamily, 40));
    setPaletteColor(Label7, QPalette::WindowText, palette().color(QPalette::Highlight));
}

void TForm1::createModeRow()
{
    const ControlBuilder build(m_layout, this);
    SYURUI = build.place(new QGroupBox(QStringLiteral("タイマー切り替え"), this), "SYURUI",
                         {17, 267, 144, 87});
    m_countdownItem = new QRadioButton(QStringLiteral("減算タイマー"), SYURUI);
    m_countdownItem->setObjectName(QStringLiteral("countdownItem"));
    m_countUpItem = new QRadioButton(QStringLiteral("積算タイマー"), SYURUI);
    m_countUpItem->setObjectName(QStringLiteral("countUpItem"));
    // Checked before the toggled connections exist, so none of them runs for this first choice.
    // That is why the other item's focus policy is set by hand on the next line.
    m_countdownItem->setChecked(true);
    m_countUpItem->setFocusPolicy(Qt::ClickFocus);
    for (QRadioButton *item : {m_countdownItem, m_countUpItem}) {
        // Tab stops only at the selected item.
        connect(item, &QRadioButton::toggled, this, [item](bool checked) {
            // A change of selection emits toggled from both items, true from the new one and false
            // from the old, so the tab stop moves along with it. The unselected item can still
            // take the focus by a click.
            item->setFocusPolicy(checked ? Qt::StrongFocus : Qt::ClickFocus);
        });
    }
    auto *itemsLayout = new QVBoxLayout(SYURUI);
    // Unscaled margins to begin with; applyLayoutScale replaces them and relies on SYURUI having
    // this layout.
    itemsLayout->setContentsMargins(ModeItemsMargins);
    itemsLayout->addWidget(m_countdownItem);
    itemsLayout->addWidget(m_countUpItem);

    m_indicatorStyle = new ScaledIndicatorStyle(this);
    // Spans x 352 to 496, and Label7 begins at 496, so the two share one pixel column where the
    // stacking order decides.
    CheckBox1 = build.place(new QCheckBox(QStringLiteral("タイムアウト音"), this), "CheckBox1",
                            {352, 296, 145, 33});
    CheckBox1->setChecked(true);

    Panel2 = build.place(new QFrame(this), "Panel2", {208, 283, 113, 56});
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_layout.setFont(Panel2, fontOf(SystemFamily, WindowFontPx));
    // A child widget does not fill its own background by default, so without this the panel's
    // colour would not show.
    Panel2->setAutoFillBackground(true);
    setPaletteColor(Panel2, QPalette::Window, MoneyGreen);
    // Places inside the panel count from its corner: Label6 at (8, 0) lies at (216, 283) in the
    // window.
    const ControlBuilder inPanel(m_layout, Panel2);
    Label6 = inPanel.label("Label6", QStringLiteral("減算"), {8, 0, 96, 54});
    m_layout.setFont(Label6, fontOf(SystemFamily, 53));
}

void TForm1::createMemoryRow()
{
    const ControlBuilder build(m_layout, this);
    // Starts at y 139 and is 129 high, so its last row is 267, the first row of SYURUI; the two
    // overlap by that one row.
    GroupBox1 = build.place(new QGroupBox(QStringLiteral("Ｍｅｍｏｒｙ　Ｔｉｍｅ"), this),
                            "GroupBox1", {24, 139, 417, 129});
    m_layout.setFont(GroupBox1, fontOf(GothicFamily, 21, true));
    setPaletteColor(GroupBox1, QPalette::WindowText, Blue);
    const ControlBuilder inGroup(m_layout, GroupBox1);
    Edit4 = inGroup.memoryField("Edit4", {8, 24, 97, 93}, QStringLiteral("メモリー 時"));
    Edit5 = inGroup.memoryField("Edit5", {152, 24, 97, 93}, QStringLiteral("メモリー 分"));
    Edit6 = inGroup.memoryField("Edit6", {304, 24, 97, 93}, QStringLiteral("メモリー 秒"));
}

void TForm1::createCommandButtons()
{
    const ControlBuilder build(m_layout, this);
    const QFont gothic21Bold = fontOf(GothicFamily, 21, true);
    const QFont gothic19Bold = fontOf(GothicFamily, 19, true);
    Start = build.button("Start", QStringLiteral("スタート"), {32, 360, 113, 73}, gothic21Bold);
    Stop = build.button("Stop", QStringLiteral("ストップ"), {208, 360, 121, 73}, gothic21Bold);
    LAPBUTTON
        = build.button("LAPBUTTON", QStringLiteral("メモリー"), {384, 359, 113, 73}, gothic19Bold);
    RESET = build.button<RedCaptionButton>("RESET", QStringLiteral("リセット"), {552, 360, 105, 72},
                                           gothic19Bold);
    m_closeButton = build.button("Button1", QStringLiteral("おわり"), {702, 361, 113, 69},
                                 fontOf(SystemFamily, WindowFontPx, true));
}

void TForm1::createKeypadAndPresets()
{
    const ControlBuilder build(m_layout, this);
    TouchKeyboard1 = build.place(new TouchKeyboard(this), "TouchKeyboard1", {265, 448, 550, 211});
    m_layout.setFont(TouchKeyboard1, fontOf(SystemFamily, 24, true));

    Panel1 = build.place(new QFrame(this), "Panel1", {32, 472, 209, 161});
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    const ControlBuilder inPanel(m_layout, Panel1);
    const QFont windowFont = fontOf(SystemFamily, WindowFontPx);
    Button2 = inPanel.button("Button2", QStringLiteral("５分間"), {8, 8, 75, 57}, windowFont);
    Button3 = inPanel.button("Button3", QStringLiteral("１０分間"), {120, 8, 75, 57}, windowFont);
    Button4 = inPanel.button("Button4", QStringLiteral("１５分間"), {8, 96, 75, 57}, windowFont);
    Button5 = inPanel.button("Button5", QStringLiteral("２０分間"), {120, 96, 75, 57}, windowFont);
}

void TForm1::setTabAndArrowOrder()
{
    // Both radio items are listed next to each other, but Tab skips the one with click focus, so
    // the group makes one stop, at whichever item is selected.
    const QList<QWidget *> tabOrder
        = {Start,           Edit1,         Edit2,     Edit3,   Stop,
           m_countdownItem, m_countUpItem, LAPBUTTON, RESET,   m_closeButton,
           CheckBox1,       Button2,       Button3,   Button4, Button5};
    // Each call puts the second widget right after the first, so the pairs have to be linked from
    // front to back to form one chain.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The second argument groups the controls by their parent: first direct children of the
    // window, then the four presets inside Panel1. A control moved to another parent belongs in
    // that parent's list.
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
    // Has to exist before bindHandlers connects its entered signal; with a null sender the
    // connection would fail and SYURUIEnter would not run when the focus enters the group.
    m_radioGroupFocus = new RadioGroupFocus(m_countdownItem, m_countUpItem, this);
}

}  // namespace ulmetra::ui
