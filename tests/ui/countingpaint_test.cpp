// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// While the window counts, each second's paint runs on the window's thread alone: no fill is
// handed to Qt's thread pool, whose threads would wake every second, also while a hand is on the
// window (the pointer crossing the bar, the fields and the buttons, the window deactivated and
// activated again); and the bar and the time fields are painted from their pictures.

#include "copypaintedbar.h"
#include "copypaintedfield.h"
#include "paintingpaths.h"
#include "windowtesting.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <chrono>
#include <functional>
#include <map>
#include <vector>

using namespace std::chrono_literals;
using ulmetra::ui::CopyPaintedBar;
using ulmetra::ui::CopyPaintedField;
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
    QTest::addColumn<bool>("hand");

    const QStringList timeUp {" 0", " 0", " 0"};
    QTest::newRow("2-minute countdown to time-up")
        << false << "2" << false << 120 << timeUp << false;
    QTest::newRow("25-minute countdown, its first minutes")
        << false << "25" << false << 200 << QStringList {" 0", "21", "40"} << false;
    QTest::newRow("count-up to 5 minutes")
        << true << "5" << false << 300 << QStringList {" 0", " 5", " 0"} << false;
    QTest::newRow("2-minute countdown, bar floating")
        << false << "2" << true << 120 << timeUp << false;
    // The hand's first round takes five seconds before the count is watched.
    QTest::newRow("25-minute countdown, a hand on the window")
        << false << "25" << false << 200 << QStringList {" 0", "21", "35"} << true;
}

void CountingPaintTest::counting_anyBar_paintsOnWindowThreadOnly()
{
    QFETCH(bool, countUp);
    QFETCH(QString, minutes);
    QFETCH(bool, floating);
    QFETCH(int, seconds);
    QFETCH(QStringList, shownAfter);
    QFETCH(bool, hand);

    QWidget elsewhere;
    if (hand) {
        elsewhere.resize(50, 50);
        elsewhere.move(1200, 950);
        elsewhere.show();
        QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
        QVERIFY(showActive(m_form.get()));
    }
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
    // The first frame of the count, and what the bar learns once that frame is shown.
    QTest::qWait(100);
    // The hand, a move a second: the pointer onto the bar, a time field, and off the window; the
    // window deactivated, and activated again. The style repaints a button under the pointer, or
    // one losing the focus with the window, as it would in any window: no button is crossed, and
    // none keeps the focus.
    if (hand)
        m_form->setFocus();
    const std::vector<std::function<void()>> moves {
        [&] { QTest::mouseMove(child("ProgressBar1"), QPoint(60, 60)); },
        [&] { QTest::mouseMove(child("Edit3"), QPoint(40, 40)); },
        [&] { QTest::mouseMove(&elsewhere, QPoint(10, 10)); },
        [&] {
            elsewhere.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
        },
        [&] {
            m_form->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        },
    };
    // The hand's first round meets each look once: the window's first frames of those looks (the
    // style's own pictures of a hovered button, the bar's and the fields' of a new look) may use
    // the pool like the first frame of the window; from then on nothing may.
    if (hand) {
        for (const auto &move : moves) {
            move();
            passTime(1s);
            QCoreApplication::processEvents();
        }
    }
    // Pool threads the first frames started (Qt 6.4 shares large fills with its global pool) may
    // still be going back to sleep; once they all sleep, none may run again, and none may start.
    std::map<QString, qint64> before = poolThreadsSwitches();
    for (int settle = 0; settle < 100; ++settle) {
        QTest::qSleep(10);
        const std::map<QString, qint64> now = poolThreadsSwitches();
        if (now == before)
            break;
        before = now;
    }

    for (int second = 1; second <= seconds; ++second) {
        if (hand)
            moves[size_t(second) % moves.size()]();
        passTime(1s);
        // The window's paint of this second, as the event loop runs it.
        QCoreApplication::processEvents();
    }

    QCOMPARE(fields(), shownAfter);
    // Painted from their pictures, as this style and scale allow.
    const auto *bar = child<CopyPaintedBar>("ProgressBar1");
    if (!floating) {
        QVERIFY2(ulmetra::ui::testing::expectedBarPainting(QApplication::style()->name(),
                                                           bar->devicePixelRatioF(), bar->size())
                     .contains(bar->lastPainting()),
                 qPrintable(QString::number(int(bar->lastPainting()))));
    }
    // The seconds field, laid out with its font at the window's scale, holds two digits.
    QCOMPARE(child<CopyPaintedField>("Edit3")->lastPainting(), CopyPaintedField::Painting::Copied);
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
