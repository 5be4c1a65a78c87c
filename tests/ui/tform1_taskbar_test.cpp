// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// The count on the window's taskbar entry as a task manager sees it: a listener of the test's own
// on a private session bus (with-session-bus.sh), hearing every launcher entry Update as KDE
// Plasma's task manager and Ubuntu's dock do, the real window offscreen, its clock moved by the
// test, and another program's entry beside it.

#include "taskbarentry.h"
#include "taskbarlistener.h"
#include "windowtesting.h"

#include <QApplication>
#include <QCheckBox>
#include <QDBusConnection>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;
using ulmetra::ui::TaskbarEntry;
using ulmetra::ui::testing::queryEntry;
using ulmetra::ui::testing::TaskbarListener;

namespace {

constexpr int WaitMs = 10000;
const QString OtherProgramBus = QStringLiteral("otherprogram");

}  // namespace

class Tform1TaskbarTest : public QObject, private ulmetra::ui::testing::WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // First: what it checks is this process's first connection to the session bus.
    void firstStart_connectsToBusThenAndNotBefore();
    void steps_asUserAndClockTake_entryShowsBarAndTimeUp_data();
    void steps_asUserAndClockTake_entryShowsBarAndTimeUp();
    void programEnd_clearsWhatEntryShows_data();
    void programEnd_clearsWhatEntryShows();
    void otherProgramStartsLater_takesEntryWhileWindowKeepsQuiet();
    void windowClears_otherProgramCounting_showsOtherAgain_data();
    void windowClears_otherProgramCounting_showsOtherAgain();
    void timeUp_whileOtherProgramShown_marksEntryUrgent();
    void taskbarStarts_whileCounting_isToldWhatEntryShows();

private:
    // Runs steps as a user and the clock would: "H:M:S" typed into the three fields, "start",
    // "stop", "reset", "countup", "countdown" clicked, "+N" lets N seconds pass on the window's
    // clock, in one event of Timer1.
    void runSteps(const QStringList &steps);
    // The window's bus name, learnt from its first Update; empty before. The windows of one run
    // share the process's one connection to the session bus.
    QString windowBus();
    // Waits until every Update the window sent so far has been recorded.
    bool syncWithWindow();

    QTemporaryDir m_workingDir;  // the working directory, without timeup.wav
    std::unique_ptr<TaskbarListener> m_listener;
    QStringList m_connectionsBeforeWindow;  // on the bus when init began
    QString m_windowBus;
};

void Tform1TaskbarTest::initTestCase()
{
    QVERIFY(m_workingDir.isValid());
    QVERIFY(QDir::setCurrent(m_workingDir.path()));
    ulmetra::app::prepareApplication();
}

void Tform1TaskbarTest::init()
{
    m_listener = std::make_unique<TaskbarListener>();
    QVERIFY2(m_listener->start(), "no session bus (with-session-bus.sh)");
    m_connectionsBeforeWindow = m_listener->connections();
    QVERIFY(createWindow());
    // The sound's error box is the sound's business, not the taskbar's.
    child<QCheckBox>("CheckBox1")->setChecked(false);
}

void Tform1TaskbarTest::cleanup()
{
    m_form.reset();
    QDBusConnection::disconnectFromBus(OtherProgramBus);
    // The ended window's last Update is not left to be heard by the next test.
    if (!windowBus().isEmpty())
        QVERIFY(syncWithWindow());
    m_listener.reset();
}

void Tform1TaskbarTest::runSteps(const QStringList &steps)
{
    for (const QString &step : steps) {
        if (step == "start" || step == "stop" || step == "reset") {
            QTest::mouseClick(child(step == "start"      ? "Start"
                                        : step == "stop" ? "Stop"
                                                         : "RESET"),
                              Qt::LeftButton);
        } else if (step == "countup" || step == "countdown") {
            QTest::mouseClick(child(step == "countup" ? "countUpItem" : "countdownItem"),
                              Qt::LeftButton);
        } else if (step.startsWith('+')) {
            passTime(std::chrono::seconds(step.mid(1).toLongLong()));
        } else {
            const QStringList time = step.split(':');
            QTest::mouseClick(child("Edit1"), Qt::LeftButton);
            for (const QString &part : time) {
                QTest::keyClicks(QApplication::focusWidget(), part);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            }
        }
    }
}

QString Tform1TaskbarTest::windowBus()
{
    // The only Updates besides the window's are the other program's, sent on a connection named
    // for it.
    const QString other = QDBusConnection(OtherProgramBus).baseService();
    for (const auto &update : m_listener->updates) {
        if (m_windowBus.isEmpty() && update.sender != other)
            m_windowBus = update.sender;
    }
    return m_windowBus;
}

bool Tform1TaskbarTest::syncWithWindow()
{
    return m_listener->sync(windowBus());
}

void Tform1TaskbarTest::firstStart_connectsToBusThenAndNotBefore()
{
    // Shown, typed into and switched between modes, the window has not touched the bus.
    runSteps({"0:00:10", "countup", "countdown"});
    QCOMPARE(m_listener->connections(), m_connectionsBeforeWindow);

    runSteps({"start"});
    QTRY_COMPARE_WITH_TIMEOUT(m_listener->updates.size(), 1, WaitMs);
    const auto &update = m_listener->updates.first();
    QVERIFY2(!m_connectionsBeforeWindow.contains(update.sender),
             "the window was on the bus before its first Start");
    QVERIFY(m_listener->connections().contains(update.sender));
    QCOMPARE(update.appUri, QStringLiteral("application://io.github.ulmetra.Ulmetra.desktop"));
    QCOMPARE(ulmetra::ui::testing::describeEntry(update.properties), QStringLiteral("1.00"));
}

void Tform1TaskbarTest::steps_asUserAndClockTake_entryShowsBarAndTimeUp_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("shown");  // the Updates, in order

    const QStringList thirtySeconds(30, QStringLiteral("+1"));
    const QStringList fiveSeconds(5, QStringLiteral("+1"));
    // The steps between go unshown: the count moves less than five seconds.
    const QStringList toTimeUp {"0:00:03", "start", "+1", "+1", "+1"};
    const QStringList shownToTimeUp {"1.00", "none urgent"};

    // A step every five seconds of the count, whatever the percent does between.
    QTest::newRow("countdown of 10 s, second by second")
        << QStringList {"0:00:10", "start"} + fiveSeconds + QStringList {"+1", "+1", "+1", "+1"}
        << QStringList {"1.00", "0.50"};
    QTest::newRow("countdown of 10 s, four seconds in one late event, then one")
        << QStringList {"0:00:10", "start", "+4", "+1"} << QStringList {"1.00", "0.50"};
    QTest::newRow("count-up to 10 s") << QStringList {"0:00:10", "countup", "start"} + fiveSeconds
                                      << QStringList {"0.00", "0.50"};
    // A whole percent of 1500 s is 15 s: the first change, to 99 %, comes at the eighth second
    // (99.47 % rounds down), the next at the 23rd; the 28 seconds between send nothing.
    QTest::newRow("countdown of 25 min, its first 30 s")
        << QStringList {"0:25:00", "start"} + thirtySeconds << QStringList {"1.00", "0.99", "0.98"};
    QTest::newRow("count-up to 25 min, its first 30 s")
        << QStringList {"0:25:00", "countup", "start"} + thirtySeconds
        << QStringList {"0.00", "0.01", "0.02"};
    QTest::newRow("count-up without an end value: no fraction to show")
        << QStringList {"0:00:10", "start", "reset", "countup", "start", "+1", "+1"}
        << QStringList {"1.00", "none"};
    QTest::newRow("countdown to time-up: marked urgent, the progress gone")
        << toTimeUp << shownToTimeUp;
    QTest::newRow("time-up, then Stop: still marked")
        << toTimeUp + QStringList {"stop", "+1"} << shownToTimeUp;
    QTest::newRow("time-up, then Start on 0:00:00: the mark goes")
        << toTimeUp + QStringList {"start"} << shownToTimeUp + QStringList {"none"};
    QTest::newRow("time-up, then Reset: the mark goes")
        << toTimeUp + QStringList {"reset"} << shownToTimeUp + QStringList {"none"};
    QTest::newRow("time-up, then a new count: the mark goes with its first Update")
        << toTimeUp + QStringList {"0:00:10", "start"} << shownToTimeUp + QStringList {"1.00"};
    QTest::newRow("count-up to its end value: marked urgent")
        << QStringList {"0:00:02", "countup", "start", "+1", "+1"}
        << QStringList {"0.00", "none urgent"};
    QTest::newRow("Reset while counting clears the entry")
        << QStringList {"0:00:10", "start", "+1", "reset", "+1"} << QStringList {"1.00", "none"};
    // Start after Stop sets the bar's range to the time left, so the bar is full again.
    QTest::newRow("Stop hides the progress, Start shows it again")
        << QStringList {"0:00:20", "start", "+5", "stop", "+1", "start"} + fiveSeconds
        << QStringList {"1.00", "0.75", "none", "1.00", "0.67"};
    QTest::newRow("Start again while counting: the bar is full again")
        << QStringList {"0:00:10", "start", "+5", "start"} << QStringList {"1.00", "0.50", "1.00"};
}

void Tform1TaskbarTest::steps_asUserAndClockTake_entryShowsBarAndTimeUp()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);
    runSteps(steps);
    QTRY_VERIFY_WITH_TIMEOUT(!windowBus().isEmpty(), WaitMs);
    QVERIFY(syncWithWindow());
    QCOMPARE(m_listener->shown(), shown);
    for (const auto &update : m_listener->updates)
        QCOMPARE(update.appUri, TaskbarEntry::AppUri);

    // Query answers what the latest Update said.
    const auto answer = m_listener->query(windowBus());
    QCOMPARE(answer.appUri, std::optional<QString>(TaskbarEntry::AppUri));
    QCOMPARE(ulmetra::ui::testing::describeEntry(answer.properties), shown.last());
}

void Tform1TaskbarTest::programEnd_clearsWhatEntryShows_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("shown");  // the Updates, in order, the program's end included
    QTest::newRow("while counting")
        << QStringList {"0:00:10", "start", "+5"} << QStringList {"1.00", "0.50", "none"};
    QTest::newRow("at time-up") << QStringList {"0:00:01", "start", "+1"}
                                << QStringList {"1.00", "none urgent", "none"};
    QTest::newRow("stopped: nothing left to clear")
        << QStringList {"0:00:10", "start", "stop"} << QStringList {"1.00", "none"};
}

void Tform1TaskbarTest::programEnd_clearsWhatEntryShows()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);
    runSteps(steps);
    QTRY_VERIFY_WITH_TIMEOUT(!windowBus().isEmpty(), WaitMs);

    // The window goes as at the program's end; its connection stays to answer for the order.
    m_form.reset();
    QVERIFY(syncWithWindow());
    QCOMPARE(m_listener->shown(), shown);
}

void Tform1TaskbarTest::otherProgramStartsLater_takesEntryWhileWindowKeepsQuiet()
{
    runSteps({"0:00:20", "start", "+5"});
    QTRY_VERIFY_WITH_TIMEOUT(!windowBus().isEmpty(), WaitMs);
    QVERIFY(syncWithWindow());

    // Another program's count starts: its Update is what the entry shows now.
    const QDBusConnection otherBus
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, OtherProgramBus);
    auto other = std::make_unique<TaskbarEntry>(nullptr, otherBus);
    other->showCount(100, 50, true);
    QTRY_COMPARE_WITH_TIMEOUT(m_listener->shown(otherBus.baseService()), QStringList {"0.50"},
                              WaitMs);
    // The window has heard it before its next second: an answer to a call from the window's
    // connection, the process's session bus, comes after it.
    QVERIFY(queryEntry(QDBusConnection::sessionBus(), otherBus.baseService(),
                       m_listener->updates.last().path)
                .answered);

    // The window's seconds go on, on the window alone; the other program's reach the entry.
    runSteps({"+5"});
    other->showCount(100, 40, true);
    QVERIFY(syncWithWindow());
    QVERIFY(m_listener->sync(otherBus.baseService()));
    QCOMPARE(m_listener->shown(windowBus()), (QStringList {"1.00", "0.75"}));
    QCOMPARE(m_listener->shown(otherBus.baseService()), (QStringList {"0.50", "0.40"}));
    // Query still tells what the window has to show.
    QCOMPARE(ulmetra::ui::testing::describeEntry(m_listener->query(windowBus()).properties),
             QStringLiteral("0.50"));
}

void Tform1TaskbarTest::windowClears_otherProgramCounting_showsOtherAgain_data()
{
    QTest::addColumn<QString>("clear");
    QTest::addColumn<QStringList>("windowShown");  // the window's Updates, in order
    QTest::newRow("Reset") << QStringLiteral("reset") << QStringList {"1.00", "none"};
    QTest::newRow("Stop") << QStringLiteral("stop") << QStringList {"1.00", "none"};
    QTest::newRow("the program's end") << QString() << QStringList {"1.00", "none"};
}

void Tform1TaskbarTest::windowClears_otherProgramCounting_showsOtherAgain()
{
    QFETCH(QString, clear);
    QFETCH(QStringList, windowShown);
    const QDBusConnection otherBus
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, OtherProgramBus);
    const QString otherName = otherBus.baseService();
    auto other = std::make_unique<TaskbarEntry>(nullptr, otherBus);
    other->showCount(100, 50, true);
    QTRY_COMPARE_WITH_TIMEOUT(m_listener->shown(otherName), QStringList {"0.50"}, WaitMs);

    // The window's count starts later and takes the entry; the other program's goes on quietly.
    runSteps({"0:00:10", "start"});
    QTRY_VERIFY_WITH_TIMEOUT(!windowBus().isEmpty(), WaitMs);
    QVERIFY(queryEntry(otherBus, m_windowBus, m_listener->updates.last().path).answered);
    other->showCount(100, 45, true);
    other->showCount(100, 40, true);
    QVERIFY(m_listener->sync(otherName));
    QCOMPARE(m_listener->shown(otherName), QStringList {"0.50"});

    if (clear.isEmpty())
        m_form.reset();
    else
        runSteps({clear});
    // The other program shows its count again, as it is now.
    QTRY_COMPARE_WITH_TIMEOUT(m_listener->shown(otherName), (QStringList {"0.50", "0.40"}), WaitMs);
    QVERIFY(syncWithWindow());
    QCOMPARE(m_listener->shown(m_windowBus), windowShown);
    QCOMPARE(m_listener->updates.last().sender, otherName);
}

void Tform1TaskbarTest::timeUp_whileOtherProgramShown_marksEntryUrgent()
{
    runSteps({"0:00:02", "start"});
    QTRY_VERIFY_WITH_TIMEOUT(!windowBus().isEmpty(), WaitMs);
    const QDBusConnection otherBus
        = QDBusConnection::connectToBus(QDBusConnection::SessionBus, OtherProgramBus);
    const QString otherName = otherBus.baseService();
    auto other = std::make_unique<TaskbarEntry>(nullptr, otherBus);
    other->showCount(100, 50, true);
    QTRY_COMPARE_WITH_TIMEOUT(m_listener->shown(otherName), QStringList {"0.50"}, WaitMs);
    QVERIFY(queryEntry(QDBusConnection::sessionBus(), otherName, m_listener->updates.last().path)
                .answered);

    // The window's time-up takes the entry; the other program's count goes on quietly.
    runSteps({"+1", "+1"});
    QTRY_COMPARE_WITH_TIMEOUT(m_listener->updates.last().sender, m_windowBus, WaitMs);
    QVERIFY(queryEntry(otherBus, m_windowBus, m_listener->updates.last().path).answered);
    other->showCount(100, 40, true);
    QVERIFY(m_listener->sync(otherName));
    QVERIFY(syncWithWindow());
    QCOMPARE(m_listener->shown(m_windowBus), (QStringList {"1.00", "none urgent"}));
    QCOMPARE(m_listener->shown(otherName), QStringList {"0.50"});

    // Reset takes the mark off; the other program's count shows again.
    runSteps({"reset"});
    QTRY_COMPARE_WITH_TIMEOUT(m_listener->shown(otherName), (QStringList {"0.50", "0.40"}), WaitMs);
    QCOMPARE(m_listener->shown(m_windowBus), (QStringList {"1.00", "none urgent", "none"}));
}

void Tform1TaskbarTest::taskbarStarts_whileCounting_isToldWhatEntryShows()
{
    runSteps({"0:00:10", "start", "+5"});
    QTRY_VERIFY_WITH_TIMEOUT(!windowBus().isEmpty(), WaitMs);
    QVERIFY(syncWithWindow());
    QCOMPARE(m_listener->shown(), (QStringList {"1.00", "0.50"}));

    // A taskbar (re)starts and owns its name: it hears what the entry shows without a new second.
    QVERIFY(m_listener->bus().registerService(QStringLiteral("com.canonical.Unity")));
    QTRY_COMPARE_WITH_TIMEOUT(m_listener->shown(), (QStringList {"1.00", "0.50", "0.50"}), WaitMs);
    QVERIFY(m_listener->bus().unregisterService(QStringLiteral("com.canonical.Unity")));
}

QTEST_MAIN(Tform1TaskbarTest)

#include "tform1_taskbar_test.moc"
