// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// The program's windows as a desktop reads them: the program itself, under openbox
// (with-openbox.sh), walked through a session with real X input (xdotool), and after each step
// the X window tree and each top-level window's properties, read with xwininfo and xprop. A
// desktop's taskbar, pager and window switcher see the program through exactly these.

#include "x11desktop.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <optional>

namespace x11 = ulmetra::ui::testing::x11;

namespace {

// The window manager and the X tools take their time on a loaded machine.
constexpr int WaitMs = 20000;
// A minimised floating window is in view again within this time.
constexpr int BackInViewMs = 2000;

// Places in the main window's layout, which the window keeps on the test's screen.
constexpr QPoint BarInLayout(496, 32);
constexpr QPoint SecondsField(328 + 52, 16 + 52);
constexpr QPoint StartButton(32 + 56, 360 + 36);
constexpr QPoint SoundCheckBox(352 + 12, 296 + 16);
constexpr QPoint EmptySpot(4, 4);
// Where the steps press the bar, in bar coordinates.
constexpr QPoint PressOnBar(120, 80);

// What a step does, with real input only.
enum class Step {
    Start,
    Lift,
    DragBar,
    ResizeFloating,
    MinimiseMain,
    RestoreMain,
    MinimiseFloating,
    MaximiseFloating,
    MaximiseFloatingVertically,
    ShowDesktop,
    ShowWindowsAgain,
    TimeUpSoundFails,
    CloseErrorBox,
    TimeUpWhileFloatingActive,
    ClickMain,
    CloseFloating,
    CloseMain,
};

// One of the program's X windows as xwininfo and xprop show it.
struct XWindow
{
    quintptr id = 0;
    quintptr parent = 0;
    int children = 0;
    bool viewable = false;
    bool iconic = false;  // WM_STATE: minimised by the window manager
    quintptr transientFor = 0;
    QString type;
    QStringList states;
    QString name;
    QString motifHints;
};

// The value xprop prints for the property, after " = "; empty when the window has none.
QString propertyValue(const QString &xprop, const QString &property)
{
    const auto match
        = QRegularExpression("^" + QRegularExpression::escape(property) + "\\([^)]*\\) = (.*)$",
                             QRegularExpression::MultilineOption)
              .match(xprop);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

std::optional<XWindow> readWindow(quintptr id)
{
    const std::optional<QString> tree = x11::run("xwininfo", {"-id", x11::hexId(id), "-children"});
    const std::optional<QString> info = x11::run("xwininfo", {"-id", x11::hexId(id)});
    const std::optional<QString> properties
        = x11::run("xprop",
                   {"-id", x11::hexId(id), "WM_STATE", "WM_TRANSIENT_FOR", "_NET_WM_WINDOW_TYPE",
                    "_NET_WM_STATE", "_NET_WM_NAME", "_MOTIF_WM_HINTS"});
    // The window may be gone between the search and the reading.
    if (!tree || !info || !properties)
        return std::nullopt;
    XWindow window;
    window.id = id;
    const auto parent = QRegularExpression("Parent window id: (0x[0-9a-f]+)").match(*tree);
    window.parent = parent.captured(1).toULongLong(nullptr, 16);
    const auto children = QRegularExpression("(\\d+) child").match(*tree);
    window.children = children.hasMatch() ? children.captured(1).toInt() : 0;
    window.viewable = info->contains("Map State: IsViewable");
    window.iconic = properties->contains("window state: Iconic");
    const auto transient
        = QRegularExpression("WM_TRANSIENT_FOR\\(WINDOW\\): window id # (0x[0-9a-f]+)")
              .match(*properties);
    window.transientFor = transient.captured(1).toULongLong(nullptr, 16);
    window.type = propertyValue(*properties, "_NET_WM_WINDOW_TYPE");
    window.states = propertyValue(*properties, "_NET_WM_STATE").split(", ", Qt::SkipEmptyParts);
    window.states.sort();
    window.name = propertyValue(*properties, "_NET_WM_NAME");
    window.motifHints = propertyValue(*properties, "_MOTIF_WM_HINTS");
    return window;
}

// The windows of the process, found as `xdotool search --pid` finds them: every X window in the
// tree whose _NET_WM_PID names it, mapped or not.
QList<XWindow> windowsOfProcess(qint64 pid)
{
    QList<XWindow> windows;
    const QString ids = x11::output("xdotool", {"search", "--pid", QString::number(pid)});
    for (const QString &id : ids.split('\n', Qt::SkipEmptyParts)) {
        if (const auto window = readWindow(id.toULongLong()))
            windows.append(*window);
    }
    return windows;
}

// The WM_STATE values a spy saw, e.g. {"Iconic", "Normal"}.
QStringList wmStates(x11::PropertySpy &spy)
{
    QStringList states;
    auto matches = QRegularExpression("window state: (\\w+)").globalMatch(spy.printed());
    while (matches.hasNext())
        states.append(matches.next().captured(1));
    return states;
}

// Whether a spy on _NET_WM_STATE saw the window take the state and then lose it.
bool tookAndLost(x11::PropertySpy &spy, const QString &state)
{
    const QStringList values = spy.printed().split('\n', Qt::SkipEmptyParts);
    const auto took = std::find_if(values.cbegin(), values.cend(), [&state](const QString &value) {
        return value.contains(state);
    });
    return took != values.cend()
        && std::any_of(took + 1, values.cend(),
                       [&state](const QString &value) { return !value.contains(state); });
}

// Keeps the process stopped (SIGSTOP) while it lives. The X server and the window manager go on,
// so the input and the window changes meant for the process queue up in their order.
class StoppedProcess
{
public:
    explicit StoppedProcess(qint64 pid)
        : m_pid(pid_t(pid))
    {
        if (::kill(m_pid, SIGSTOP) != 0)
            return;
        // Stopped once its state reads "T"; the signal takes a moment to arrive.
        const QDeadlineTimer deadline(WaitMs);
        while (!m_stopped && !deadline.hasExpired()) {
            QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
            m_stopped = stat.open(QIODevice::ReadOnly) && stat.readAll().contains(") T ");
            if (!m_stopped)
                QTest::qSleep(10);
        }
    }
    ~StoppedProcess() { ::kill(m_pid, SIGCONT); }
    Q_DISABLE_COPY_MOVE(StoppedProcess)

    bool isStopped() const { return m_stopped; }

private:
    pid_t m_pid;
    bool m_stopped = false;
};

// Whether the window lies in no other window of the program: on the root, or in a window
// manager's frame.
bool isTopLevel(const XWindow &window, const QList<XWindow> &windowsOfProgram)
{
    return std::none_of(windowsOfProgram.cbegin(), windowsOfProgram.cend(),
                        [&window](const XWindow &other) { return other.id == window.parent; });
}

}  // namespace

class DesktopWindowsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void session_eachStep_leavesExpectedTopLevelWindowsWithoutChildren_data();
    void session_eachStep_leavesExpectedTopLevelWindowsWithoutChildren();

private:
    void perform(Step step);
    bool programRuns();
    // The program's windows that a desktop shows or lists: viewable, or minimised, each as one
    // line.
    QStringList shownWindows() const;
    // shownWindows() once it reads as expected, or as it reads when the wait runs out.
    QStringList shownWindowsAfterWait(const QStringList &expected) const;
    QString describe(const XWindow &window) const;
    QString roleOf(quintptr id) const;
    QPoint mainInside(const QPoint &layoutPoint) const
    {
        return x11::inside(m_main).topLeft() + layoutPoint;
    }

    QTemporaryDir m_workingDir;  // no timeup.wav: a time-up with the sound fails with an error box
    std::unique_ptr<QProcess> m_program;
    // The program's process id, kept after it ends: its windows are looked up by it.
    qint64 m_pid = 0;
    quintptr m_main = 0;
    quintptr m_floating = 0;
    QRect m_floatingInside;
};

void DesktopWindowsTest::initTestCase()
{
    QVERIFY(m_workingDir.isValid());
    QVERIFY2(!x11::rootWindows("_NET_SUPPORTING_WM_CHECK").isEmpty(), "no window manager runs");
}

void DesktopWindowsTest::cleanupTestCase()
{
    if (m_program && m_program->state() != QProcess::NotRunning) {
        m_program->kill();
        m_program->waitForFinished();
    }
}

bool DesktopWindowsTest::programRuns()
{
    // waitForFinished() notices an end that the event loop has not reported yet.
    return m_program && m_program->state() == QProcess::Running && !m_program->waitForFinished(0);
}

QString DesktopWindowsTest::roleOf(quintptr id) const
{
    if (id == 0)
        return QStringLiteral("none");
    if (id == m_main)
        return QStringLiteral("main");
    if (id == m_floating)
        return QStringLiteral("floating");
    return x11::hexId(id);
}

QString DesktopWindowsTest::describe(const XWindow &window) const
{
    return QStringLiteral("%1 %2 | type %3 | transient for %4 | states %5 | motif %6")
        .arg(window.name, window.viewable ? QStringLiteral("viewable") : QStringLiteral("iconic"),
             window.type, roleOf(window.transientFor),
             window.states.isEmpty() ? QStringLiteral("none") : window.states.join(' '),
             window.motifHints);
}

QStringList DesktopWindowsTest::shownWindows() const
{
    const QList<XWindow> windows = windowsOfProcess(m_pid);
    QStringList shown;
    for (const XWindow &window : windows) {
        if ((window.viewable || window.iconic) && isTopLevel(window, windows))
            shown.append(describe(window));
    }
    shown.sort();
    return shown;
}

QStringList DesktopWindowsTest::shownWindowsAfterWait(const QStringList &expected) const
{
    // Not QTRY_COMPARE: it counts its polls instead of the time, and each reading runs the X
    // tools several times.
    const QDeadlineTimer deadline(WaitMs);
    QStringList shown = shownWindows();
    while (shown != expected && !deadline.hasExpired()) {
        QTest::qWait(100);
        shown = shownWindows();
    }
    return shown;
}

void DesktopWindowsTest::perform(Step step)
{
    switch (step) {
    case Step::Start: {
        m_program = std::make_unique<QProcess>();
        m_program->setProcessChannelMode(QProcess::ForwardedChannels);
        m_program->setWorkingDirectory(m_workingDir.path());
        m_program->start(QStringLiteral(ULMETRA_PROGRAM), {});
        QVERIFY(m_program->waitForStarted());
        m_pid = m_program->processId();
        QTRY_COMPARE_WITH_TIMEOUT(x11::windowsOfProcess(m_pid).size(), 1, WaitMs);
        m_main = x11::windowsOfProcess(m_pid).first();
        QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), m_main, WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!x11::inside(m_main).isNull(), WaitMs);
        break;
    }
    case Step::Lift: {
        QVERIFY(x11::clickAt(mainInside(BarInLayout + PressOnBar)));
        QTRY_COMPARE_WITH_TIMEOUT(x11::windowsOfProcess(m_pid).size(), 2, WaitMs);
        const QList<quintptr> managed = x11::windowsOfProcess(m_pid);
        m_floating = managed.at(managed.indexOf(m_main) ^ 1);
        QTRY_VERIFY_WITH_TIMEOUT(x11::isMapped(m_floating), WaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(x11::frameExtents(m_floating).top() > 0, WaitMs);
        break;
    }
    case Step::DragBar: {
        const QPoint start = x11::inside(m_floating).topLeft();
        const QPoint pressAt = start + PressOnBar;
        QVERIFY(x11::movePointer(pressAt));
        QVERIFY(x11::pressButton());
        QVERIFY(x11::movePointer(pressAt + QPoint(30, 20)));
        QVERIFY(x11::movePointer(pressAt + QPoint(90, 60)));
        QVERIFY(x11::releaseButton());
        QTRY_COMPARE_WITH_TIMEOUT(x11::inside(m_floating).topLeft(), start + QPoint(90, 60),
                                  WaitMs);
        break;
    }
    case Step::ResizeFloating: {
        // As the window manager's resize does it: a configure request for the new size.
        const QSize larger = x11::inside(m_floating).size() + QSize(80, 40);
        QVERIFY(x11::run("xdotool",
                         {"windowsize", "--sync", x11::hexId(m_floating),
                          QString::number(larger.width()), QString::number(larger.height())}));
        QTRY_COMPARE_WITH_TIMEOUT(x11::inside(m_floating).size(), larger, WaitMs);
        m_floatingInside = x11::inside(m_floating);
        break;
    }
    case Step::MinimiseMain:
        QVERIFY(x11::minimise(m_main));
        QTRY_VERIFY_WITH_TIMEOUT(!x11::isMapped(m_main), WaitMs);
        QCOMPARE(x11::inside(m_floating), m_floatingInside);
        break;
    case Step::RestoreMain:
        QVERIFY(x11::activate(m_main));
        QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), m_main, WaitMs);
        break;
    case Step::MinimiseFloating: {
        // openbox offers a minimise box on the floating window, whatever its hints say. The
        // window manager minimises it, and it comes back at once where it was, above the main
        // window, which keeps the focus.
        QCOMPARE(x11::activeWindow(), m_main);
        x11::PropertySpy spy(m_floating, {"WM_STATE"});
        QVERIFY(spy.isWatching());
        QVERIFY(x11::requestMinimise(m_floating));
        const QStringList minimisedAndBack {"Iconic", "Normal"};
        const bool backInTime = QTest::qWaitFor(
            [&spy, &minimisedAndBack] { return wmStates(spy) == minimisedAndBack; }, BackInViewMs);
        QVERIFY2(backInTime,
                 qPrintable(QStringLiteral("WM_STATE went %1 in %2 ms, not minimised and back")
                                .arg(wmStates(spy).join(" -> "))
                                .arg(BackInViewMs)));
        QVERIFY(x11::isMapped(m_floating));
        // openbox draws the window's way to the taskbar and back, so it takes a moment to land.
        QTRY_COMPARE_WITH_TIMEOUT(x11::inside(m_floating), m_floatingInside, BackInViewMs);
        const QList<quintptr> stacking = x11::rootWindows("_NET_CLIENT_LIST_STACKING");
        QVERIFY(stacking.indexOf(m_floating) > stacking.indexOf(m_main));
        QCOMPARE(x11::activeWindow(), m_main);
        break;
    }
    case Step::MaximiseFloating:
    case Step::MaximiseFloatingVertically: {
        // As openbox's maximise box does with the left button, and with the middle one. The
        // window manager maximises it, and it comes back to its size and place.
        x11::PropertySpy spy(m_floating, {"_NET_WM_STATE"});
        QVERIFY(spy.isWatching());
        QVERIFY(x11::requestStates(m_floating,
                                   step == Step::MaximiseFloating
                                       ? "add,maximized_vert,maximized_horz"
                                       : "add,maximized_vert"));
        QTRY_VERIFY_WITH_TIMEOUT(tookAndLost(spy, "_NET_WM_STATE_MAXIMIZED_VERT"), WaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(x11::inside(m_floating), m_floatingInside, WaitMs);
        break;
    }
    case Step::ShowDesktop:
        // Every window goes, the floating one too, and it stays away until the desktop brings
        // them back.
        QVERIFY(x11::showDesktop(true));
        QTRY_VERIFY_WITH_TIMEOUT(!x11::isMapped(m_main) && !x11::isMapped(m_floating), WaitMs);
        QTest::qWait(1000);
        QVERIFY(!x11::isMapped(m_floating));
        break;
    case Step::ShowWindowsAgain:
        QVERIFY(x11::showDesktop(false));
        QTRY_VERIFY_WITH_TIMEOUT(x11::isMapped(m_main) && x11::isMapped(m_floating), WaitMs);
        QCOMPARE(x11::inside(m_floating), m_floatingInside);
        break;
    case Step::TimeUpSoundFails:
        // One second, with the time-up sound ticked as at start and no timeup.wav to play.
        QVERIFY(x11::clickAt(mainInside(SecondsField)));
        QVERIFY(x11::run("xdotool", {"type", "1"}));
        QVERIFY(x11::clickAt(mainInside(StartButton)));
        QTRY_VERIFY_WITH_TIMEOUT(x11::windowsOfProcess(m_pid).size() == 3, WaitMs);
        break;
    case Step::CloseErrorBox: {
        const QList<quintptr> managed = x11::windowsOfProcess(m_pid);
        const auto box = std::find_if(managed.cbegin(), managed.cend(), [this](quintptr id) {
            return id != m_main && id != m_floating;
        });
        QVERIFY(box != managed.cend());
        QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), *box, WaitMs);
        QVERIFY(x11::run("xdotool", {"key", "Return"}));
        QTRY_COMPARE_WITH_TIMEOUT(x11::windowsOfProcess(m_pid).size(), 2, WaitMs);
        break;
    }
    case Step::TimeUpWhileFloatingActive: {
        // Three seconds without the sound; the floating window is active at time-up, so the main
        // window asks for attention, which tells the test that time is up. Start and the floating
        // window are clicked while the program is stopped, and it goes on once the window
        // manager has made the floating window active: it then reads the click and the change of
        // the active window in their order, so the floating window is active from the
        // countdown's start, however slow the X tools are.
        QVERIFY(x11::clickAt(mainInside(SoundCheckBox)));
        QVERIFY(x11::clickAt(mainInside(SecondsField)));
        QVERIFY(x11::run("xdotool", {"type", "3"}));
        const QPoint floatingBar = x11::inside(m_floating).topLeft() + PressOnBar;
        {
            const StoppedProcess stopped(m_pid);
            QVERIFY(stopped.isStopped());
            QVERIFY(x11::clickAt(mainInside(StartButton)));
            QVERIFY(x11::clickAt(floatingBar));
            QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), m_floating, WaitMs);
            QVERIFY(!x11::windowState(m_main).contains("_NET_WM_STATE_DEMANDS_ATTENTION"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            x11::windowState(m_main).contains("_NET_WM_STATE_DEMANDS_ATTENTION"), WaitMs);
        QCOMPARE(x11::activeWindow(), m_floating);
        break;
    }
    case Step::ClickMain:
        QVERIFY(x11::clickAt(mainInside(EmptySpot)));
        QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), m_main, WaitMs);
        break;
    case Step::CloseFloating:
        QVERIFY(x11::closeThroughWindowManager(m_floating));
        QTRY_VERIFY_WITH_TIMEOUT(!x11::isMapped(m_floating), WaitMs);
        break;
    case Step::CloseMain:
        QVERIFY(x11::closeThroughWindowManager(m_main));
        QVERIFY(m_program->waitForFinished(WaitMs));
        QCOMPARE(m_program->exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_program->exitCode(), 0);
        break;
    }
}

void DesktopWindowsTest::session_eachStep_leavesExpectedTopLevelWindowsWithoutChildren_data()
{
    QTest::addColumn<Step>("step");
    QTest::addColumn<QStringList>("shown");

    // Each window as it should read: its title, whether it is viewable or minimised, its type,
    // its transient parent, its states and its Motif hints (flags, functions, decorations).
    const QString main
        = "\"ウルメトラ\" viewable | type _NET_WM_WINDOW_TYPE_NORMAL | transient for none"
          " | states none | motif 0x3, 0x3e, 0x7e, 0x0, 0x0";
    const QString mainMinimised
        = "\"ウルメトラ\" iconic | type _NET_WM_WINDOW_TYPE_NORMAL | transient for none"
          " | states _NET_WM_STATE_HIDDEN | motif 0x3, 0x3e, 0x7e, 0x0, 0x0";
    const QString mainAskingForAttention
        = "\"ウルメトラ\" viewable | type _NET_WM_WINDOW_TYPE_NORMAL | transient for none"
          " | states _NET_WM_STATE_DEMANDS_ATTENTION | motif 0x3, 0x3e, 0x7e, 0x0, 0x0";
    // A tool window: of the utility type, off the taskbar and the pager, above the others, a
    // blank title and a close box only (functions move, resize and close; decorations border,
    // resize handles and title), and no transient parent, so that it stays when the main window
    // is minimised.
    const QString floating
        = "\" \" viewable | type _NET_WM_WINDOW_TYPE_UTILITY | transient for none"
          " | states _NET_WM_STATE_ABOVE _NET_WM_STATE_SKIP_PAGER _NET_WM_STATE_SKIP_TASKBAR"
          " | motif 0x3, 0x26, 0xe, 0x0, 0x0";
    // The error box opens above the floating window, as its transient; its hints are Qt's own for
    // a dialog with a close box (the window menu among the decorations).
    const QString errorBox
        = "\"ulmetra\" viewable | type _NET_WM_WINDOW_TYPE_DIALOG, _NET_WM_WINDOW_TYPE_NORMAL"
          " | transient for floating | states _NET_WM_STATE_ABOVE _NET_WM_STATE_MODAL"
          " | motif 0x3, 0x26, 0x1e, 0x0, 0x0";

    QTest::newRow("start") << Step::Start << QStringList {main};
    QTest::newRow("lift") << Step::Lift << QStringList {main, floating};
    QTest::newRow("drag bar") << Step::DragBar << QStringList {main, floating};
    QTest::newRow("resize floating") << Step::ResizeFloating << QStringList {main, floating};
    QTest::newRow("minimise main") << Step::MinimiseMain << QStringList {mainMinimised, floating};
    QTest::newRow("restore main") << Step::RestoreMain << QStringList {main, floating};
    QTest::newRow("minimise floating") << Step::MinimiseFloating << QStringList {main, floating};
    QTest::newRow("maximise floating") << Step::MaximiseFloating << QStringList {main, floating};
    QTest::newRow("maximise floating vertically")
        << Step::MaximiseFloatingVertically << QStringList {main, floating};
    QTest::newRow("show desktop") << Step::ShowDesktop << QStringList {};
    QTest::newRow("show windows again") << Step::ShowWindowsAgain << QStringList {main, floating};
    QTest::newRow("time-up sound fails")
        << Step::TimeUpSoundFails << QStringList {main, floating, errorBox};
    QTest::newRow("close error box") << Step::CloseErrorBox << QStringList {main, floating};
    QTest::newRow("time-up while floating active")
        << Step::TimeUpWhileFloatingActive << QStringList {mainAskingForAttention, floating};
    QTest::newRow("click main") << Step::ClickMain << QStringList {main, floating};
    QTest::newRow("close floating") << Step::CloseFloating << QStringList {main};
    QTest::newRow("close main") << Step::CloseMain << QStringList {};
}

void DesktopWindowsTest::session_eachStep_leavesExpectedTopLevelWindowsWithoutChildren()
{
    QFETCH(Step, step);
    QFETCH(QStringList, shown);
    // Each step goes on from where the one before left the program, so once it has ended
    // every later step fails.
    if (step != Step::Start)
        QVERIFY2(programRuns(), "the program is not running: it ended in an earlier step");

    perform(step);
    if (QTest::currentTestFailed())
        return;
    shown.sort();
    const QStringList shownAfterStep = shownWindowsAfterWait(shown);

    // Every window of the program is a top-level window, and none holds a child window. After
    // the program has ended, any window still named for its process would be listed too.
    QStringList nested;
    const QList<XWindow> windows = windowsOfProcess(m_pid);
    for (const XWindow &window : windows) {
        if (!isTopLevel(window, windows) || window.children > 0)
            nested.append(QStringLiteral("%1 (in %2, %3 children)")
                              .arg(x11::hexId(window.id), roleOf(window.parent))
                              .arg(window.children));
    }
    QVERIFY2(nested.isEmpty(),
             qPrintable(QStringLiteral("%1 windows of the program lie in another or hold one: %2")
                            .arg(nested.size())
                            .arg(nested.join(", "))));
    QCOMPARE(shownAfterStep, shown);
    // Checked last, so that the reading of the windows gives an end in this step time to show.
    if (step != Step::CloseMain)
        QVERIFY2(programRuns(), "the program ended in this step");
}

QTEST_GUILESS_MAIN(DesktopWindowsTest)

#include "desktopwindows_test.moc"
