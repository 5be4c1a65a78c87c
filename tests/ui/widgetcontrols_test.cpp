// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "copypaintedbar.h"
#include "widgetcontrols.h"

#include <QSignalSpy>
#include <QTest>

using ulmetra::ui::BarPosition;
using ulmetra::ui::CopyPaintedBar;

// Tests that a BarPosition adapter keeps its position inside the range and passes it to a
// CopyPaintedBar when show() is called. The first test runs once for each data row, which holds
// the values to write and those expected back. The second counts the bar's valueChanged signals to
// tell stored writes from shown ones.
class WidgetControlsTest : public QObject
{
    Q_OBJECT

private slots:
    void barPosition_clampsAndNeverShowsBusyIndicator_data();
    void barPosition_clampsAndNeverShowsBusyIndicator();
    void barPosition_twoWritesInOneHandler_showsOnlyTheLast();
};

void WidgetControlsTest::barPosition_clampsAndNeverShowsBusyIndicator_data()
{
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("expectedPosition");
    QTest::addColumn<int>("shownMaximum");

    QTest::newRow("inside the range") << 300 << 120 << 120 << 300;
    QTest::newRow("above the maximum") << 300 << 302 << 300 << 300;
    QTest::newRow("below zero") << 300 << -1 << 0 << 300;
    // A QProgressBar whose minimum and maximum are both 0 shows a busy indicator, so the bar is
    // expected to get maximum 1 and value 0, which draws empty.
    QTest::newRow("no end value: empty, not busy") << 0 << 2 << 0 << 1;
}

void WidgetControlsTest::barPosition_clampsAndNeverShowsBusyIndicator()
{
    QFETCH(int, maximum);
    QFETCH(int, position);
    QFETCH(int, expectedPosition);
    QFETCH(int, shownMaximum);

    CopyPaintedBar bar(nullptr);
    BarPosition adapter(&bar);
    adapter.setMaximum(maximum);
    adapter.setPosition(position);
    adapter.show();

    QCOMPARE(adapter.position(), expectedPosition);
    QCOMPARE(bar.value(), expectedPosition);
    QCOMPARE(bar.minimum(), 0);
    QCOMPARE(bar.maximum(), shownMaximum);
}

void WidgetControlsTest::barPosition_twoWritesInOneHandler_showsOnlyTheLast()
{
    CopyPaintedBar bar(nullptr);
    BarPosition adapter(&bar);
    adapter.setMaximum(300);
    adapter.show();
    // Attached after the first show(), so signals from setting up the bar are not counted.
    QSignalSpy shown(&bar, &QProgressBar::valueChanged);

    // A count-up tick: +2, then read back and -1.
    adapter.setPosition(adapter.position() + 2);
    // position() must already return 2 here, though the bar still holds 0: 2 - 1 gives the 1
    // expected below.
    adapter.setPosition(adapter.position() - 1);
    QCOMPARE(shown.count(), 0);
    adapter.show();

    QCOMPARE(shown.count(), 1);
    QCOMPARE(bar.value(), 1);
}

QTEST_MAIN(WidgetControlsTest)
#include "widgetcontrols_test.moc"
