// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "layoutscale.h"

#include <QTest>
#include <QWidget>

using ulmetra::ui::fitFactor;
using ulmetra::ui::LayoutScale;
using ulmetra::ui::MinimumFitFactor;

namespace {

// The size at which the factor is 1. The expected fractions below are worked out against 872 and
// 667, so a new layout size needs new rows.
constexpr QSize WindowLayout(872, 667);

}  // namespace

// Table-driven checks of fitFactor and LayoutScale: QTest runs a slot once per row of the slot
// named like it with _data added. Only the re-parenting check has no table and works on real
// widgets.
class LayoutScaleTest : public QObject
{
    Q_OBJECT

private slots:
    void fitFactor_forScreenAndFrame_isLargestThatFits_data();
    void fitFactor_forScreenAndFrame_isLargestThatFits();
    void rect_atFactor_roundsEdges_data();
    void rect_atFactor_roundsEdges();
    void rect_touchingNeighbours_stillTouch_data();
    void rect_touchingNeighbours_stillTouch();
    void fontPixels_atFactor_roundsAndStaysPositive_data();
    void fontPixels_atFactor_roundsAndStaysPositive();
    void setFactor_widgetMovedToAnotherParent_keepsItsNewPlace();
};

// Expected values come from taking the frame's margins off the available size, dividing by the
// layout size and keeping the smaller quotient, at most 1 and at least MinimumFitFactor.
void LayoutScaleTest::fitFactor_forScreenAndFrame_isLargestThatFits_data()
{
    QTest::addColumn<QSize>("available");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<double>("expected");

    QTest::newRow("exactly the layout, no frame -> 1") << QSize(872, 667) << QMargins() << 1.0;
    QTest::newRow("1280x1024 with a title bar -> 1")
        << QSize(1280, 1024) << QMargins(0, 24, 0, 0) << 1.0;
    QTest::newRow("one pixel short in height -> 666/667")
        << QSize(1280, 690) << QMargins(0, 24, 0, 0) << 666.0 / 667;
    QTest::newRow("1920x1080 at 200 %, no frame -> height binds")
        << QSize(960, 540) << QMargins() << 540.0 / 667;
    // Height: 508 - 30 - 1 = 477 of 667 is left. Width: 960 - 2 = 958 exceeds 872 and doesn't
    // bind.
    QTest::newRow("1920x1080 at 200 %, panel and frame -> height binds")
        << QSize(960, 508) << QMargins(1, 30, 1, 1) << 477.0 / 667;
    // Both sides are short: 800/872 is about 0.917 and 640/667 about 0.960, so the smaller one,
    // the width's, counts.
    QTest::newRow("1280x1024 at 1.6 -> width binds")
        << QSize(800, 640) << QMargins() << 800.0 / 872;
    QTest::newRow("frame's sides bind the width")
        << QSize(872, 1000) << QMargins(4, 30, 4, 4) << 864.0 / 872;
    QTest::newRow("800x480 touch panel with a title bar")
        << QSize(800, 480) << QMargins(0, 28, 0, 0) << 452.0 / 667;
    // 276/667 is about 0.414, while the row above expects 452/667, about 0.678, unfloored: the two
    // rows hold only with a floor between these values.
    QTest::newRow("too small for readable text -> floor")
        << QSize(400, 300) << QMargins(0, 24, 0, 0) << MinimumFitFactor;
    QTest::newRow("no screen area -> floor") << QSize(0, 0) << QMargins() << MinimumFitFactor;
    // The height left is 100 - 200 = -100; the result must still be the positive floor.
    QTest::newRow("frame larger than the screen -> floor")
        << QSize(100, 100) << QMargins(0, 200, 0, 0) << MinimumFitFactor;
}

void LayoutScaleTest::fitFactor_forScreenAndFrame_isLargestThatFits()
{
    QFETCH(QSize, available);
    QFETCH(QMargins, frame);
    QFETCH(double, expected);

    const double factor = fitFactor(available, frame, WindowLayout);
    QCOMPARE(factor, expected);
    // At the floor the window may be larger than the screen, as in the 400x300 row, so the size
    // checks below don't apply.
    if (factor == MinimumFitFactor)
        return;
    // The window drawn at the factor, with its frame, fits and touches the binding side.
    const QSize window = LayoutScale(factor).size(WindowLayout).grownBy(frame);
    QVERIFY2(window.width() <= available.width() && window.height() <= available.height(),
             qPrintable(QStringLiteral("%1x%2").arg(window.width()).arg(window.height())));
    // At factor 1 both sides may have room to spare. Below 1 one side has to match exactly: for
    // 960x508 the height is 477 + 31 = 508.
    if (factor < 1)
        QVERIFY(window.width() == available.width() || window.height() == available.height());
}

void LayoutScaleTest::rect_atFactor_roundsEdges_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QRect>("layoutRect");
    QTest::addColumn<QRect>("expected");

    QTest::newRow("1: keypad unchanged")
        << 1.0 << QRect(265, 448, 550, 211) << QRect(265, 448, 550, 211);
    QTest::newRow("1: mode group unchanged")
        << 1.0 << QRect(17, 267, 144, 87) << QRect(17, 267, 144, 87);
    QTest::newRow("0.5: halves") << 0.5 << QRect(10, 20, 30, 40) << QRect(5, 10, 15, 20);
    // Edges 1 and 4 become 1 and 2: a width of 1, where rounding the size would give 2.
    QTest::newRow("0.5: width from the edges") << 0.5 << QRect(1, 1, 3, 3) << QRect(1, 1, 1, 1);
    // Left 265 becomes 214.5, so 215, and right 815 becomes 659.8, so 660: width 445. Top 448
    // becomes 363 and bottom 659 becomes 534: height 171.
    QTest::newRow("540/667: keypad")
        << 540.0 / 667 << QRect(265, 448, 550, 211) << QRect(215, 363, 445, 171);
    QTest::newRow("800/872: keypad")
        << 800.0 / 872 << QRect(265, 448, 550, 211) << QRect(243, 411, 505, 194);
}

void LayoutScaleTest::rect_atFactor_roundsEdges()
{
    QFETCH(double, factor);
    QFETCH(QRect, layoutRect);
    QFETCH(QRect, expected);

    QCOMPARE(LayoutScale(factor).rect(layoutRect), expected);
}

// The second rectangle starts at the coordinate where the first ends, for example 0 + 75 = 75, so
// both must round that edge alike.
void LayoutScaleTest::rect_touchingNeighbours_stillTouch_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<QRect>("first");
    QTest::addColumn<QRect>("second");

    for (const double factor : {0.5, 0.73, 540.0 / 667, 800.0 / 872, 0.999}) {
        const QByteArray at = QByteArray::number(factor, 'f', 4);
        QTest::newRow("side by side at " + at)
            << factor << QRect(0, 0, 75, 57) << QRect(75, 0, 75, 57);
        QTest::newRow("odd widths at " + at)
            << factor << QRect(13, 20, 33, 41) << QRect(46, 20, 7, 41);
        QTest::newRow("one above the other at " + at)
            << factor << QRect(24, 16, 105, 105) << QRect(24, 121, 105, 17);
    }
}

void LayoutScaleTest::rect_touchingNeighbours_stillTouch()
{
    QFETCH(double, factor);
    QFETCH(QRect, first);
    QFETCH(QRect, second);

    const LayoutScale scale(factor);
    const QRect united = scale.rect(first).united(scale.rect(second));
    // Rounding sizes instead of edges would fail here: at 0.5 two widths of 75 would each become
    // 38, reaching 76, while the union's 150 becomes 75.
    QCOMPARE(united, scale.rect(first.united(second)));
    QVERIFY(!scale.rect(first).intersects(scale.rect(second)));
}

void LayoutScaleTest::fontPixels_atFactor_roundsAndStaysPositive_data()
{
    QTest::addColumn<double>("factor");
    QTest::addColumn<int>("layoutPx");
    QTest::addColumn<int>("expected");

    QTest::newRow("1: 13 stays") << 1.0 << 13 << 13;
    QTest::newRow("1: 96 stays") << 1.0 << 96 << 96;
    QTest::newRow("540/667: 96 -> 78") << 540.0 / 667 << 96 << 78;
    QTest::newRow("0.5: 13 -> 7, half rounds up") << 0.5 << 13 << 7;
    // 0.3 would round to 0, which QFont doesn't accept as a pixel size.
    QTest::newRow("0.1: 3 -> 1, never 0") << 0.1 << 3 << 1;
}

void LayoutScaleTest::fontPixels_atFactor_roundsAndStaysPositive()
{
    QFETCH(double, factor);
    QFETCH(int, layoutPx);
    QFETCH(int, expected);

    QCOMPARE(LayoutScale(factor).fontPixels(layoutPx), expected);
}

void LayoutScaleTest::setFactor_widgetMovedToAnotherParent_keepsItsNewPlace()
{
    // The progress bar can be lifted out of the window into a floating one of its own.
    QWidget window;
    QWidget floating;
    // The parents delete both widgets; after setParent the lifted one belongs to the floating
    // window.
    auto *stays = new QWidget(&window);
    auto *lifted = new QWidget(&window);
    LayoutScale scale;
    scale.place(stays, QRect(10, 10, 100, 50));
    scale.place(lifted, QRect(200, 10, 100, 50));
    lifted->setParent(&floating);
    lifted->setGeometry(0, 0, 300, 80);

    // Placing the lifted widget again from its recorded rectangle would put it at 100,5 with size
    // 50x25, over the geometry it was given since.
    scale.setFactor(0.5);

    QCOMPARE(stays->geometry(), QRect(5, 5, 50, 25));
    QCOMPARE(lifted->geometry(), QRect(0, 0, 300, 80));
}

// The widgets above need the application object that this macro's main creates.
QTEST_MAIN(LayoutScaleTest)
#include "layoutscale_test.moc"
