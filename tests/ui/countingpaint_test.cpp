// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// While the window counts, each second's paint runs on the window's thread alone: no fill is
// handed to Qt's thread pool, whose threads would wake every second.

#include "windowtesting.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <map>

using namespace std::chrono_literals;
using ulmetra::ui::testing::showActive;

namespace {

// Context switches of each of Qt's pool threads in this process, by thread id: a thread that
// slept and was woken, or that ran at all, counts up. Other threads (a session bus connection,
// say) come and go with the desktop, not with painting.
std::map<QString, qint64> poolThreadsSwitches()
{
    std::map<QString, qint64> switches;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &thread : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(thread + QStringLiteral("/comm")));
        if (!name.open(QIODevice::ReadOnly) || name.readAll().trimmed() != "Thread (pooled)")
            continue;
        QFile status(tasks.filePath(thread + QStringLiteral("/status")));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        qint64 count = 0;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.contains("ctxt_switches:"))
                count += line.split(':').last().trimmed().toLongLong();
        }
        switches[thread] = count;
    }
    return switches;
}

}  // namespace

class CountingPaintTest : public QObject, private ulmetra::ui::testing::WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void counting_anyBar_paintsOnWindowThreadOnly_data();
    void counting_anyBar_paintsOnWindowThreadOnly();
};

void CountingPaintTest::init()
{
    QVERIFY(createWindow());
}

void CountingPaintTest::counting_anyBar_paintsOnWindowThreadOnly_data()
{
    QTest::addColumn<bool>("countUp");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<bool>("floating");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QStringList>("shownAfter");

    const QStringList timeUp {" 0", " 0", " 0"};
    QTest::newRow("2-minute countdown to time-up") << false << "2" << false << 120 << timeUp;
    QTest::newRow("25-minute countdown, its first minutes")
        << false << "25" << false << 200 << QStringList {" 0", "21", "40"};
    QTest::newRow("count-up to 5 minutes")
        << true << "5" << false << 300 << QStringList {" 0", " 5", " 0"};
    QTest::newRow("2-minute countdown, bar floating") << false << "2" << true << 120 << timeUp;
}

void CountingPaintTest::counting_anyBar_paintsOnWindowThreadOnly()
{
    QFETCH(bool, countUp);
    QFETCH(QString, minutes);
    QFETCH(bool, floating);
    QFETCH(int, seconds);
    QFETCH(QStringList, shownAfter);

    child<QWidget>("CheckBox1")->setProperty("checked", false);
    if (countUp)
        QTest::mouseClick(child("countUpItem"), Qt::LeftButton);
    QTest::mouseClick(child("Edit2"), Qt::LeftButton);
    QTest::keyClicks(child("Edit2"), minutes);
    if (floating) {
        QTest::mouseClick(child<QProgressBar>("ProgressBar1"), Qt::LeftButton, {}, QPoint(30, 40));
        QVERIFY(m_form->floatingBarWindow());
        QVERIFY(QTest::qWaitForWindowExposed(m_form->floatingBarWindow()));
        QVERIFY(showActive(m_form.get()));
    }
    QTest::mouseClick(child("Start"), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Pool threads the first frames started (Qt 6.4 shares large fills with its global pool, also
    // those of the bar's pictures, drawn when the count begins) may still be going back to sleep;
    // once they all sleep, none may run again, and none may start.
    std::map<QString, qint64> before = poolThreadsSwitches();
    for (int settle = 0; settle < 100; ++settle) {
        QTest::qSleep(10);
        const std::map<QString, qint64> now = poolThreadsSwitches();
        if (now == before)
            break;
        before = now;
    }

    for (int second = 1; second <= seconds; ++second) {
        passTime(1s);
        // The window's paint of this second, as the event loop runs it.
        QCoreApplication::processEvents();
    }

    QCOMPARE(fields(), shownAfter);
    const std::map<QString, qint64> after = poolThreadsSwitches();
    for (const auto &[thread, count] : after) {
        const auto earlier = before.find(thread);
        QVERIFY2(earlier != before.end(),
                 qPrintable(QStringLiteral("pool thread %1 started while counting").arg(thread)));
        QVERIFY2(earlier->second == count,
                 qPrintable(QStringLiteral("pool thread %1 ran %2 times while counting")
                                .arg(thread)
                                .arg(count - earlier->second)));
    }
}

QTEST_MAIN(CountingPaintTest)
#include "countingpaint_test.moc"
