// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

// How the parts fit:
//
// core/ holds the timer: the program-wide counters, the one-second tick, the commands and the
//       time entry, all in core::TimerCore, written against core::Controls and free of Qt.
// sound/ holds the time-up sound, core::Controls' sound player: sound::TimeUpSound loads the
//       sound module at the first time-up; the module has timeup.wav decoded in a process of its
//       own and plays it. It knows no window: it throws core::Error for what fails at once and
//       hands what fails later to a handler it is given.
// ui/   holds this window. TForm1 derives from QWidget and from core::TimerCore, whose handlers
//       are protected: the window's one guarded adaptor, runHandler, is the one way to run them.
//       tform1.cpp builds every control at its fixed place, area by area, with ControlBuilder
//       (controlbuilder.h: one shape per kind of control), gives the core FormControls, the
//       adapters over the widgets (widgetcontrols.h), and owns Timer1, the time-up sound, which it
//       only asks to play and whose late failures it shows in the error box, the time-up's
//       desktop notification (timeupnotice.h) and the count on the taskbar entry
//       (taskbarentry.h). At time-up the core's notifyTimeUp posts that notification, tells a
//       screen reader (timeupannouncement.h) and marks the taskbar entry urgent; the window asks
//       for attention only when no notification could be posted.
//       Timer1 (ticktimer.h) keeps the seconds' schedule, anchored when it is switched on, on a
//       clock that counts through a suspend; at each of its events it sets itself for the next
//       second, then hands every second that came due to the window's one entry for them,
//       Timer1Timer.
//       tform1handlers.cpp turns Qt signals into calls of the handlers: bindHandlers is the one
//       table of control event -> handler. Each behaviour beyond a plain widget is a small
//       object of its own: the keypad (touchkeyboard.h), the floating bar (floatingbar.h), the
//       arrow keys and Enter (keyboardnavigation.h), the radio group's focus-enter, which runs
//       SYURUIEnter (radiogroupfocus.h), the reset button's red caption (redcaptionbutton.h), and
//       the repaints of a counting second: the progress bar and the time fields look as the style
//       and QLineEdit draw them but repaint by copying pixels of pictures learnt from the style in
//       use and kept for each look they meet (painting/: copypaintedbar.h, copypaintedfield.h;
//       what a bar's pictures are and how they are learnt in barpictures.h, a field's in
//       fieldpictures.h, where pictures lie on the device in devicepicture.h).
//       Where the window would not fit its screen, ScreenFit (screenfit.h) picks one factor and
//       LayoutScale (layoutscale.h) draws every place and font by it, ScaledIndicatorStyle
//       (scaledindicatorstyle.h) the check box and radio indicators.
//       What the desktop sees of the windows is said in one place, desktop/desktopwindows.h: the
//       floating bar lifts its window out and the desktop code dresses it as a tool window and,
//       on X11, undoes a window manager's minimise or maximise of it.
// app/  holds main(): it chooses the Qt platform plugin (platformchoice.h: X11 through XWayland
//       in a Wayland session) and Qt's painting switches (paintingchoice.h), prepares the
//       application (applicationsetup.h: the application's names, its icon, applicationicon.h,
//       and the window font as its default font, fontfamilies.h), creates TForm1, shows it and
//       runs the loop.
//
// One click travels like this: the user presses "スタート"; the button takes the focus at the
// press, so the field being edited loses it and its leave handler (Edit2Exit, say) commits the
// typed number through the core; at the release the button's clicked signal runs StartClick in
// the core, which reads the counters and sets the progress bar, Label7 and Timer1 through
// core::Controls. Every handler runs inside runHandler, which shows the progress bar's final
// value, on the bar and on the taskbar entry, and an error box for any exception. A second comes
// due: Timer1's event sets Timer1 for the next second and hands the seconds due to Timer1Timer,
// which runs them in the core's one tick, elapse, through runHandler too.

#include "layoutscale.h"
#include "ticktimer.h"
#include "timercore.h"
#include "timeupsound.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace ulmetra::ui {

class CopyPaintedBar;
class FloatingBar;
class FormControls;
class RadioGroupFocus;
class ScaledIndicatorStyle;
class TaskbarEntry;
class TimeField;
class TimeUpNotice;
class TouchKeyboard;

class TForm1 : public QWidget, public core::TimerCore
{
    Q_OBJECT

public:
    // Timer1 counts its seconds on the clock, which must outlive the window.
    explicit TForm1(const TickClock &clock = bootTimeClock());
    ~TForm1() override;
    Q_DISABLE_COPY_MOVE(TForm1)

    core::Controls &controls() override;

    // The floating window the progress bar was lifted into; null until then.
    QWidget *floatingBarWindow() const;

private:
    // Timer1's event: runs the seconds that came due since the last one in the core, guarded.
    // Timer1 has set itself for the next second by then, so it keeps ticking whatever they do.
    void Timer1Timer(std::int64_t seconds);
    // Builds the controls area by area, each at its place in layout pixels.
    void createControls(const TickClock &clock);
    void createTimeFields();
    void createProgressBarArea();
    void createModeRow();
    void createMemoryRow();
    void createCommandButtons();
    void createKeypadAndPresets();
    // Draws the layout at the factor: places, sizes, fonts, margins and the keypad's gaps.
    void applyLayoutScale(double factor);
    void setTabAndArrowOrder();
    void watchRadioGroupFocus();
    // Connects each control event to its handler; the one place to look up what runs when.
    void bindHandlers();
    // The one guarded adaptor: runs a handler, shows the progress bar's final value, and turns
    // any exception into the error box.
    void runHandler(const std::function<void()> &handler);

    TimeField *Edit1 = nullptr;               // hours field, display and entry
    TimeField *Edit2 = nullptr;               // minutes field, display and entry
    TimeField *Edit3 = nullptr;               // seconds field, display and entry
    QPushButton *Start = nullptr;             // "スタート"
    TickTimer *Timer1 = nullptr;              // the one-second tick, on its schedule
    QPushButton *Stop = nullptr;              // "ストップ"
    QGroupBox *SYURUI = nullptr;              // "タイマー切り替え", countdown or count-up
    QLabel *Label1 = nullptr;                 // "時" beside the hours field
    QLabel *Label2 = nullptr;                 // "分" beside the minutes field
    QLabel *Label3 = nullptr;                 // "秒" beside the seconds field
    QGroupBox *GroupBox1 = nullptr;           // the memory row's frame
    QLineEdit *Edit4 = nullptr;               // memory of the hours field
    QLineEdit *Edit5 = nullptr;               // memory of the minutes field
    QLineEdit *Edit6 = nullptr;               // memory of the seconds field
    QPushButton *LAPBUTTON = nullptr;         // "メモリー"
    QLabel *Label4 = nullptr;                 // version text
    QPushButton *RESET = nullptr;             // "リセット", caption in its own red bold font
    CopyPaintedBar *ProgressBar1 = nullptr;   // remaining or elapsed time, in seconds
    TouchKeyboard *TouchKeyboard1 = nullptr;  // on-screen numeric keypad
    QLabel *Label5 = nullptr;                 // note under the progress bar
    std::unique_ptr<sound::TimeUpSound> MediaPlayer1;  // plays "timeup.wav" at time-up
    QCheckBox *CheckBox1 = nullptr;  // "タイムアウト音": play the sound at time-up
    QFrame *Panel1 = nullptr;        // holds the four presets
    QPushButton *Button2 = nullptr;  // "５分間" preset
    QPushButton *Button3 = nullptr;  // "１０分間" preset
    QPushButton *Button4 = nullptr;  // "１５分間" preset
    QPushButton *Button5 = nullptr;  // "２０分間" preset
    QFrame *Panel2 = nullptr;        // money-green frame of the mode indicator
    QLabel *Label6 = nullptr;        // mode indicator, "減算" or "積算"
    QLabel *Label7 = nullptr;        // count-up end value caption

    QPushButton *m_closeButton = nullptr;  // "おわり"
    QRadioButton *m_countdownItem = nullptr;
    QRadioButton *m_countUpItem = nullptr;
    FloatingBar *m_floatingBar = nullptr;
    RadioGroupFocus *m_radioGroupFocus = nullptr;
    ScaledIndicatorStyle *m_indicatorStyle = nullptr;  // the check box's and radio items' style
    TimeUpNotice *m_timeUpNotice = nullptr;            // the desktop notification of a time-up
    TaskbarEntry *m_taskbarEntry = nullptr;            // the count on the taskbar entry
    std::unique_ptr<FormControls> m_controls;
    LayoutScale m_layout;
};

}  // namespace ulmetra::ui
