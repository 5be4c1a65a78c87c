// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// A monkey at the real window: a long, random but reproducible stream of mouse presses and
// releases on every control, typing of every kind, keys, keypad taps and holds, mode switches,
// switches to another application, seconds passing and stalls of the program (seconds to hours),
// with the window's invariants checked after every event.
//
// The stream depends only on the seed. Nothing waits on the clock: the window counts on a clock
// that only the monkey moves, and Timer1's event is delivered when the monkey lets a second pass
// or a stall end, so the window ticks through its own path: the schedule, the catch-up of every
// second that came due, the re-arming. Each mouse or keypad gesture is sent whole without running
// the event loop in between (so the keypad's repeat timer never fires; a hold sends its repeated
// key presses as the keypad does), and the event loop runs once after every event for what the
// window posts (activation of the floating bar, repaints).
//
// ULMETRA_MONKEY_EVENTS (default 5000) and ULMETRA_MONKEY_SEED (default 20261216) set the run;
// Qt Test's watchdog follows the number of events.
// On a broken invariant the test prints the seed, the failing event's number and the shortest
// failing prefix, then a shorter sequence of events that still fails. On a crash it prints the
// seed and the number and description of the event being run.

#include "applicationsetup.h"
#include "tform1.h"
#include "timetext.h"
#include "touchkeyboard.h"
#include "windowtesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <unistd.h>
#include <utility>

using namespace ulmetra;
using namespace std::chrono_literals;
using core::timerState;
using ui::testing::ErrorBoxCloser;

extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace {

constexpr int DefaultEventCount = 5000;
// What the watchdog allows for each event beyond its five minutes: a desktop's many fonts make
// typing in new scripts cost about 10 ms an event, a sanitized build several times that.
constexpr qint64 WatchdogMsPerEvent = 50;
constexpr std::uint64_t DefaultSeed = 20261216;

enum class Kind {
    Click,
    Drag,
    DoubleClick,
    KeypadHold,
    Type,
    Key,
    Tick,
    Stall,
    CloseFloating,
    SwitchAway
};

// One user action, self-contained so that any subsequence can be replayed.
struct Event
{
    Kind kind = Kind::Tick;
    QString target;  // objectName of the widget pressed
    QPoint press;    // in the target's coordinates
    QPoint release;  // may lie outside the target
    Qt::MouseButton button = Qt::LeftButton;
    Qt::KeyboardModifiers modifiers;
    int key = 0;
    QString text;
    int count = 0;  // seconds for a tick, milliseconds for a stall, repeats for a keypad hold

    QString describe() const;
};

QString printable(const QString &text)
{
    QString shown;
    for (const QChar c : text.left(24))
        shown += c.isPrint() ? QString(c)
                             : QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
    if (text.size() > 24)
        shown += QStringLiteral("... (%1 characters)").arg(text.size());
    return shown;
}

QString Event::describe() const
{
    const auto point = [](QPoint p) {
        return QStringLiteral("(%1,%2)").arg(p.x()).arg(p.y());
    };
    const QString buttonName = button == Qt::LeftButton ? QString()
        : button == Qt::RightButton                     ? QStringLiteral(" with the right button")
                                                        : QStringLiteral(" with the middle button");
    const QString withKeys = modifiers
        ? QStringLiteral(" holding %1").arg(QKeySequence(int(modifiers)).toString())
        : QString();
    switch (kind) {
    case Kind::Click:
    case Kind::Drag:
        if (release == press)
            return QStringLiteral("click %1 at %2%3%4")
                .arg(target, point(press), buttonName, withKeys);
        return QStringLiteral("press %1 at %2, release at %3%4%5")
            .arg(target, point(press), point(release), buttonName, withKeys);
    case Kind::DoubleClick:
        return QStringLiteral("double-click %1 at %2%3%4")
            .arg(target, point(press), buttonName, withKeys);
    case Kind::KeypadHold:
        return QStringLiteral("hold %1 for %2 repeats, release at %3")
            .arg(target)
            .arg(count)
            .arg(point(release));
    case Kind::Type:
        return QStringLiteral("type \"%1\"").arg(printable(text));
    case Kind::Key:
        return QStringLiteral("key %1").arg(QKeySequence(key | int(modifiers)).toString());
    case Kind::Tick:
        return QStringLiteral("%1 s pass").arg(count);
    case Kind::Stall:
        return QStringLiteral("the program stalls for %1 ms").arg(count);
    case Kind::CloseFloating:
        return QStringLiteral("close the floating bar");
    case Kind::SwitchAway:
        return QStringLiteral("switch to another application");
    }
    return {};
}

// What a crash report needs, kept ready in plain memory for the signal handler.
char crashNote[512] = "monkey: no event running\n";

void writeCrashNote()
{
    [[maybe_unused]] const auto written = write(STDERR_FILENO, crashNote, std::strlen(crashNote));
}

void crashHandler(int signal)
{
    writeCrashNote();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Deterministic choices from the seed, the same on every platform (no std distributions).
class Dice
{
public:
    explicit Dice(std::uint64_t seed)
        : m_engine(seed)
    { }
    int below(int n) { return int(m_engine() % std::uint64_t(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    bool chance(int percent) { return below(100) < percent; }
    template<typename T, std::size_t N> const T &pick(const T (&items)[N])
    {
        return items[below(int(N))];
    }

private:
    std::mt19937_64 m_engine;
};

struct Weighted
{
    const char *name;
    int weight;
};

// Where the mouse goes, with weights: the fields, Start and the keypad most, the close button
// rarely, as each close rebuilds the window.
const Weighted MouseTargets[] = {
    {"Edit1", 12},         {"Edit2", 12},        {"Edit3", 12},
    {"Start", 12},         {"Stop", 6},          {"RESET", 4},
    {"LAPBUTTON", 4},      {"Button1", 1},       {"Button2", 3},
    {"Button3", 3},        {"Button4", 3},       {"Button5", 3},
    {"CheckBox1", 4},      {"countdownItem", 4}, {"countUpItem", 4},
    {"SYURUI", 2},         {"Edit4", 2},         {"Edit5", 2},
    {"Edit6", 2},          {"GroupBox1", 1},     {"ProgressBar1", 2},
    {"TouchKeyboard1", 1}, {"Panel1", 1},        {"Panel2", 1},
    {"Label1", 1},         {"Label2", 1},        {"Label3", 1},
    {"Label4", 1},         {"Label5", 1},        {"Label6", 1},
    {"Label7", 1},         {"Form1", 1},         {"floatingBarWindow", 2},
    {"keyBS", 3},          {"key/", 1},          {"key*", 1},
    {"key-", 2},           {"key7", 3},          {"key8", 3},
    {"key9", 3},           {"key+", 2},          {"key4", 3},
    {"key5", 3},           {"key6", 3},          {"key1", 3},
    {"key2", 3},           {"key3", 3},          {"keyEnter", 3},
    {"key0", 3},           {"key.", 2},
};

const char *const KeypadKeys[]
    = {"keyBS", "key/", "key*", "key-", "key7", "key8",     "key9", "key+", "key4",
       "key5",  "key6", "key1", "key2", "key3", "keyEnter", "key0", "key."};

struct KeyChord
{
    int key;
    Qt::KeyboardModifiers modifiers;
};

const KeyChord Keys[] = {
    {Qt::Key_Tab, {}},
    {Qt::Key_Tab, {}},
    {Qt::Key_Backtab, Qt::ShiftModifier},
    {Qt::Key_Left, {}},
    {Qt::Key_Right, {}},
    {Qt::Key_Up, {}},
    {Qt::Key_Down, {}},
    {Qt::Key_Return, {}},
    {Qt::Key_Enter, Qt::KeypadModifier},
    {Qt::Key_Escape, {}},
    {Qt::Key_Backspace, {}},
    {Qt::Key_Delete, {}},
    {Qt::Key_Home, {}},
    {Qt::Key_End, {}},
    {Qt::Key_Space, {}},
    {Qt::Key_A, Qt::ControlModifier},
    {Qt::Key_Z, Qt::ControlModifier},
    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier},
    {Qt::Key_C, Qt::ControlModifier},
    {Qt::Key_X, Qt::ControlModifier},
    {Qt::Key_V, Qt::ControlModifier},
    {Qt::Key_Left, Qt::ShiftModifier},
    {Qt::Key_End, Qt::ShiftModifier},
    {Qt::Key_F4, Qt::AltModifier},
};

// Texts that sit on the edges of what the fields accept.
const char *const EdgeTexts[]
    = {"2147483647", "2147483648", "596523",    "596524", "35791394", "35791395",
       "4294967295", "$FFFFFFFF",  "$7FFFFFFF", "-1",     "-0",       "+59",
       "60",         "3600",       "0x",        " 7",     "7 ",       "00000000000000000000059"};

const char16_t *const OddTexts[] = {u"０１２３", u"５",     u"😀",       u"\U0001F600\U0001F600",
                                    u"あ",       u"一",     u"\t",      u"\b",
                                    u"\r",       u"\n",     u"\x7f",    u"\x01",
                                    u"\u00A0",   u"\u3000", u"1\u0301", u"\uFEFF9",
                                    u"\u200B"};

QString randomText(Dice &dice)
{
    const int category = dice.below(100);
    if (category < 45) {
        QString digits;
        for (int i = dice.between(1, 6); i > 0; --i)
            digits += QChar('0' + dice.below(10));
        return digits;
    }
    if (category < 65) {
        static const char Alphabet[] = " +-$xX0123456789abcdefABCDEF";
        QString mixed;
        for (int i = dice.between(1, 12); i > 0; --i)
            mixed += QChar(Alphabet[dice.below(int(sizeof Alphabet) - 1)]);
        return mixed;
    }
    if (category < 78)
        return QString::fromLatin1(dice.pick(EdgeTexts));
    if (category < 94)
        return QString::fromUtf16(dice.pick(OddTexts));
    // Very long: a paste or an input method committing a whole string at once.
    QString longText;
    const int length = dice.between(200, 5000);
    const bool digitsOnly = dice.chance(50);
    for (int i = 0; i < length; ++i)
        longText += digitsOnly ? QChar('0' + dice.below(10)) : QChar(0x20 + dice.below(0x3000));
    return longText;
}

// The text a keypad key types, as KeypadKey sends it.
QString keypadText(int key)
{
    switch (key) {
    case Qt::Key_Backspace:
        return QStringLiteral("\b");
    case Qt::Key_Enter:
        return QStringLiteral("\r");
    default:
        return QString(QChar(key));
    }
}

class Monkey
{
public:
    explicit Monkey(std::uint64_t seed)
        : m_seed(seed)
    { }
    ~Monkey() { m_form.reset(); }

    // Runs events, or generates count new ones into events when generate is set. Returns the
    // index of the first event after which an invariant broke, with what broke.
    std::optional<std::pair<int, QString>> run(QList<Event> &events, int count, bool generate);

    struct Figures
    {
        int ticks = 0;
        int catchUps = 0;
        int errorBoxes = 0;
        int lifts = 0;
        int floatingCloses = 0;
        int windowCloses = 0;
        int skipped = 0;
    };
    const Figures &figures() const { return m_figures; }

private:
    void buildWindow();
    Event generate();
    std::optional<QString> perform(const Event &event);
    void mouseGesture(const Event &event);
    void sendKeys(const Event &event);
    QWidget *widget(const QString &name) const;
    QWidget *keyReceiver() const;
    void activateWindowOf(QWidget *widget);
    void closePopups();
    void activateNow(QWidget *window);
    void switchAway();
    std::optional<QString> brokenInvariant();

    std::uint64_t m_seed;
    std::unique_ptr<Dice> m_dice;
    ui::testing::ManualClock m_clock;
    std::unique_ptr<ui::TForm1> m_form;
    std::unique_ptr<ErrorBoxCloser> m_boxes;
    qsizetype m_boxesChecked = 0;
    QTimer m_popupCloser;
    // Stands for another application's window: no widget of ours, so activating it leaves the
    // program with no active window.
    QWindow m_otherApplication;
    QPointer<QWidget> m_floatingWindow;
    bool m_floatingClosed = false;
    int m_closeClicks = 0;
    Figures m_figures;
    int m_eventNumber = 0;
};

QWidget *Monkey::widget(const QString &name) const
{
    if (name == QLatin1String("Form1"))
        return m_form.get();
    return m_form->findChild<QWidget *>(name);
}

QWidget *Monkey::keyReceiver() const
{
    // Where a real key goes: a keyboard grab first, then the focus of the active window.
    if (QWidget *grabber = QWidget::keyboardGrabber())
        return grabber;
    if (QWidget *focus = QApplication::focusWidget())
        return focus;
    return QApplication::activeWindow();
}

void Monkey::activateWindowOf(QWidget *target)
{
    // A click into an inactive window activates it first, as the window manager does.
    QWidget *window = target->window();
    if (QApplication::activeWindow() != window)
        activateNow(window);
}

void Monkey::activateNow(QWidget *window)
{
    window->activateWindow();
    // The activation comes back as a window-system event: take it in before the next event.
    QCoreApplication::processEvents();
}

void Monkey::switchAway()
{
    if (!m_otherApplication.isVisible()) {
        m_otherApplication.setGeometry(0, 0, 100, 100);
        m_otherApplication.show();
    }
    m_otherApplication.requestActivate();
}

void Monkey::buildWindow()
{
    m_form.reset();
    // Seconds come due only when the monkey moves the clock.
    m_form = std::make_unique<ui::TForm1>(m_clock);
    ui::testing::showActive(m_form.get());
    QObject::connect(qobject_cast<QAbstractButton *>(widget(QStringLiteral("Button1"))),
                     &QAbstractButton::clicked, m_form.get(), [this] { ++m_closeClicks; });
    m_floatingWindow = nullptr;
    m_floatingClosed = false;
}

void Monkey::closePopups()
{
    // A context menu runs its own event loop, as the error box does.
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

Event Monkey::generate()
{
    Dice &dice = *m_dice;
    Event event;
    const int roll = dice.below(100);
    if (roll < 30)
        event.kind = Kind::Click;
    else if (roll < 38)
        event.kind = Kind::Drag;
    else if (roll < 40)
        event.kind = Kind::DoubleClick;
    else if (roll < 44)
        event.kind = Kind::KeypadHold;
    else if (roll < 59)
        event.kind = Kind::Type;
    else if (roll < 77)
        event.kind = Kind::Key;
    else if (roll < 94)
        event.kind = Kind::Tick;
    else if (roll < 97)
        event.kind = Kind::Stall;
    else if (roll < 98)
        event.kind = Kind::CloseFloating;
    else
        event.kind = Kind::SwitchAway;

    switch (event.kind) {
    case Kind::Click:
    case Kind::Drag:
    case Kind::DoubleClick:
    case Kind::KeypadHold: {
        if (event.kind == Kind::KeypadHold) {
            event.target = QLatin1String(dice.pick(KeypadKeys));
            event.count = dice.between(1, 30);
        } else if (dice.chance(5)) {
            // A mode switch: the item not selected now.
            const bool countUp = timerState.timermode == 2;
            event.target = QLatin1String(countUp ? "countdownItem" : "countUpItem");
        } else {
            int total = 0;
            for (const Weighted &target : MouseTargets)
                total += target.weight;
            int at = dice.below(total);
            for (const Weighted &target : MouseTargets) {
                if (at < target.weight) {
                    event.target = QLatin1String(target.name);
                    break;
                }
                at -= target.weight;
            }
        }
        const QWidget *target = widget(event.target);
        const QSize size = target ? target->size() : QSize(1, 1);
        event.press
            = QPoint(dice.below(std::max(size.width(), 1)), dice.below(std::max(size.height(), 1)));
        // Releases land inside the widget, or anywhere around it up to its own size away.
        event.release = dice.chance(60) && event.kind != Kind::Drag
            ? event.press
            : QPoint(dice.between(-size.width(), 2 * size.width()),
                     dice.between(-size.height(), 2 * size.height()));
        const int button = dice.below(20);
        event.button = button == 0 ? Qt::RightButton
            : button == 1          ? Qt::MiddleButton
                                   : Qt::LeftButton;
        if (dice.chance(5))
            event.modifiers = dice.chance(50) ? Qt::ShiftModifier : Qt::ControlModifier;
        break;
    }
    case Kind::Type:
        event.text = randomText(dice);
        break;
    case Kind::Key: {
        const KeyChord &chord = dice.pick(Keys);
        event.key = chord.key;
        event.modifiers = chord.modifiers;
        break;
    }
    case Kind::Tick: {
        const int spread = dice.below(100);
        event.count = spread < 50 ? 1
            : spread < 80         ? dice.between(1, 10)
            : spread < 96         ? dice.between(1, 120)
                                  : dice.between(1, 3700);
        break;
    }
    case Kind::Stall: {
        // Seconds mostly, minutes often, now and then hours, as a frozen program or a machine
        // that slept; the odd milliseconds move the time within the second.
        const int spread = dice.below(100);
        const int seconds = spread < 50 ? dice.between(1, 59)
            : spread < 85               ? dice.between(60, 3599)
                                        : dice.between(3600, 5 * 3600);
        event.count = seconds * 1000 + dice.below(1000);
        break;
    }
    case Kind::CloseFloating:
    case Kind::SwitchAway:
        break;
    }
    return event;
}

void Monkey::mouseGesture(const Event &event)
{
    QPointer<QWidget> target = widget(event.target);
    if (!target || !target->isVisible()) {
        ++m_figures.skipped;
        return;
    }
    activateWindowOf(target);
    QTest::mousePress(target, event.button, event.modifiers, event.press);
    if (event.kind == Kind::DoubleClick && target) {
        QTest::mouseRelease(target, event.button, event.modifiers, event.press);
        QTest::mouseDClick(target, event.button, event.modifiers, event.press);
    }
    if (event.kind == Kind::KeypadHold && target) {
        // What the keypad's repeat timer would send while the key is held.
        const int key = static_cast<ui::KeypadKey *>(target.data())->key();
        for (int i = 0; i < event.count; ++i) {
            if (QWidget *receiver = keyReceiver()) {
                QKeyEvent repeat(QEvent::KeyPress, key, Qt::KeypadModifier, keypadText(key), true);
                QApplication::sendEvent(receiver, &repeat);
            }
        }
    }
    if (event.release != event.press && target)
        QTest::mouseMove(target, event.release);
    // The release goes to the pressed widget wherever the pointer is, as the mouse grab does.
    QTest::mouseRelease(target ? target.data() : m_form.get(), event.button, event.modifiers,
                        event.release);
}

void Monkey::sendKeys(const Event &event)
{
    QWidget *receiver = keyReceiver();
    if (!receiver) {
        ++m_figures.skipped;
        return;
    }
    if (event.kind == Kind::Key) {
        QTest::keyClick(receiver, Qt::Key(event.key), event.modifiers);
        return;
    }
    // Short texts come key by key; long ones in one go, as a paste or an input method would.
    if (event.text.size() > 40) {
        QTest::sendKeyEvent(QTest::Click, receiver, Qt::Key_unknown, event.text, {});
        return;
    }
    for (qsizetype i = 0; i < event.text.size(); ++i) {
        QString unit(event.text.at(i));
        if (event.text.at(i).isHighSurrogate() && i + 1 < event.text.size())
            unit += event.text.at(++i);
        const QChar c = unit.at(0);
        const int key
            = c.unicode() < 0x80 && c.isPrint() ? c.toUpper().unicode() : int(Qt::Key_unknown);
        QPointer<QWidget> guard = receiver;
        QTest::sendKeyEvent(QTest::Click, receiver, Qt::Key(key), unit, {});
        if (!guard)
            return;
        receiver = keyReceiver();
        if (!receiver)
            return;
    }
}

std::optional<QString> Monkey::perform(const Event &event)
{
    std::snprintf(crashNote, sizeof crashNote, "monkey: crashed in event %d of seed %llu: %s\n",
                  m_eventNumber, static_cast<unsigned long long>(m_seed),
                  event.describe().toLocal8Bit().constData());
    switch (event.kind) {
    case Kind::Click:
    case Kind::Drag:
    case Kind::DoubleClick:
    case Kind::KeypadHold:
        mouseGesture(event);
        break;
    case Kind::Type:
    case Kind::Key:
        sendKeys(event);
        break;
    case Kind::Tick: {
        // A second passes and Timer1's event comes on time; every tick is checked, not only the
        // time at the end of the burst.
        for (int second = 0; second < event.count; ++second) {
            m_clock.advance(1s);
            if (!ui::testing::deliverTimer1Event(m_form.get()))
                break;
            ++m_figures.ticks;
            if (const auto broken = brokenInvariant())
                return QStringLiteral("%1 (at tick %2 of %3)")
                    .arg(*broken)
                    .arg(second + 1)
                    .arg(event.count);
        }
        break;
    }
    case Kind::Stall:
        // Timer1's event comes late, with every second that came due meanwhile.
        m_clock.advance(std::chrono::milliseconds(event.count));
        if (ui::testing::deliverTimer1Event(m_form.get()))
            ++m_figures.catchUps;
        break;
    case Kind::CloseFloating:
        if (m_floatingWindow && m_floatingWindow->isVisible()) {
            m_floatingWindow->close();
            m_floatingClosed = true;
            ++m_figures.floatingCloses;
        } else {
            ++m_figures.skipped;
        }
        break;
    case Kind::SwitchAway:
        switchAway();
        break;
    }
    QCoreApplication::processEvents();
    return std::nullopt;
}

std::optional<QString> Monkey::brokenInvariant()
{
    // Every modal window is the error box: the program's title, a text, a stop icon, one button.
    for (; m_boxesChecked < m_boxes->seen.size(); ++m_boxesChecked) {
        const ui::testing::BoxSeen &box = m_boxes->seen.at(m_boxesChecked);
        ++m_figures.errorBoxes;
        if (box.className != QLatin1String("QMessageBox"))
            return QStringLiteral("a modal window other than the error box opened: %1")
                .arg(box.className);
        if (box.title != QLatin1String(app::ApplicationName) || box.text.isEmpty()
            || box.buttonCount != 1 || box.icon != QMessageBox::Critical)
            return QStringLiteral("error box \"%1\": \"%2\" with %3 buttons")
                .arg(box.title, box.text)
                .arg(box.buttonCount);
    }

    // The window closes through "おわり" and nothing else; a close is checked, then the window
    // is built afresh, as starting the program again would.
    const int closeClicks = std::exchange(m_closeClicks, 0);
    if (!m_form->isVisible()) {
        if (closeClicks == 0)
            return QStringLiteral("the window closed without おわり being clicked");
        ++m_figures.windowCloses;
        buildWindow();
    } else if (closeClicks > 0) {
        return QStringLiteral("おわり was clicked but the window stayed open");
    }

    const std::int64_t total = core::totalSeconds();
    if (timerState.minute < 0 || timerState.minute > 59 || timerState.second < 0
        || timerState.second > 59 || timerState.hour < 0 || total > core::MaximumTotalSeconds) {
        return QStringLiteral("counters out of range: %1:%2:%3")
            .arg(timerState.hour)
            .arg(timerState.minute)
            .arg(timerState.second);
    }
    if (timerState.timermode != 1 && timerState.timermode != 2)
        return QStringLiteral("timermode is %1").arg(timerState.timermode);

    const bool countdownSelected
        = qobject_cast<QRadioButton *>(widget(QStringLiteral("countdownItem")))->isChecked();
    if (countdownSelected != (timerState.timermode == 1))
        return QStringLiteral("timermode %1 disagrees with the selected item")
            .arg(timerState.timermode);
    const QString modeCaption = qobject_cast<QLabel *>(widget(QStringLiteral("Label6")))->text();
    if (modeCaption
        != (timerState.timermode == 1 ? QStringLiteral("減算") : QStringLiteral("積算")))
        return QStringLiteral("Label6 reads \"%1\" in mode %2")
            .arg(modeCaption)
            .arg(timerState.timermode);

    // The end value caption is empty or names a whole time in display texts.
    static const QRegularExpression EndValueCaption(
        QStringLiteral("^積算終値( \\d|\\d{2,})時間( \\d|[1-5]\\d)分( \\d|[1-5]\\d)秒$"));
    const QString endValue = qobject_cast<QLabel *>(widget(QStringLiteral("Label7")))->text();
    if (!endValue.isEmpty() && !EndValueCaption.match(endValue).hasMatch())
        return QStringLiteral("Label7 reads \"%1\"").arg(endValue);

    // A field is being edited while it is its window's focus, even when that window is not
    // active; every other field shows its counter.
    const std::int32_t counters[] = {timerState.hour, timerState.minute, timerState.second};
    const std::string *texts[]
        = {&timerState.hourtext, &timerState.minutetext, &timerState.secondtext};
    const QWidget *edited = m_form->focusWidget();
    for (int i = 0; i < 3; ++i) {
        const QString expected = QString::fromStdString(core::displayText(counters[i]));
        if (QString::fromStdString(*texts[i]) != expected)
            return QStringLiteral("display text %1 is \"%2\", not \"%3\"")
                .arg(i + 1)
                .arg(QString::fromStdString(*texts[i]), expected);
        const auto *field = qobject_cast<QLineEdit *>(widget(QStringLiteral("Edit%1").arg(i + 1)));
        if (field != edited && field->text() != expected)
            return QStringLiteral("Edit%1 shows \"%2\" instead of \"%3\" while not being edited")
                .arg(i + 1)
                .arg(printable(field->text()), expected);
    }

    // The memory row holds nothing or a copy of shown display texts, never half-typed input.
    for (int i = 4; i <= 6; ++i) {
        const QString memory
            = qobject_cast<QLineEdit *>(widget(QStringLiteral("Edit%1").arg(i)))->text();
        const auto value = core::textToInteger(memory.toStdString());
        if (!memory.isEmpty()
            && (!value || QString::fromStdString(core::displayText(*value)) != memory || *value < 0
                || (i > 4 && *value > 59)))
            return QStringLiteral("Edit%1 holds \"%2\"").arg(i).arg(printable(memory));
    }

    auto *bar = m_form->findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    const int position = m_form->controls().ProgressBar1().position();
    if (bar->value() < 0 || bar->value() > bar->maximum() || bar->value() != position)
        return QStringLiteral("the bar shows %1 of 0..%2 for position %3")
            .arg(bar->value())
            .arg(bar->maximum())
            .arg(position);

    // Once lifted the bar stays in its one floating window; once that is closed it stays gone.
    QWidget *floating = m_form->floatingBarWindow();
    if (m_floatingWindow.isNull() && floating) {
        m_floatingWindow = floating;
        ++m_figures.lifts;
    }
    if (floating != m_floatingWindow.data())
        return QStringLiteral("the bar was lifted into a second floating window");
    if (floating && bar->window() != floating)
        return QStringLiteral("the bar came back into the main window");
    if (m_floatingClosed && (floating->isVisible() || bar->isVisible()))
        return QStringLiteral("the closed floating bar came back");
    return std::nullopt;
}

std::optional<std::pair<int, QString>> Monkey::run(QList<Event> &events, int count, bool generate)
{
    m_dice = std::make_unique<Dice>(m_seed);
    m_figures = {};
    QGuiApplication::clipboard()->clear();
    m_boxes = std::make_unique<ErrorBoxCloser>(0ms);
    m_boxesChecked = 0;
    buildWindow();
    m_popupCloser.callOnTimeout([this] { closePopups(); });
    m_popupCloser.start(0);

    std::optional<std::pair<int, QString>> failure;
    for (m_eventNumber = 0; m_eventNumber < count; ++m_eventNumber) {
        if (generate)
            events.append(this->generate());
        std::optional<QString> broken = perform(events.at(m_eventNumber));
        if (!broken)
            broken = brokenInvariant();
        if (broken) {
            failure = std::make_pair(m_eventNumber, *broken);
            break;
        }
    }
    std::snprintf(crashNote, sizeof crashNote, "monkey: crashed after the last event\n");
    m_popupCloser.stop();
    m_form.reset();
    m_boxes.reset();
    return failure;
}

// Qt Test's mouse and key helpers warn about every event a label or panel does not take, and the
// offscreen platform about every window operation it lacks (raise, keyboard grab, size hints);
// the font stack names every font without shaping tables for a script the random texts use.
QtMessageHandler defaultMessageHandler = nullptr;

void quietMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg
        && (message.startsWith(QLatin1String("Mouse event"))
            || message.startsWith(QLatin1String("Keyboard event not accepted"))
            || message.startsWith(QLatin1String("This plugin does not support"))
            || message.contains(QLatin1String("OpenType support missing"))))
        return;
    defaultMessageHandler(type, context, message);
}

int environmentNumber(const char *name, int fallback)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok && value > 0 ? value : fallback;
}

}  // namespace

class MonkeyTest : public QObject
{
    Q_OBJECT

public:
    static void initMain();

private slots:
    void initTestCase();
    void randomEvents_fixedSeed_keepInvariants();

private:
    QTemporaryDir m_workingDir;
};

void MonkeyTest::initMain()
{
    // Qt Test ends a test function after QTEST_FUNCTION_TIMEOUT ms (five minutes unless set); a
    // long run is not a hang, so unless that is set, the limit grows with the events asked for.
    if (!qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT")) {
        const qint64 events = environmentNumber("ULMETRA_MONKEY_EVENTS", DefaultEventCount);
        const qint64 limitMs = 5 * 60 * 1000 + events * WatchdogMsPerEvent;
        qputenv("QTEST_FUNCTION_TIMEOUT",
                QByteArray::number(std::min<qint64>(limitMs, std::numeric_limits<int>::max())));
    }
}

void MonkeyTest::initTestCase()
{
    app::prepareApplication();
    // Closing the window is an event the monkey checks and recovers from, not the end.
    QApplication::setQuitOnLastWindowClosed(false);
    // No timeup.wav here: a time-up with the sound ticked opens the error box, which the monkey
    // checks and closes.
    QVERIFY(m_workingDir.isValid());
    QVERIFY(QDir::setCurrent(m_workingDir.path()));
    defaultMessageHandler = qInstallMessageHandler(quietMessageHandler);
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(signal, crashHandler);
    if (__sanitizer_set_death_callback)
        __sanitizer_set_death_callback(writeCrashNote);
}

void MonkeyTest::randomEvents_fixedSeed_keepInvariants()
{
    const int eventCount = environmentNumber("ULMETRA_MONKEY_EVENTS", DefaultEventCount);
    const std::uint64_t seed = qEnvironmentVariableIsSet("ULMETRA_MONKEY_SEED")
        ? qEnvironmentVariable("ULMETRA_MONKEY_SEED").toULongLong()
        : DefaultSeed;

    QElapsedTimer clock;
    clock.start();
    QList<Event> events;
    Monkey monkey(seed);
    const auto failure = monkey.run(events, eventCount, true);
    const double seconds = clock.elapsed() / 1000.0;

    if (!failure) {
        const Monkey::Figures &figures = monkey.figures();
        qInfo("monkey: seed %llu, %d events in %.1f s: %d ticks, %d catch-ups after a stall, %d "
              "error boxes, %d lifts of the bar, %d floating bar closes, %d window closes, %d "
              "events on hidden controls",
              static_cast<unsigned long long>(seed), eventCount, seconds, figures.ticks,
              figures.catchUps, figures.errorBoxes, figures.lifts, figures.floatingCloses,
              figures.windowCloses, figures.skipped);
        return;
    }

    const auto [failedAt, what] = *failure;
    // The run is deterministic, so the first failing event ends the shortest failing prefix.
    QList<Event> prefix = events.first(failedAt + 1);
    qInfo("monkey: seed %llu: after event %d: %s", static_cast<unsigned long long>(seed), failedAt,
          qPrintable(what));
    qInfo("monkey: shortest failing prefix: the first %d events (ULMETRA_MONKEY_SEED=%llu "
          "ULMETRA_MONKEY_EVENTS=%d)",
          failedAt + 1, static_cast<unsigned long long>(seed), failedAt + 1);

    // Then drop chunks of events while the same invariant still breaks, within a budget.
    const QString brokenRule = what.section(QLatin1Char(':'), 0, 0);
    int replays = 0;
    for (qsizetype chunk = prefix.size() / 2; chunk >= 1 && replays < 400; chunk /= 2) {
        for (qsizetype start = 0; start + chunk <= prefix.size() && replays < 400;) {
            QList<Event> candidate = prefix;
            candidate.remove(start, chunk);
            Monkey replay(seed);
            ++replays;
            const auto again = replay.run(candidate, int(candidate.size()), false);
            if (again && again->second.section(QLatin1Char(':'), 0, 0) == brokenRule)
                prefix = candidate.first(again->first + 1);
            else
                start += chunk;
        }
    }
    qInfo("monkey: %lld events that still fail (%d replays):",
          static_cast<long long>(prefix.size()), replays);
    for (qsizetype i = 0; i < prefix.size(); ++i)
        qInfo("  %lld: %s", static_cast<long long>(i), qPrintable(prefix.at(i).describe()));
    QFAIL(qPrintable(what));
}

QTEST_MAIN(MonkeyTest)
#include "monkey_test.moc"
