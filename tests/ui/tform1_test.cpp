// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "applicationsetup.h"
#include "errorguard.h"
#include "tform1.h"
#include "timefield.h"
#include "windowtesting.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using ulmetra::core::timerState;
using ulmetra::ui::TForm1;
using ulmetra::ui::TimeField;

namespace {

// What a modal box showed, read while it was open.
struct BoxSeen
{
    QString title;
    QString text;
    // The defaults match no real error box, so if the inspection never ran, the icon, button count
    // and blocking checks fail.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttonCount = 0;
    // Derived from the box's modality, not from trying to click the window behind it.
    bool mainWindowBlocked = false;
};

}  // namespace

// Drives a real TForm1 through simulated mouse and keyboard input and reads the result back from
// its child widgets, found by object name. Qt Test runs init and cleanup around each test
// function, and around each row of a data-driven one, so no window outlives its test. timerState
// lives outside the fixture, and the tests read it to tell a value that is merely typed from one
// that is committed.
class TForm1Test : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void start_afterTypingMinutes_commitsBeforeStarting();
    void keypad_digitIntoFocusedField_typesWithoutCommitting();
    void keypad_enterOnFocusedStart_startsTimer();
    void enter_inField_clicksNothing();
    void tab_fromHoursToMinutes_commitsAndSelectsAll();
    void tab_walksTabOrder();
    void arrowKeys_onButtons_moveFocusAmongSiblings_data();
    void arrowKeys_onButtons_moveFocusAmongSiblings();
    void radioGroup_enterAndClick_runModeSwitch();
    void fieldClick_emptiesAndLeaveWithoutTypingRestores();
    void fieldDoubleClick_emptiesOnce();
    void fieldFocus_byWay_selectsAllOnlyInMinutesAndSeconds_data();
    void fieldFocus_byWay_selectsAllOnlyInMinutesAndSeconds();
    void memoryFieldPress_commitsFieldBeingEdited();
    void windowDeactivation_runsNoLeaveHandler();
    void errorBox_showsStandardBoxWhileTimerKeepsTicking();
    void errorBox_timeUpWithoutSoundFile_leavesTimeUpValues();
    void progressBar_click_liftsIntoFloatingWindow();
    void progressBar_escapeDuringDrag_cancels();
    void close_button_closesWindow();
    void fonts_resolveToJapaneseGothic();
    void accessibleNames_nameEveryControl();

private:
    // The default QWidget is enough for clicks, keys and focus; name a concrete type to reach its
    // own properties, such as text() or isActive().
    template<typename T = QWidget> T *child(const char *name) const
    {
        return ulmetra::ui::testing::childOf<T>(m_form.get(), name);
    }
    // The texts of hours, minutes and seconds, in that order. Committed values are padded to two
    // places with a blank, so " 7" is committed while "7" is still as typed.
    QStringList fields() const;
    QString focusName() const;
    void invokeTick();
    // Runs inspect on the next modal box to open, then closes it with OK.
    void inspectNextBox(const std::function<void(QWidget *)> &inspect);

    // Owns the window; init creates it and cleanup destroys it, so it is null between tests.
    std::unique_ptr<TForm1> m_form;
    // One directory for the whole run: it is the process's current directory, so it has to exist
    // for as long as the tests do.
    QTemporaryDir m_workingDir;
};

void TForm1Test::initTestCase()
{
    // Done once, before init builds the first window.
    ulmetra::app::prepareApplication();
    // No timeup.wav here: time-up with the sound box ticked reports a missing file.
    QVERIFY(m_workingDir.isValid());
    // The current directory belongs to the whole process, so relative file names used by the
    // window resolve here too.
    QVERIFY(QDir::setCurrent(m_workingDir.path()));
}

void TForm1Test::init()
{
    m_form = std::make_unique<TForm1>();
    m_form->show();
    m_form->activateWindow();
    // QApplication::focusWidget() reports a widget only while its window is active. Without this
    // wait the focus checks would see an empty name.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

void TForm1Test::cleanup()
{
    // Destroying the window also destroys its child timers, so neither Timer1 nor a leftover box
    // poll can fire into the next test.
    m_form.reset();
}

QStringList TForm1Test::fields() const
{
    return ulmetra::ui::testing::fieldTexts(m_form.get());
}

QString TForm1Test::focusName() const
{
    const QWidget *focus = QApplication::focusWidget();
    // An empty name stands for "nothing has the focus", so a comparison fails instead of
    // dereferencing null.
    return focus ? focus->objectName() : QString();
}

void TForm1Test::invokeTick()
{
    // Calls the handler by name and, being on the same thread, finishes it before returning, so a
    // tick's effects can be checked on the next line without waiting a second. If no such method
    // exists, the call returns false. A failure here leaves this helper alone; the calling test
    // continues, marked as failed.
    QVERIFY(QMetaObject::invokeMethod(m_form.get(), "Timer1Timer"));
}

// Has to be called before the code that opens the box, because that code blocks until the box is
// closed. The poll then runs inside the box's own event loop. Whatever inspect captures by
// reference must stay alive until then.
void TForm1Test::inspectNextBox(const std::function<void(QWidget *)> &inspect)
{
    // Owned by the window, so a poll that never meets a box ends with the test.
    auto *poll = new QTimer(m_form.get());
    poll->setInterval(10);
    // inspect is captured by copy: the reference parameter may be gone when the timer first fires,
    // after this function has returned.
    connect(poll, &QTimer::timeout, m_form.get(), [poll, inspect] {
        QWidget *box = QApplication::activeModalWidget();
        // No box yet; the next timeout, 10 ms on, looks again.
        if (!box)
            return;
        // Stopped before inspect runs, since inspect may itself process events while it waits; a
        // poll still running would then inspect the same box a second time.
        poll->stop();
        // The timer is emitting its own signal at this point, so its deletion is deferred.
        poll->deleteLater();
        inspect(box);
        // Closing the box ends its event loop and lets the blocked caller go on. A modal widget
        // that is no message box has no OK button and is closed directly.
        if (auto *messageBox = qobject_cast<QMessageBox *>(box))
            messageBox->button(QMessageBox::Ok)->click();
        else
            box->close();
    });
    poll->start();
}

void TForm1Test::start_afterTypingMinutes_commitsBeforeStarting()
{
    // The click empties the field, so the digits typed next are its whole text.
    QTest::mouseClick(child("Edit2"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>("Edit2")->text(), QString());
    QTest::keyClicks(child("Edit2"), "90");
    // The press takes the focus from the minutes field, which commits 90 before the click starts
    // the count.
    QTest::mouseClick(child("Start"), Qt::LeftButton);

    // 90 minutes are carried over into 1 hour 30 minutes.
    QCOMPARE(fields(), (QStringList {" 1", "30", " 0"}));
    QVERIFY(child<QTimer>("Timer1")->isActive());
    // 90 minutes are 5400 seconds; a countdown begins with the bar full.
    QCOMPARE(child<QProgressBar>("ProgressBar1")->maximum(), 5400);
    QCOMPARE(child<QProgressBar>("ProgressBar1")->value(), 5400);
    QCOMPARE(child<QTimer>("Timer1")->timerType(), Qt::PreciseTimer);
    QCOMPARE(child<QTimer>("Timer1")->interval(), 1000);

    // The commit also happens when the release misses the button and no click follows.
    QTest::mouseClick(child("Edit3"), Qt::LeftButton);
    QTest::keyClicks(child("Edit3"), "7");
    QWidget *stop = child("Stop");
    // The press alone moves the focus and so commits the 7. The release lies outside the button,
    // so Stop is not clicked, and the timer checked below is still running.
    QTest::mousePress(stop, Qt::LeftButton);
    QTest::mouseRelease(stop, Qt::LeftButton, {}, QPoint(-20, -20));
    QCOMPARE(fields(), (QStringList {" 1", "30", " 7"}));
    QVERIFY(child<QTimer>("Timer1")->isActive());
}

void TForm1Test::keypad_digitIntoFocusedField_typesWithoutCommitting()
{
    QTest::mouseClick(child("Edit3"), Qt::LeftButton);
    // The on-screen keys must leave the focus where it is, since the focused field is what
    // receives the digits.
    QTest::mouseClick(child("key5"), Qt::LeftButton);
    QTest::mouseClick(child("key7"), Qt::LeftButton);

    QCOMPARE(focusName(), "Edit3");
    QCOMPARE(child<QLineEdit>("Edit3")->text(), "57");
    // Still zero: the field shows 57, but nothing has left it yet, so nothing is committed.
    QCOMPARE(timerState.second, 0);

    QTest::mouseClick(child("keyBS"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>("Edit3")->text(), "5");

    // Holding a key repeats it after 300 ms, then every 50 ms, and the release adds the last one.
    QTest::mousePress(child("key2"), Qt::LeftButton);
    // The field held "5", so three characters mean that the held key has typed at least twice.
    QTRY_VERIFY_WITH_TIMEOUT(child<QLineEdit>("Edit3")->text().size() >= 3, 5000);
    QTest::mouseRelease(child("key2"), Qt::LeftButton);
    const QString held = child<QLineEdit>("Edit3")->text();
    QVERIFY(held.startsWith("522"));
    // Everything but the leading 5 is a 2: "5222" has four characters and three 2s. The exact
    // number depends on timing and is not checked.
    QCOMPARE(held.count('2'), held.size() - 1);
    QCOMPARE(focusName(), "Edit3");
}

void TForm1Test::keypad_enterOnFocusedStart_startsTimer()
{
    // Gives Start something to count. click() does not move the focus, which the next line sets
    // explicitly.
    child<QPushButton>("Button2")->click();  // ５分間
    child("Start")->setFocus();
    QTest::mouseClick(child("keyEnter"), Qt::LeftButton);

    QVERIFY(child<QTimer>("Timer1")->isActive());
    QCOMPARE(focusName(), "Start");
}

void TForm1Test::enter_inField_clicksNothing()
{
    // With five minutes loaded, a Start set off by Return would show up as a running timer.
    child<QPushButton>("Button2")->click();
    QTest::mouseClick(child("Edit2"), Qt::LeftButton);
    QTest::keyClicks(child("Edit2"), "7");
    QTest::keyClick(child("Edit2"), Qt::Key_Return);

    QVERIFY(!child<QTimer>("Timer1")->isActive());
    // "7" without the padding blank shows that Return did not commit the field either.
    QCOMPARE(child<QLineEdit>("Edit2")->text(), "7");
    QCOMPARE(focusName(), "Edit2");
}

void TForm1Test::tab_fromHoursToMinutes_commitsAndSelectsAll()
{
    QTest::mouseClick(child("Edit1"), Qt::LeftButton);
    QTest::keyClicks(child("Edit1"), "2");
    QTest::keyClick(child("Edit1"), Qt::Key_Tab);

    QCOMPARE(focusName(), "Edit2");
    QCOMPARE(fields(), (QStringList {" 2", " 0", " 0"}));
    // The selection covers the padding blank too, so the next digit typed replaces the whole text.
    QCOMPARE(child<QLineEdit>("Edit2")->selectedText(), " 0");
}

void TForm1Test::tab_walksTabOrder()
{
    QCOMPARE(focusName(), "Start");
    // One full round: 14 stops, beginning after Start and ending on it again. countdownItem stands
    // for the radio group because it is the item selected in a new window.
    const QStringList expected
        = {"Edit1",   "Edit2",     "Edit3",   "Stop",    "countdownItem", "LAPBUTTON", "RESET",
           "Button1", "CheckBox1", "Button2", "Button3", "Button4",       "Button5",   "Start"};
    QStringList visited;
    for (int step = 0; step < expected.size(); ++step) {
        // The key goes to whichever widget has the focus now, so each step continues from where
        // the last one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << focusName();
    }
    QCOMPARE(visited, expected);

    // Only the selected radio item is a stop.
    child<QRadioButton>("countUpItem")->setChecked(true);
    // Stop comes right before the radio group in the Tab order, so a single Tab shows which item
    // is the stop.
    child("Stop")->setFocus();
    QTest::keyClick(child("Stop"), Qt::Key_Tab);
    QCOMPARE(focusName(), "countUpItem");
}

void TForm1Test::arrowKeys_onButtons_moveFocusAmongSiblings_data()
{
    // Arrow keys move among widgets of the same parent and wrap at the ends. They also reach
    // widgets that Tab passes by, such as Panel2, Panel1, ProgressBar1 and TouchKeyboard1. The key
    // travels as an int and is cast back in the test.
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("Start right -> hours") << "Start" << int(Qt::Key_Right) << "Edit1";
    QTest::newRow("Stop up -> seconds") << "Stop" << int(Qt::Key_Up) << "Edit3";
    QTest::newRow("Start left wraps to Panel2") << "Start" << int(Qt::Key_Left) << "Panel2";
    QTest::newRow("CheckBox1 down -> Panel1") << "CheckBox1" << int(Qt::Key_Down) << "Panel1";
    QTest::newRow("RESET right -> bar") << "RESET" << int(Qt::Key_Right) << "ProgressBar1";
    QTest::newRow("Button1 left -> keypad") << "Button1" << int(Qt::Key_Left) << "TouchKeyboard1";
    QTest::newRow("Button2 right -> Button3") << "Button2" << int(Qt::Key_Right) << "Button3";
    QTest::newRow("Button5 down wraps -> Button2") << "Button5" << int(Qt::Key_Down) << "Button2";
    QTest::newRow("Stop down -> radio group's item")
        << "Stop" << int(Qt::Key_Down) << "countdownItem";
}

void TForm1Test::arrowKeys_onButtons_moveFocusAmongSiblings()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, expected);

    // The widget named in the row, not necessarily the Start button. The temporary byte array
    // lives until the end of this statement, long enough for the lookup.
    QWidget *start = child(from.toLatin1().constData());
    start->setFocus();
    QTest::keyClick(start, Qt::Key(key));
    QCOMPARE(focusName(), expected);
}

void TForm1Test::radioGroup_enterAndClick_runModeSwitch()
{
    auto *label6 = child<QLabel>("Label6");
    auto *countdownItem = child<QRadioButton>("countdownItem");
    auto *countUpItem = child<QRadioButton>("countUpItem");

    // A click that changes the item switches the mode.
    QTest::mouseClick(countUpItem, Qt::LeftButton);
    // Mode 2 is the count-up and mode 1, checked at the end, the countdown.
    QCOMPARE(timerState.timermode, 2);
    QCOMPARE(label6->text(), "積算");

    // Clicking the selected item while the group has the focus runs nothing.
    label6->setText("untouched");
    QTest::mouseClick(countUpItem, Qt::LeftButton);
    QCOMPARE(label6->text(), "untouched");

    // Entering the group from outside runs the switch with the selection at that moment.
    child("Start")->setFocus();
    QTest::mouseClick(countUpItem, Qt::LeftButton);
    QCOMPARE(label6->text(), "積算");

    label6->setText("untouched");
    // Tab enters the group without any click, so the label can only have been rewritten by the
    // focus arriving.
    child("Stop")->setFocus();
    QTest::keyClick(child("Stop"), Qt::Key_Tab);
    QCOMPARE(focusName(), "countUpItem");
    QCOMPARE(label6->text(), "積算");

    // The press gives the focus with the old item (enter, count-up), the release selects the
    // new one (click, countdown).
    child("Start")->setFocus();
    // Neither of the two modes, so the 1 expected below must have been set by this click.
    timerState.timermode = 0;
    QTest::mouseClick(countdownItem, Qt::LeftButton);
    QCOMPARE(timerState.timermode, 1);
    QCOMPARE(label6->text(), "減算");
}

void TForm1Test::fieldClick_emptiesAndLeaveWithoutTypingRestores()
{
    child<QPushButton>("Button3")->click();  // １０分間
    QTest::mouseClick(child("Edit2"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>("Edit2")->text(), QString());

    // A second click in the focused field empties it again.
    QTest::keyClicks(child("Edit2"), "4");
    QTest::mouseClick(child("Edit2"), Qt::LeftButton);
    QCOMPARE(child<QLineEdit>("Edit2")->text(), QString());

    // Leaving the empty field brings back the 10 minutes set by the button; it is not read as
    // zero.
    QTest::mouseClick(child("Start"), Qt::LeftButton);
    QCOMPARE(fields(), (QStringList {" 0", "10", " 0"}));
}

void TForm1Test::fieldDoubleClick_emptiesOnce()
{
    // Fetched as TimeField, because the spy needs that class's own clicked signal.
    auto *edit = child<TimeField>("Edit3");
    QSignalSpy clicks(edit, &TimeField::clicked);
    // A double click arrives as press, release, press, double click, release.
    QTest::mouseClick(edit, Qt::LeftButton);
    QTest::mouseDClick(edit, Qt::LeftButton);
    QTest::mouseRelease(edit, Qt::LeftButton);
    // The first click is reported; the double click and its release add no second one.
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(edit->text(), QString());
}

void TForm1Test::fieldFocus_byWay_selectsAllOnlyInMinutesAndSeconds_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<int>("key");  // 0: a mouse press on the field
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<bool>("selectsAll");

    // QLineEdit by itself selects all on Tab and Backtab; the hours field still never does.
    QTest::newRow("Tab into hours")
        << QByteArray("Start") << int(Qt::Key_Tab) << QByteArray("Edit1") << false;
    QTest::newRow("Backtab into hours")
        << QByteArray("Edit2") << int(Qt::Key_Backtab) << QByteArray("Edit1") << false;
    QTest::newRow("arrow key into hours")
        << QByteArray("Start") << int(Qt::Key_Right) << QByteArray("Edit1") << false;
    QTest::newRow("press on hours") << QByteArray("Start") << 0 << QByteArray("Edit1") << false;
    QTest::newRow("Tab into minutes")
        << QByteArray("Edit1") << int(Qt::Key_Tab) << QByteArray("Edit2") << true;
    QTest::newRow("Backtab into seconds")
        << QByteArray("Stop") << int(Qt::Key_Backtab) << QByteArray("Edit3") << true;
    QTest::newRow("arrow key into seconds")
        << QByteArray("Stop") << int(Qt::Key_Left) << QByteArray("Edit3") << true;
    QTest::newRow("press on minutes") << QByteArray("Start") << 0 << QByteArray("Edit2") << false;
}

void TForm1Test::fieldFocus_byWay_selectsAllOnlyInMinutesAndSeconds()
{
    QFETCH(QByteArray, from);
    QFETCH(int, key);
    QFETCH(QByteArray, field);
    QFETCH(bool, selectsAll);

    // Sets where the focus comes from; the row's key or press then has to move it.
    child(from.constData())->setFocus();
    auto *edit = child<QLineEdit>(field.constData());
    if (!key) {
        QTest::mousePress(edit, Qt::LeftButton);
        QCOMPARE(focusName(), QString::fromLatin1(field));
        // Read between press and release, because the completed click empties the field and would
        // leave nothing to be selected.
        QVERIFY(!edit->hasSelectedText());
        QTest::mouseRelease(edit, Qt::LeftButton);
        // The digit check further down does not apply here: the click has emptied the field.
        return;
    }
    QTest::keyClick(child(from.constData()), Qt::Key(key));
    QCOMPARE(focusName(), QString::fromLatin1(field));
    QCOMPARE(edit->selectedText(), selectsAll ? QStringLiteral(" 0") : QString());
    // A digit typed now replaces the whole text, or joins it at the caret's end place.
    QTest::keyClicks(edit, "7");
    QCOMPARE(edit->text(), selectsAll ? QStringLiteral("7") : QStringLiteral(" 07"));
}

void TForm1Test::memoryFieldPress_commitsFieldBeingEdited()
{
    QTest::mouseClick(child("Edit1"), Qt::LeftButton);
    QTest::keyClicks(child("Edit1"), "3");
    QTest::mouseClick(child("Edit5"), Qt::LeftButton);
    // The memory field takes the focus although it is not in the Tab order, and that is what
    // commits the hours.
    QCOMPARE(focusName(), "Edit5");
    QCOMPARE(fields(), (QStringList {" 3", " 0", " 0"}));

    QTest::mouseClick(child("LAPBUTTON"), Qt::LeftButton);
    // The button copies the committed time into the memory fields; hours arrive in Edit4 with
    // their padding.
    QCOMPARE(child<QLineEdit>("Edit4")->text(), " 3");
    QVERIFY(child<QLineEdit>("Edit4")->isReadOnly());
}

void TForm1Test::windowDeactivation_runsNoLeaveHandler()
{
    QTest::mouseClick(child("Edit2"), Qt::LeftButton);
    QTest::keyClicks(child("Edit2"), "7");

    // A second window of the same program takes the activation, so the field loses the focus
    // without another widget of the form gaining it.
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    // Left as typed: a commit would have padded it to " 7".
    QCOMPARE(child<QLineEdit>("Edit2")->text(), "7");

    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QCOMPARE(focusName(), "Edit2");
    // Coming back neither empties the field, as a click would, nor commits or restores it.
    QCOMPARE(child<QLineEdit>("Edit2")->text(), "7");
    QCOMPARE(timerState.minute, 0);
}

void TForm1Test::errorBox_showsStandardBoxWhileTimerKeepsTicking()
{
    child<QPushButton>("Button2")->click();
    QTest::mouseClick(child("Start"), Qt::LeftButton);
    // The 4 is typed while the count runs and stays uncommitted when the box opens.
    QTest::mouseClick(child("Edit3"), Qt::LeftButton);
    QTest::keyClicks(child("Edit3"), "4");

    BoxSeen seen;
    QString secondsWhileOpen;
    // Runs while runGuarded below is blocked in the box. A failed check in here leaves only this
    // lambda, after which the box is still closed.
    inspectNextBox([&](QWidget *box) {
        auto *messageBox = qobject_cast<QMessageBox *>(box);
        QVERIFY(messageBox);
        seen = {messageBox->windowTitle(), messageBox->text(), messageBox->icon(),
                int(messageBox->buttons().size()), box->windowModality() == Qt::ApplicationModal};
        // The tick goes on behind the box: wait for one.
        QTRY_VERIFY_WITH_TIMEOUT(child<QLineEdit>("Edit3")->text() != "4", 5000);
        secondsWhileOpen = child<QLineEdit>("Edit3")->text();
    });
    // runGuarded turns the thrown error into a message box and returns once it is closed, so the
    // values recorded above are complete from here on.
    ulmetra::ui::runGuarded(m_form.get(), [] { throw ulmetra::core::Error("テストのエラー"); });

    QCOMPARE(seen.title, "ulmetra");
    // The box adds a full stop to the error's message.
    QCOMPARE(seen.text, "テストのエラー.");
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttonCount, 1);
    QVERIFY(seen.mainWindowBlocked);
    // One tick from 0:05:00 gives 0:04:59, which overwrites the typed 4.
    QCOMPARE(secondsWhileOpen, "59");
    // Opening the box ran no leave handler: a commit of the typed 4 would have made the tick
    // show 0:05:03 instead of 0:04:59.
    QCOMPARE(fields(), (QStringList {" 0", " 4", "59"}));
    QVERIFY(child<QTimer>("Timer1")->isActive());
}

void TForm1Test::errorBox_timeUpWithoutSoundFile_leavesTimeUpValues()
{
    QTest::mouseClick(child("Edit3"), Qt::LeftButton);
    // With one second to count, a single tick reaches time-up.
    QTest::keyClicks(child("Edit3"), "1");
    QTest::mouseClick(child("Start"), Qt::LeftButton);

    QString text;
    // The text stays empty if no box opens, which the first check below catches.
    inspectNextBox([&](QWidget *box) { text = qobject_cast<QMessageBox *>(box)->text(); });
    // Blocks until the poll has closed the box that this tick opens.
    invokeTick();

    QVERIFY(!text.isEmpty());
    QVERIFY(text.endsWith('.'));
    // The count has finished properly although the sound failed: the fields and the bar are at
    // zero and the timer is stopped.
    QCOMPARE(fields(), (QStringList {" 0", " 0", " 0"}));
    QCOMPARE(child<QProgressBar>("ProgressBar1")->value(), 0);
    QVERIFY(!child<QTimer>("Timer1")->isActive());
}

void TForm1Test::progressBar_click_liftsIntoFloatingWindow()
{
    child<QPushButton>("Button2")->click();
    QTest::mouseClick(child("Start"), Qt::LeftButton);
    auto *bar = child<QProgressBar>("ProgressBar1");
    // Taken before the bar is lifted, since it gets a new parent and its position within it
    // changes.
    const QPoint barTopLeft = bar->mapToGlobal(QPoint(0, 0));

    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(30, 40));
    QWidget *floating = m_form->floatingBarWindow();
    QVERIFY(floating);
    QVERIFY(floating->isVisible());
    QCOMPARE(bar->parentWidget(), floating);
    QCOMPARE(floating->size(), QSize(361, 229));
    // Released where it was pressed: the bar has not moved on the screen.
    QCOMPARE(floating->geometry().topLeft(), barTopLeft);
    QVERIFY(floating->windowFlags() & Qt::WindowStaysOnTopHint);
    QVERIFY(floating->windowTitle().trimmed().isEmpty());

    floating->resize(500, 100);
    // The bar fills its floating window and follows its size.
    QCOMPARE(bar->size(), QSize(500, 100));

    // Dragging the bar now moves its window.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(bar, QPoint(40, 20));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(60, 30));
    // From the press at (10, 10) to the release at (60, 30) is 50 right and 20 down. Positions are
    // relative to the bar, so this sum holds only if the window is still in its old place after
    // the move to (40, 20) and goes to the new one on release.
    QCOMPARE(floating->geometry().topLeft(), barTopLeft + QPoint(50, 20));
    QCOMPARE(bar->parentWidget(), floating);

    invokeTick();
    // Five minutes are 300 seconds, less one tick: the bar goes on counting in its new window.
    QCOMPARE(bar->value(), 299);

    // Closing only hides the window; the bar inside still exists and takes the next tick's value.
    floating->close();
    QVERIFY(!floating->isVisible());
    invokeTick();
    QCOMPARE(bar->value(), 298);
    QCOMPARE(fields(), (QStringList {" 0", " 4", "58"}));
    QVERIFY(!bar->isVisible());
    // The tick must not bring the closed window back.
    QVERIFY(!floating->isVisible());
}

void TForm1Test::progressBar_escapeDuringDrag_cancels()
{
    auto *bar = child<QProgressBar>("ProgressBar1");
    QTest::mousePress(bar, Qt::LeftButton);
    // Sent while the button is still down, so the release that follows has no drag left to
    // complete.
    QTest::keyClick(bar, Qt::Key_Escape);
    QTest::mouseRelease(bar, Qt::LeftButton);

    // Null as long as the bar has never been lifted out.
    QVERIFY(!m_form->floatingBarWindow());
    QCOMPARE(bar->parentWidget(), m_form.get());
}

void TForm1Test::close_button_closesWindow()
{
    QTest::mouseClick(child("Button1"), Qt::LeftButton);
    // Closing hides the window without deleting it; cleanup still owns and destroys the object.
    QVERIFY(!m_form->isVisible());
}

void TForm1Test::fonts_resolveToJapaneseGothic()
{
    // The same family can be reported under its English or its Japanese name.
    const QStringList gothic = {"IPAGothic", "IPAゴシック"};
    for (const char *name : {"Edit1", "Edit4", "Start", "Label1"}) {
        // QFontInfo tells the font really in use, while the widget's QFont would only repeat the
        // family asked for, even where that font is not installed.
        const QString family = QFontInfo(child(name)->font()).family();
        QVERIFY2(gothic.contains(family), qPrintable(QString(name) + ": " + family));
    }
    const QString system = QFontInfo(child("Button1")->font()).family();
    // The prefix covers both the English and the Japanese form of the proportional family's name.
    QVERIFY2(system.startsWith("IPAP"), qPrintable(system));
}

void TForm1Test::accessibleNames_nameEveryControl()
{
    struct Expected
    {
        const char *name;
        QString accessibleName;
        QAccessible::Role role;
    };
    // The accessible names are Japanese and independent of the object names used for the lookup.
    // Edit4's name carries a prefix that tells it apart from the hours field being counted.
    const Expected expected[] = {
        {"Edit1", "時", QAccessible::EditableText},
        {"Edit2", "分", QAccessible::EditableText},
        {"Edit3", "秒", QAccessible::EditableText},
        {"Edit4", "メモリー 時", QAccessible::EditableText},
        {"Start", "スタート", QAccessible::Button},
        {"RESET", "リセット", QAccessible::Button},
        {"CheckBox1", "タイムアウト音", QAccessible::CheckBox},
        {"countUpItem", "積算タイマー", QAccessible::RadioButton},
        {"ProgressBar1", "進行状況", QAccessible::ProgressBar},
        {"keyBS", "一文字消す", QAccessible::Button},
        {"keyEnter", "エンター", QAccessible::Button},
        {"key5", "5", QAccessible::Button},
    };
    for (const Expected &control : expected) {
        QAccessibleInterface *accessible
            = QAccessible::queryAccessibleInterface(child(control.name));
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Name), control.accessibleName);
        QCOMPARE(accessible->role(), control.role);
    }

    // The bar tells its value, in seconds.
    child<QPushButton>("Button2")->click();
    QTest::mouseClick(child("Start"), Qt::LeftButton);
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(child("ProgressBar1"));
    // Null for a widget that exposes no value, so it is checked before the two calls below use it.
    QVERIFY(bar->valueInterface());
    // Five minutes in seconds; value and maximum agree because no tick has passed since Start.
    QCOMPARE(bar->valueInterface()->currentValue().toInt(), 300);
    QCOMPARE(bar->valueInterface()->maximumValue().toInt(), 300);
}

QTEST_MAIN(TForm1Test)
#include "tform1_test.moc"
