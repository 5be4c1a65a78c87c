// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// TaskbarEntry on its own: the fraction it shows, without a bus, and several programs sharing the
// one entry, each on a connection of its own to a private session bus (with-session-bus.sh),
// heard by a task manager of the test's own.

#include "taskbarentry.h"
#include "taskbarlistener.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using ulmetra::ui::TaskbarEntry;
using ulmetra::ui::testing::queryEntry;
using ulmetra::ui::testing::TaskbarListener;

namespace {

constexpr int WaitMs = 10000;
const QString EntryPath = QStringLiteral("/io/github/ulmetra/Ulmetra/LauncherEntry");

// One running program: its own connection to the session bus and its entry on it.
class Program
{
public:
    explicit Program(const QString &connectionName)
        : m_connectionName(connectionName)
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
        , m_entry(std::make_unique<TaskbarEntry>(nullptr, m_bus))
    { }
    ~Program() { end(); }
    Program(const Program &) = delete;
    Program &operator=(const Program &) = delete;

    TaskbarEntry &entry() { return *m_entry; }
    const QDBusConnection &bus() const { return m_bus; }
    QString name() const { return m_name.isEmpty() ? m_bus.baseService() : m_name; }

    // A count as the window shows it: the bar's percent of 100, running.
    void count(int percent) { m_entry->showCount(100, percent, true); }
    // Reset as the window does it: the mark off, the bar empty, Timer1 off.
    void reset()
    {
        m_entry->setTimeUp(false);
        m_entry->showCount(100, 0, false);
    }
    // Waits until this program has heard every Update that other sent so far.
    bool hasHeard(const Program &other) const
    {
        return queryEntry(m_bus, other.name(), EntryPath).answered;
    }
    // The program's end: its entry goes, then its connection.
    void end()
    {
        m_name = name();
        m_entry.reset();
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(m_connectionName);
    }

private:
    QString m_connectionName;
    QString m_name;  // kept at its end
    QDBusConnection m_bus;
    std::unique_ptr<TaskbarEntry> m_entry;
};

// Another program's Update, sent on a bare connection, which can then leave the bus without a
// word, as a program that crashes does.
void sendUpdate(const QDBusConnection &bus, double progress, bool visible, bool urgent)
{
    QDBusMessage update = QDBusMessage::createSignal(
        EntryPath, QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    update << TaskbarEntry::AppUri
           << QVariantMap {{QStringLiteral("progress"), progress},
                           {QStringLiteral("progress-visible"), visible},
                           {QStringLiteral("urgent"), urgent}};
    bus.send(update);
}

}  // namespace

class TaskbarEntryTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void percentOf_barRange_wholePercentNearest_data();
    void percentOf_barRange_wholePercentNearest();
    void show_noBus_nothingSentNothingSaid();
    void laterProgram_clearsEntry_earlierShowsItsCountAgain_data();
    void laterProgram_clearsEntry_earlierShowsItsCountAgain();
    void programLeavesBusWithoutClearing_otherShowsItsCountAgain_data();
    void programLeavesBusWithoutClearing_otherShowsItsCountAgain();
    void threePrograms_twoAnswerOneClear_lastOfThemKeepsEntry();
    void taskbarStarts_onlyProgramShownSendsAgain();

private:
    std::unique_ptr<TaskbarListener> m_listener;
};

void TaskbarEntryTest::init()
{
    m_listener = std::make_unique<TaskbarListener>();
    QVERIFY2(m_listener->start(), "no session bus (with-session-bus.sh)");
}

void TaskbarEntryTest::cleanup()
{
    m_listener.reset();
}

void TaskbarEntryTest::percentOf_barRange_wholePercentNearest_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("percent");
    QTest::newRow("no range: a count-up without an end value")
        << 0 << 0 << TaskbarEntry::NoProgress;
    QTest::newRow("full") << 10 << 10 << 100;
    QTest::newRow("empty") << 10 << 0 << 0;
    QTest::newRow("1/3 rounds down") << 3 << 1 << 33;
    QTest::newRow("2/3 rounds up") << 3 << 2 << 67;
    QTest::newRow("half a percent rounds up") << 200 << 1 << 1;
    QTest::newRow("1493 of 1500 (99.53 %) is still 100") << 1500 << 1493 << 100;
    QTest::newRow("1492 of 1500 (99.47 %) is 99") << 1500 << 1492 << 99;
    QTest::newRow("largest range, one second short") << 2147483647 << 2147483646 << 100;
    QTest::newRow("largest range, full") << 2147483647 << 2147483647 << 100;
    QTest::newRow("largest range, one second in") << 2147483647 << 1 << 0;
    QTest::newRow("largest range, half") << 2147483647 << 1073741824 << 50;
    QTest::newRow("above the range counts as full") << 10 << 11 << 100;
    QTest::newRow("below the range counts as empty") << 10 << -1 << 0;
}

void TaskbarEntryTest::percentOf_barRange_wholePercentNearest()
{
    QFETCH(int, maximum);
    QFETCH(int, position);
    QFETCH(int, percent);
    QCOMPARE(TaskbarEntry::percentOf(maximum, position), percent);
}

void TaskbarEntryTest::show_noBus_nothingSentNothingSaid()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    const QString noBusName = QStringLiteral("nobus");
    {
        const QDBusConnection noBus = QDBusConnection::connectToBus(
            QStringLiteral("unix:path=/nonexistent/ulmetra-test-bus"), noBusName);
        QVERIFY(!noBus.isConnected());
        TaskbarEntry entry(nullptr, noBus);
        entry.showCount(100, 100, true);
        entry.showCount(100, 50, true);
        entry.setTimeUp(true);
        entry.showCount(100, 0, false);
        QVariantMap properties;
        QCOMPARE(entry.Query(properties), TaskbarEntry::AppUri);
        QCOMPARE(ulmetra::ui::testing::describeEntry(properties), QStringLiteral("none urgent"));
    }
    QDBusConnection::disconnectFromBus(noBusName);

    // A program on the bus, heard after it: nothing came before its Update.
    Program onBus(QStringLiteral("onbus"));
    onBus.count(20);
    QVERIFY(m_listener->sync(onBus.name()));
    QCOMPARE(m_listener->shown(), QStringList {"0.20"});
}

void TaskbarEntryTest::laterProgram_clearsEntry_earlierShowsItsCountAgain_data()
{
    QTest::addColumn<QString>("clear");
    QTest::addColumn<QStringList>("sentAgain");  // the earlier program's Updates that follow
    QTest::newRow("Reset") << QStringLiteral("reset") << QStringList {"0.60"};
    QTest::newRow("Stop") << QStringLiteral("stop") << QStringList {"0.60"};
    // Once for the clear, once more when the later program has left the bus, since Plasma
    // forgets the entry with the program that first sent to it.
    QTest::newRow("its end") << QStringLiteral("end") << QStringList {"0.60", "0.60"};
}

void TaskbarEntryTest::laterProgram_clearsEntry_earlierShowsItsCountAgain()
{
    QFETCH(QString, clear);
    QFETCH(QStringList, sentAgain);
    Program earlier(QStringLiteral("earlier"));
    Program later(QStringLiteral("later"));
    earlier.count(80);
    QVERIFY(later.hasHeard(earlier));
    later.count(50);
    QVERIFY(earlier.hasHeard(later));

    // Only the later program's steps reach the entry.
    earlier.count(70);
    earlier.count(60);
    later.count(40);
    QVERIFY(m_listener->sync(earlier.name()));
    QVERIFY(m_listener->sync(later.name()));
    QCOMPARE(m_listener->shown(earlier.name()), QStringList {"0.80"});
    QCOMPARE(m_listener->shown(later.name()), (QStringList {"0.50", "0.40"}));

    if (clear == QLatin1String("reset"))
        later.reset();
    else if (clear == QLatin1String("stop"))
        later.entry().showCount(100, 40, false);
    else
        later.end();
    // The earlier program shows its count as it is now, and steps on the entry from then on.
    QTRY_COMPARE_WITH_TIMEOUT(m_listener->shown(earlier.name()), QStringList {"0.80"} + sentAgain,
                              WaitMs);
    earlier.count(50);
    QTRY_COMPARE_WITH_TIMEOUT(m_listener->shown(earlier.name()),
                              QStringList {"0.80"} + sentAgain + QStringList {"0.50"}, WaitMs);
    QCOMPARE(m_listener->shown(later.name()), (QStringList {"0.50", "0.40", "none"}));
}

void TaskbarEntryTest::programLeavesBusWithoutClearing_otherShowsItsCountAgain_data()
{
    QTest::addColumn<bool>("leaverShown");  // the leaving program's Update was the latest
    QTest::newRow("the leaving program was shown") << true;
    // Plasma forgets the entry with the program that first sent to it.
    QTest::newRow("this program was shown") << false;
}

void TaskbarEntryTest::programLeavesBusWithoutClearing_otherShowsItsCountAgain()
{
    QFETCH(bool, leaverShown);
    Program program(QStringLiteral("staying"));
    program.count(80);
    QVERIFY(m_listener->sync(program.name()));
    const QString leaverConnection = QStringLiteral("leaving");
    QString leaverName;
    {
        const QDBusConnection leaver
            = QDBusConnection::connectToBus(QDBusConnection::SessionBus, leaverConnection);
        leaverName = leaver.baseService();
        sendUpdate(leaver, 0.3, true, false);
        QVERIFY(queryEntry(program.bus(), leaverName, EntryPath).answered);
    }
    if (!leaverShown) {
        // Stopped and started again, this program's count takes the entry back.
        program.entry().showCount(100, 80, false);
    }
    program.count(70);
    QVERIFY(m_listener->sync(program.name()));
    const QStringList before = leaverShown ? QStringList {"0.80"} : QStringList {"0.80", "0.70"};
    QCOMPARE(m_listener->shown(program.name()), before);

    QDBusConnection::disconnectFromBus(leaverConnection);
    QTRY_COMPARE_WITH_TIMEOUT(m_listener->shown(program.name()), before + QStringList {"0.70"},
                              WaitMs);
}

void TaskbarEntryTest::threePrograms_twoAnswerOneClear_lastOfThemKeepsEntry()
{
    Program first(QStringLiteral("first"));
    Program second(QStringLiteral("second"));
    Program third(QStringLiteral("third"));
    first.count(80);
    second.count(60);
    QVERIFY(first.hasHeard(second));
    third.count(40);
    QVERIFY(first.hasHeard(third));
    QVERIFY(second.hasHeard(third));

    // The third program's Reset: both others answer it, and the bus orders their answers.
    third.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_listener->shown(first.name()), (QStringList {"0.80", "0.80"}),
                              WaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_listener->shown(second.name()), (QStringList {"0.60", "0.60"}),
                              WaitMs);
    QVERIFY(first.hasHeard(second));
    QVERIFY(second.hasHeard(first));
    const bool firstIsLast = m_listener->updates.last().sender == first.name();
    Program &shown = firstIsLast ? first : second;
    Program &quiet = firstIsLast ? second : first;

    // Both agree which of them the entry shows: only its steps go on.
    m_listener->updates.clear();
    first.count(70);
    second.count(50);
    QVERIFY(m_listener->sync(first.name()));
    QVERIFY(m_listener->sync(second.name()));
    QCOMPARE(m_listener->shown(quiet.name()), QStringList {});
    QCOMPARE(m_listener->shown(shown.name()), QStringList {firstIsLast ? "0.70" : "0.50"});

    // Its Reset shows the other again.
    shown.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_listener->shown(quiet.name()),
                              QStringList {firstIsLast ? "0.50" : "0.70"}, WaitMs);
}

void TaskbarEntryTest::taskbarStarts_onlyProgramShownSendsAgain()
{
    Program earlier(QStringLiteral("earlier"));
    Program later(QStringLiteral("later"));
    earlier.count(80);
    QVERIFY(later.hasHeard(earlier));
    later.count(50);
    QVERIFY(earlier.hasHeard(later));

    QVERIFY(m_listener->bus().registerService(QStringLiteral("com.canonical.Unity")));
    QTRY_COMPARE_WITH_TIMEOUT(m_listener->shown(later.name()), (QStringList {"0.50", "0.50"}),
                              WaitMs);
    QVERIFY(m_listener->sync(earlier.name()));
    QCOMPARE(m_listener->shown(earlier.name()), QStringList {"0.80"});
    QVERIFY(m_listener->bus().unregisterService(QStringLiteral("com.canonical.Unity")));
}

QTEST_GUILESS_MAIN(TaskbarEntryTest)

#include "taskbarentry_test.moc"
