// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// The window under a real X11 window manager (openbox, started by with-openbox.sh), driven by
// real X input: the window manager decorates, places, stacks and activates the windows here.

#include "tform1.h"
#include "windowtesting.h"
#include "x11desktop.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using ulmetra::ui::TForm1;
using ulmetra::ui::testing::ErrorBoxCloser;
namespace x11 = ulmetra::ui::testing::x11;

namespace {

// The window manager and the X tools take their time on a loaded machine.
constexpr int WaitMs = 20000;
// Where the tests press the bar, in bar coordinates.
constexpr QPoint PressOnBar(120, 80);
// A point of the main window's inside where no control is.
constexpr QPoint EmptySpot(4, 4);
// The bar's place in the main window's layout, which the window keeps on the test's screen.
constexpr QPoint BarInLayout(496, 32);

// Whether upper comes after lower in _NET_CLIENT_LIST_STACKING, which runs from bottom to top.
bool stackedAbove(quintptr upper, quintptr lower)
{
    const QList<quintptr> stacking = x11::rootWindows("_NET_CLIENT_LIST_STACKING");
    return stacking.contains(upper) && stacking.contains(lower)
        && stacking.indexOf(upper) > stacking.indexOf(lower);
}

bool near(const QPoint &actual, const QPoint &expected)
{
    return (actual - expected).manhattanLength() <= 2;
}

}  // namespace

class FloatingBarWmTest : public QObject, private ulmetra::ui::testing::WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void start_underWindowManager_mainWindowIsActive();
    void clickOnBar_underWindowManager_opensActiveWindowWithInsideAtBar();
    void mainWindowClicked_afterLift_floatingWindowStaysAbove();
    void drag_floatingWindow_movesWindowByPointerMovement_data();
    void drag_floatingWindow_movesWindowByPointerMovement();
    void closeBox_floatingWindow_closesAndCountdownGoesOn();
    void minimiseMainWindow_afterLift_floatingWindowStaysInViewAndProgramEndsWithMainWindow();
    void timeUpSoundFails_withBarLifted_errorBoxOpensAboveFloatingWindow();
    void timeUp_whileOtherWindowActive_demandsAttentionUntilActivated();
    void timeUp_soundFileMissing_demandsAttentionWhileErrorBoxIsOpen();

private:
    quintptr mainId() const { return m_form->winId(); }
    QPoint mainInsideTopLeft() const { return x11::inside(mainId()).topLeft(); }
    // Clicks the bar in the main window and waits for the floating window it opens.
    QWidget *liftBar();
    // Starts another program's window and waits until it is the active one; returns its id.
    quintptr startOtherClient();

    // Starts a two-second countdown once another program's window is active.
    void startTwoSecondsWhileOtherWindowActive();

    std::unique_ptr<QProcess> m_otherClient;
    QTemporaryDir m_workingDir;  // the working directory, without timeup.wav
};

void FloatingBarWmTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY(m_workingDir.isValid());
    QVERIFY(QDir::setCurrent(m_workingDir.path()));
    QVERIFY2(!x11::rootWindows("_NET_SUPPORTING_WM_CHECK").isEmpty(), "no window manager runs");
}

void FloatingBarWmTest::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get(), WaitMs));
    QVERIFY(!m_form->childAt(EmptySpot));
    // No time-up sound: without timeup.wav it would report the missing file in a box.
    child<QCheckBox>("CheckBox1")->setChecked(false);
}

void FloatingBarWmTest::cleanup()
{
    m_form.reset();
    if (m_otherClient) {
        m_otherClient->kill();
        m_otherClient->waitForFinished();
        m_otherClient.reset();
    }
}

QWidget *FloatingBarWmTest::liftBar()
{
    // The window manager places the window after it is mapped; wait until it is where X says.
    if (!QTest::qWaitFor([this] { return !mainInsideTopLeft().isNull(); }, WaitMs))
        return nullptr;
    auto *bar = child<QProgressBar>("ProgressBar1");
    const QPoint pressAt = mainInsideTopLeft() + bar->mapTo(m_form.get(), PressOnBar);
    if (!x11::clickAt(pressAt))
        return nullptr;
    const auto lifted = [this] {
        return m_form->floatingBarWindow() && m_form->floatingBarWindow()->isVisible();
    };
    return QTest::qWaitFor(lifted, WaitMs) ? m_form->floatingBarWindow() : nullptr;
}

quintptr FloatingBarWmTest::startOtherClient()
{
    const quintptr before = x11::activeWindow();
    m_otherClient = std::make_unique<QProcess>();
    m_otherClient->start("xlogo", {});
    if (!m_otherClient->waitForStarted())
        return 0;
    const auto otherActive = [before] {
        const quintptr active = x11::activeWindow();
        return active != 0 && active != before;
    };
    return QTest::qWaitFor(otherActive, WaitMs) ? x11::activeWindow() : 0;
}

void FloatingBarWmTest::start_underWindowManager_mainWindowIsActive()
{
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), mainId(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->isActiveWindow(), WaitMs);
}

void FloatingBarWmTest::clickOnBar_underWindowManager_opensActiveWindowWithInsideAtBar()
{
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), mainId(), WaitMs);
    auto *bar = child<QProgressBar>("ProgressBar1");
    const QSize barSize = bar->size();
    QTRY_VERIFY_WITH_TIMEOUT(!mainInsideTopLeft().isNull(), WaitMs);
    const QPoint barTopLeft = mainInsideTopLeft() + bar->mapTo(m_form.get(), QPoint(0, 0));

    QWidget *floating = liftBar();
    QVERIFY(floating);
    const quintptr floatingId = floating->winId();

    // The window manager may place the window a moment after mapping it.
    QTRY_VERIFY2_WITH_TIMEOUT(near(x11::inside(floatingId).topLeft(), barTopLeft),
                              qPrintable(QStringLiteral("inside at (%1, %2), bar was at (%3, %4)")
                                             .arg(x11::inside(floatingId).x())
                                             .arg(x11::inside(floatingId).y())
                                             .arg(barTopLeft.x())
                                             .arg(barTopLeft.y())),
                              WaitMs);
    QCOMPARE(x11::inside(floatingId).size(), barSize);
    // The pointer still rests on the point of the bar it pressed.
    QVERIFY(near(x11::pointer() - x11::inside(floatingId).topLeft(), PressOnBar));
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), floatingId, WaitMs);
    // Decorated: the window manager put a frame with a title bar around it.
    QTRY_VERIFY_WITH_TIMEOUT(x11::frameExtents(floatingId).top() > 0, WaitMs);
}

void FloatingBarWmTest::mainWindowClicked_afterLift_floatingWindowStaysAbove()
{
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), mainId(), WaitMs);
    QWidget *floating = liftBar();
    QVERIFY(floating);
    const quintptr floatingId = floating->winId();
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), floatingId, WaitMs);

    QVERIFY(x11::clickAt(mainInsideTopLeft() + EmptySpot));
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), mainId(), WaitMs);

    // _NET_CLIENT_LIST_STACKING runs from the bottom to the top.
    const QList<quintptr> stacking = x11::rootWindows("_NET_CLIENT_LIST_STACKING");
    QVERIFY(stacking.contains(mainId()));
    QVERIFY(stacking.contains(floatingId));
    QVERIFY(stacking.indexOf(floatingId) > stacking.indexOf(mainId()));
}

void FloatingBarWmTest::drag_floatingWindow_movesWindowByPointerMovement_data()
{
    QTest::addColumn<bool>("onTitleBar");
    // The program moves the window for a drag on the bar, the window manager for one on its title.
    QTest::newRow("bar") << false;
    QTest::newRow("title bar") << true;
}

void FloatingBarWmTest::drag_floatingWindow_movesWindowByPointerMovement()
{
    QFETCH(bool, onTitleBar);
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), mainId(), WaitMs);
    QWidget *floating = liftBar();
    QVERIFY(floating);
    const quintptr floatingId = floating->winId();
    QTRY_VERIFY_WITH_TIMEOUT(!x11::inside(floatingId).isNull(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(x11::frameExtents(floatingId).top() > 0, WaitMs);
    const QPoint start = x11::inside(floatingId).topLeft();
    const QPoint titleBarMiddle(floating->width() / 2, -x11::frameExtents(floatingId).top() / 2);
    const QPoint pressAt = start + (onTitleBar ? titleBarMiddle : PressOnBar);
    const QPoint movement(70, 45);

    QVERIFY(x11::movePointer(pressAt));
    QVERIFY(x11::pressButton());
    QVERIFY(x11::movePointer(pressAt + QPoint(20, 10)));
    QVERIFY(x11::movePointer(pressAt + QPoint(50, 30)));
    QVERIFY(x11::movePointer(pressAt + movement));
    QVERIFY(x11::releaseButton());

    QTRY_COMPARE_WITH_TIMEOUT(x11::inside(floatingId).topLeft(), start + movement, WaitMs);
    QCOMPARE(x11::inside(floatingId).size(), child<QProgressBar>("ProgressBar1")->size());
}

void FloatingBarWmTest::closeBox_floatingWindow_closesAndCountdownGoesOn()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_form->isActiveWindow(), WaitMs);
    QTest::mouseClick(child("Edit3"), Qt::LeftButton);
    QTest::keyClicks(child("Edit3"), "30");
    QTest::mouseClick(child("Start"), Qt::LeftButton);
    QVERIFY(child<QTimer>("Timer1")->isActive());

    QWidget *floating = liftBar();
    QVERIFY(floating);
    const quintptr floatingId = floating->winId();
    QTRY_VERIFY_WITH_TIMEOUT(x11::isMapped(floatingId), WaitMs);

    QVERIFY(x11::closeThroughWindowManager(floatingId));
    QTRY_VERIFY_WITH_TIMEOUT(!floating->isVisible(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!x11::isMapped(floatingId), WaitMs);
    QVERIFY(!child("ProgressBar1")->isVisible());
    QVERIFY(m_form->isVisible());

    // The countdown goes on without the bar.
    auto *seconds = child<QLineEdit>("Edit3");
    const QString secondsAtClose = seconds->text();
    QTRY_VERIFY_WITH_TIMEOUT(seconds->text() != secondsAtClose, WaitMs);
    QVERIFY(child<QTimer>("Timer1")->isActive());
}

void FloatingBarWmTest::
    minimiseMainWindow_afterLift_floatingWindowStaysInViewAndProgramEndsWithMainWindow()
{
    // The program itself, so that closing its main window really ends it, on its own.
    m_form.reset();
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QStringLiteral(ULMETRA_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    const auto windowsOfProgram = [&program] {
        return x11::windowsOfProcess(program.processId());
    };
    QTRY_COMPARE_WITH_TIMEOUT(windowsOfProgram().size(), 1, WaitMs);
    const quintptr mainWindow = windowsOfProgram().first();
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), mainWindow, WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!x11::inside(mainWindow).isNull(), WaitMs);
    QVERIFY(x11::clickAt(x11::inside(mainWindow).topLeft() + BarInLayout + PressOnBar));
    QTRY_COMPARE_WITH_TIMEOUT(windowsOfProgram().size(), 2, WaitMs);
    const quintptr floatingWindow
        = windowsOfProgram().at(windowsOfProgram().indexOf(mainWindow) ^ 1);
    QTRY_VERIFY_WITH_TIMEOUT(x11::isMapped(floatingWindow), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(x11::frameExtents(floatingWindow).top() > 0, WaitMs);
    const QRect mainInside = x11::inside(mainWindow);
    const QRect floatingInside = x11::inside(floatingWindow);

    QVERIFY(x11::minimise(mainWindow));
    QTRY_VERIFY_WITH_TIMEOUT(!x11::isMapped(mainWindow), WaitMs);
    QVERIFY(x11::windowState(mainWindow).contains("_NET_WM_STATE_HIDDEN"));
    // Another program comes to the front: the bar stays mapped, in its place, above it.
    const quintptr other = startOtherClient();
    QVERIFY(other);
    QVERIFY(x11::isMapped(floatingWindow));
    QCOMPARE(x11::inside(floatingWindow), floatingInside);
    QTRY_VERIFY_WITH_TIMEOUT(stackedAbove(floatingWindow, other), WaitMs);

    // Restored, the main window is where it was, under the floating window, which has not moved.
    QVERIFY(x11::activate(mainWindow));
    QTRY_VERIFY_WITH_TIMEOUT(x11::isMapped(mainWindow), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), mainWindow, WaitMs);
    // openbox animates the way back; the window ends where it was.
    QTRY_COMPARE_WITH_TIMEOUT(x11::inside(mainWindow), mainInside, WaitMs);
    QVERIFY(x11::isMapped(floatingWindow));
    QCOMPARE(x11::inside(floatingWindow), floatingInside);
    QTRY_VERIFY_WITH_TIMEOUT(stackedAbove(floatingWindow, mainWindow), WaitMs);

    // Closing the main window ends the program, and the floating window with it.
    QVERIFY(x11::closeThroughWindowManager(mainWindow));
    QVERIFY(program.waitForFinished(WaitMs));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!x11::rootWindows("_NET_CLIENT_LIST").contains(floatingWindow),
                             WaitMs);
}

void FloatingBarWmTest::timeUpSoundFails_withBarLifted_errorBoxOpensAboveFloatingWindow()
{
    // No timeup.wav in the working directory: time-up reports the missing file in the box.
    child<QCheckBox>("CheckBox1")->setChecked(true);
    QTRY_VERIFY_WITH_TIMEOUT(m_form->isActiveWindow(), WaitMs);
    QTest::mouseClick(child("Edit3"), Qt::LeftButton);
    QTest::keyClicks(child("Edit3"), "2");
    QTest::keyClick(child("Edit3"), Qt::Key_Tab);
    QWidget *floating = liftBar();
    QVERIFY(floating);
    const quintptr floatingId = floating->winId();
    // The bar floats over the main window, where the box opens.
    QTRY_VERIFY_WITH_TIMEOUT(x11::inside(floatingId).intersects(x11::inside(mainId())), WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), floatingId, WaitMs);

    // The box runs its own event loop inside the tick; look at it from there.
    bool boxAbove = false;
    ErrorBoxCloser boxes(50ms);
    boxes.inspect = [&](QWidget *box) {
        const quintptr boxId = box->winId();
        boxAbove = QTest::qWaitFor(
            [&] { return x11::isMapped(boxId) && stackedAbove(boxId, floatingId); }, WaitMs);
    };
    QTest::mouseClick(child("Start"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(boxes.seen.size(), 1, WaitMs);
    QVERIFY(!boxes.texts.first().isEmpty());
    QVERIFY2(boxAbove, "the error box is not above the floating window");
    QVERIFY(!child<QTimer>("Timer1")->isActive());
}

void FloatingBarWmTest::startTwoSecondsWhileOtherWindowActive()
{
    QTRY_VERIFY_WITH_TIMEOUT(m_form->isActiveWindow(), WaitMs);
    // Two seconds, committed by leaving the field; started once another program is active.
    QTest::mouseClick(child("Edit3"), Qt::LeftButton);
    QTest::keyClicks(child("Edit3"), "2");
    QTest::keyClick(child("Edit3"), Qt::Key_Tab);
    QCOMPARE(ulmetra::ui::testing::fieldTexts(m_form.get()).last(), QStringLiteral(" 2"));

    m_otherClient = std::make_unique<QProcess>();
    m_otherClient->start("xlogo", {});
    QVERIFY(m_otherClient->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(x11::activeWindow() != 0 && x11::activeWindow() != mainId(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->isActiveWindow(), WaitMs);
    QVERIFY(!x11::windowState(mainId()).contains("_NET_WM_STATE_DEMANDS_ATTENTION"));

    QTest::mouseClick(child("Start"), Qt::LeftButton);
    QVERIFY(child<QTimer>("Timer1")->isActive());
}

void FloatingBarWmTest::timeUp_whileOtherWindowActive_demandsAttentionUntilActivated()
{
    startTwoSecondsWhileOtherWindowActive();
    QTRY_VERIFY_WITH_TIMEOUT(!child<QTimer>("Timer1")->isActive(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(x11::windowState(mainId()).contains("_NET_WM_STATE_DEMANDS_ATTENTION"),
                             WaitMs);

    // The user comes back to the window: the mark goes.
    QVERIFY(x11::clickAt(mainInsideTopLeft() + EmptySpot));
    QTRY_COMPARE_WITH_TIMEOUT(x11::activeWindow(), mainId(), WaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(
        !x11::windowState(mainId()).contains("_NET_WM_STATE_DEMANDS_ATTENTION"), WaitMs);
}

void FloatingBarWmTest::timeUp_soundFileMissing_demandsAttentionWhileErrorBoxIsOpen()
{
    // No timeup.wav in the working directory: the time-up sound fails with a modal error box.
    QTemporaryDir workingDir;
    QVERIFY(workingDir.isValid());
    const QString previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workingDir.path()));
    child<QCheckBox>("CheckBox1")->setChecked(true);
    startTwoSecondsWhileOtherWindowActive();

    // The attention request comes at time-up itself, not once the box is closed.
    bool markedWhileOpen = false;
    ErrorBoxCloser boxes(50ms);
    boxes.inspect = [&](QWidget *) {
        markedWhileOpen = QTest::qWaitFor(
            [&] { return x11::windowState(mainId()).contains("_NET_WM_STATE_DEMANDS_ATTENTION"); },
            WaitMs);
    };
    QTRY_VERIFY_WITH_TIMEOUT(boxes.seen.size() == 1 && !QApplication::activeModalWidget(), WaitMs);
    QVERIFY(QDir::setCurrent(previousDir));

    QVERIFY(markedWhileOpen);
    QCOMPARE(ulmetra::ui::testing::fieldTexts(m_form.get()), (QStringList {" 0", " 0", " 0"}));
    QVERIFY(!child<QTimer>("Timer1")->isActive());
}

QTEST_MAIN(FloatingBarWmTest)

#include "floatingbar_wm_test.moc"
