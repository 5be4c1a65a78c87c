// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "copypaintedbar.h"
#include "paintingpaths.h"
#include "paintwatch.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <memory>

using ulmetra::ui::CopyPaintedBar;
using Painting = ulmetra::ui::CopyPaintedBar::Painting;
using ulmetra::ui::testing::expectedBarPainting;

namespace {

// A window background unlike the style's own, so that a bar drawn on the wrong one shows.
const QColor WindowBackground(212, 208, 200);

// A window holding one bar, on the background the main window paints. The bar lies a few odd
// rows down: Qt works out a gradient's colours from the device rows it fills.
template<typename Bar> struct BarWindow
{
    explicit BarWindow(const QSize &barSize)
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, WindowBackground);
        window.setPalette(palette);
        window.resize(barSize + QSize(20, 20));
        bar = new Bar(&window);
        bar->setTextVisible(false);
        bar->setGeometry(QRect(QPoint(10, 13), barSize));
    }

    // The window painted into an image of the given device pixel ratio.
    QImage rendered(qreal ratio)
    {
        QImage image((QSizeF(window.size()) * ratio).toSize(), QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        image.fill(Qt::magenta);
        window.render(&image);
        return image;
    }

    // What the window's backing store holds, as the screen shows it.
    QImage onScreen() const
    {
        return window.screen()
            ->grabWindow(window.winId())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }

    QWidget window;
    Bar *bar = nullptr;
};

// A copy-painted bar that tells the style option QProgressBar would paint it with.
class StyleOptionBar : public CopyPaintedBar
{
public:
    using CopyPaintedBar::CopyPaintedBar;
    QStyleOptionProgressBar styleOption() const
    {
        QStyleOptionProgressBar option;
        initStyleOption(&option);
        return option;
    }
};

// Where two pictures first differ, or an empty string when they are the same.
QString firstDifference(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("size %1x%2, expected %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    for (int y = 0; y < actual.height(); ++y) {
        for (int x = 0; x < actual.width(); ++x) {
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("pixel %1,%2 is #%3, the style draws #%4")
                    .arg(x)
                    .arg(y)
                    .arg(actual.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(expected.pixel(x, y), 8, 16, QLatin1Char('0'));
        }
    }
    return {};
}

}  // namespace

class CopyPaintedBarTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void paint_everyValue_looksAsTheStyleDrawsIt_data();
    void paint_everyValue_looksAsTheStyleDrawsIt();
    void showProgress_stepsAndJumps_leavesNoStalePixelOnScreen_data();
    void showProgress_stepsAndJumps_leavesNoStalePixelOnScreen();
    void showProgress_oneStep_repaintsOnlyAroundTheEdge();
    void lookChange_whileShown_repaintsAsTheNewLookDraws_data();
    void lookChange_whileShown_repaintsAsTheNewLookDraws();
    void handOnTheWindow_whileCounting_learnsNoLookAgain();
    void pictures_drawn_leaveNoWidgetOrWindowBehind();
};

void CopyPaintedBarTest::initTestCase()
{
    // Each registration names the style it runs under; one that is not installed cannot run.
    const QByteArray wanted = qgetenv("QT_STYLE_OVERRIDE");
    if (!wanted.isEmpty()
        && QApplication::style()->name().compare(QString::fromLatin1(wanted), Qt::CaseInsensitive)
            != 0)
        QSKIP(qPrintable(QStringLiteral("the style %1 is not installed (styles: %2)")
                             .arg(QString::fromLatin1(wanted),
                                  QStyleFactory::keys().join(QStringLiteral(", ")))));
}

void CopyPaintedBarTest::paint_everyValue_looksAsTheStyleDrawsIt_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("maximum");

    QTest::newRow("laid out, 2-minute countdown") << QSize(361, 229) << 1.0 << 120;
    QTest::newRow("laid out, 25 minutes") << QSize(361, 229) << 1.0 << 1500;
    QTest::newRow("laid out, more steps than columns near both ends")
        << QSize(361, 229) << 1.0 << 100000;
    QTest::newRow("laid out at 200 %") << QSize(361, 229) << 2.0 << 400;
    QTest::newRow("fitted to a small screen") << QSize(199, 126) << 1.0 << 300;
    // A chunk of whole pixels at every value: where floating point falls a hair short of one (at
    // 100 of 199), a style working in it draws a pixel less.
    QTest::newRow("a step for each pixel of a small bar") << QSize(199, 126) << 1.0 << 199;
    QTest::newRow("floating, resized low and wide") << QSize(640, 41) << 1.0 << 700;
    QTest::newRow("floating, resized narrow") << QSize(30, 229) << 1.0 << 40;
    QTest::newRow("one step") << QSize(361, 229) << 1.0 << 1;
    // The bar then lies across device pixels: its top half a pixel into a row.
    QTest::newRow("at 150 %") << QSize(361, 229) << 1.5 << 120;
    QTest::newRow("at 125 %") << QSize(361, 229) << 1.25 << 120;
    QTest::newRow("at 175 %") << QSize(361, 229) << 1.75 << 120;
    QTest::newRow("at 175 %, fitted to a small screen") << QSize(199, 126) << 1.75 << 300;
}

void CopyPaintedBarTest::paint_everyValue_looksAsTheStyleDrawsIt()
{
    QFETCH(QSize, size);
    QFETCH(qreal, ratio);
    QFETCH(int, maximum);

    BarWindow<CopyPaintedBar> copied(size);
    BarWindow<QProgressBar> drawn(size);
    drawn.bar->setRange(0, maximum);
    const QList<Painting> expected
        = expectedBarPainting(QApplication::style()->name(), ratio, size);
    // Every value; for ranges of more steps than the bar has columns, every stride-th, which
    // still puts the chunk's edge at every column, and every value of the first and last ten.
    const int stride = std::max(1, maximum / (2 * size.width()));
    for (int value = 0; value <= maximum;
         value += (value < 10 || maximum - value < 10) ? 1 : stride) {
        copied.bar->showProgress(maximum, value);
        drawn.bar->setValue(value);
        const QString difference = firstDifference(copied.rendered(ratio), drawn.rendered(ratio));
        if (!difference.isEmpty())
            QFAIL(qPrintable(
                QStringLiteral("value %1 of %2: %3").arg(value).arg(maximum).arg(difference)));
        // Painted the way this style and scale are known to allow, not just right.
        QVERIFY2(expected.contains(copied.bar->lastPainting()),
                 qPrintable(QStringLiteral("value %1 painted the way %2")
                                .arg(value)
                                .arg(int(copied.bar->lastPainting()))));
    }
}

void CopyPaintedBarTest::showProgress_stepsAndJumps_leavesNoStalePixelOnScreen_data()
{
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<int>("maximum");

    QTest::newRow("countdown: full, every second down to empty") << QList<int> {} << 120;
    QTest::newRow("count-up with jumps over the ends")
        << QList<int> {0, 1, 2, 3, 150, 151, 297, 298, 299, 300, 4, 0, 300, 2, 298} << 300;
}

void CopyPaintedBarTest::showProgress_stepsAndJumps_leavesNoStalePixelOnScreen()
{
    QFETCH(QList<int>, values);
    QFETCH(int, maximum);
    if (values.isEmpty()) {
        for (int value = maximum; value >= 0; --value)
            values << value;
    }

    BarWindow<CopyPaintedBar> copied(QSize(361, 229));
    BarWindow<QProgressBar> drawn(QSize(361, 229));
    drawn.bar->setRange(0, maximum);
    copied.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&copied.window));
    for (int value : values) {
        copied.bar->showProgress(maximum, value);
        // The window's next paint, as the event loop runs it.
        QCoreApplication::processEvents();
        // QProgressBar itself repaints only once the value moved by its style's chunk width, so
        // the style's drawing of the value is rendered afresh.
        drawn.bar->setValue(value);
        const QString difference = firstDifference(copied.onScreen(), drawn.rendered(1));
        if (!difference.isEmpty())
            QFAIL(qPrintable(
                QStringLiteral("after %1 of %2: %3").arg(value).arg(maximum).arg(difference)));
    }
}

void CopyPaintedBarTest::showProgress_oneStep_repaintsOnlyAroundTheEdge()
{
    BarWindow<CopyPaintedBar> copied(QSize(361, 229));
    copied.bar->showProgress(120, 60);
    copied.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&copied.window));
    QCoreApplication::processEvents();

    ulmetra::ui::testing::PaintWatch watch;
    copied.bar->installEventFilter(&watch);
    copied.bar->showProgress(120, 59);
    QCoreApplication::processEvents();

    // One second of a 2-minute countdown moves the edge by three columns: the repaint covers
    // those and the few columns around the edge, not the 361 of the bar.
    QVERIFY(!watch.painted.isEmpty());
    QCOMPARE(watch.painted.boundingRect().height(), 229);
    QVERIFY2(watch.painted.boundingRect().width() <= 16,
             qPrintable(QString::number(watch.painted.boundingRect().width())));
}

void CopyPaintedBarTest::lookChange_whileShown_repaintsAsTheNewLookDraws_data()
{
    QTest::addColumn<QString>("change");

    QTest::newRow("another style") << "style";
    QTest::newRow("a dark palette") << "palette";
    QTest::newRow("another font") << "font";
    QTest::newRow("disabled") << "disabled";
    QTest::newRow("another scale") << "scale";
}

void CopyPaintedBarTest::lookChange_whileShown_repaintsAsTheNewLookDraws()
{
    QFETCH(QString, change);

    BarWindow<CopyPaintedBar> copied(QSize(361, 229));
    BarWindow<QProgressBar> drawn(QSize(361, 229));
    drawn.bar->setRange(0, 120);
    copied.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&copied.window));
    const auto showAndCompare = [&](int value) {
        copied.bar->showProgress(120, value);
        drawn.bar->setValue(value);
        QCoreApplication::processEvents();
        return firstDifference(copied.onScreen(), drawn.rendered(1));
    };
    QCOMPARE(showAndCompare(60), QString());
    QCOMPARE(showAndCompare(59), QString());

    // The style first drew the bar in its own look; the new one is the same for both bars.
    std::unique_ptr<QStyle> other;
    if (change == "style") {
        const QString current = QApplication::style()->name();
        other.reset(QStyleFactory::create(
            current.compare(QStringLiteral("windows"), Qt::CaseInsensitive) == 0
                ? QStringLiteral("Fusion")
                : QStringLiteral("Windows")));
        QVERIFY(other);
        copied.bar->setStyle(other.get());
        drawn.bar->setStyle(other.get());
    } else if (change == "palette") {
        QPalette dark = copied.bar->palette();
        dark.setColor(QPalette::Window, QColor(40, 40, 44));
        dark.setColor(QPalette::Base, QColor(30, 30, 32));
        dark.setColor(QPalette::Button, QColor(50, 50, 54));
        dark.setColor(QPalette::Highlight, QColor(200, 120, 40));
        dark.setColor(QPalette::WindowText, Qt::white);
        copied.bar->setPalette(dark);
        drawn.bar->setPalette(dark);
    } else if (change == "font") {
        QFont larger = copied.bar->font();
        larger.setPointSize(larger.pointSize() + 6);
        copied.bar->setFont(larger);
        drawn.bar->setFont(larger);
    } else if (change == "disabled") {
        copied.bar->setEnabled(false);
        drawn.bar->setEnabled(false);
    } else {
        // The same bar drawn on a device of another scale, and back.
        for (const qreal ratio : {2.0, 1.5, 1.0}) {
            QCOMPARE(firstDifference(copied.rendered(ratio), drawn.rendered(ratio)), QString());
            copied.bar->showProgress(120, 57);
            drawn.bar->setValue(57);
            QCOMPARE(firstDifference(copied.rendered(ratio), drawn.rendered(ratio)), QString());
        }
    }
    QCoreApplication::processEvents();
    QCOMPARE(firstDifference(copied.onScreen(), drawn.rendered(1)), QString());
    QCOMPARE(showAndCompare(58), QString());
    QCOMPARE(showAndCompare(1), QString());
    QCOMPARE(showAndCompare(119), QString());
    copied.bar->setStyle(nullptr);
    drawn.bar->setStyle(nullptr);
}

void CopyPaintedBarTest::handOnTheWindow_whileCounting_learnsNoLookAgain()
{
    BarWindow<StyleOptionBar> copied(QSize(361, 229));
    QWidget elsewhere;
    elsewhere.resize(100, 100);
    elsewhere.move(600, 600);
    copied.window.move(0, 0);
    copied.window.show();
    elsewhere.show();
    QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
    copied.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&copied.window));

    // What the style draws for the bar in the state it is in (active or not, the pointer over it
    // or not), as QProgressBar's paint would, at value.
    const auto drawnAsShown = [&](int value) {
        QImage window(copied.window.size(), QImage::Format_RGB32);
        window.fill(WindowBackground);
        QStyleOptionProgressBar option = copied.bar->styleOption();
        option.progress = value;
        QPainter painter(&window);
        painter.setClipRect(copied.bar->geometry());
        painter.translate(copied.bar->pos());
        copied.bar->style()->drawControl(QStyle::CE_ProgressBar, &option, &painter, copied.bar);
        return window;
    };
    int value = 120;
    const auto tick = [&] {
        --value;
        copied.bar->showProgress(120, value);
        QCoreApplication::processEvents();
        return firstDifference(copied.onScreen(), drawnAsShown(value));
    };
    // How many looks of the bar the style draws differently among these states.
    QList<QImage> looks;
    // The hand: the pointer onto the bar and off the window, the window deactivated and
    // activated again, each followed by a second of the count.
    const std::vector<std::function<bool()>> hand {
        [&] {
            QTest::mouseMove(copied.bar, QPoint(100, 100));
            return QTest::qWaitFor([&] { return copied.bar->underMouse(); });
        },
        [&] {
            QTest::mouseMove(&elsewhere, QPoint(50, 50));
            return QTest::qWaitFor([&] { return !copied.bar->underMouse(); });
        },
        [&] {
            elsewhere.activateWindow();
            return QTest::qWaitForWindowActive(&elsewhere);
        },
        [&] {
            copied.window.activateWindow();
            return QTest::qWaitForWindowActive(&copied.window);
        },
    };
    const auto noteLook = [&] {
        const QImage look = drawnAsShown(0);
        if (!looks.contains(look))
            looks.append(look);
    };
    QCOMPARE(tick(), QString());
    noteLook();
    QCOMPARE(copied.bar->cacheCounts().learnt, 1);
    // The first round meets each state once: one the style draws like a kept look shares it.
    for (size_t move = 0; move < hand.size(); ++move) {
        QVERIFY(hand[move]());
        const QString difference = tick();
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QStringLiteral("after move %1: %2").arg(move).arg(difference)));
        noteLook();
    }
    const ulmetra::ui::LookCacheCounts afterFirstRound = copied.bar->cacheCounts();
    // Only a state the style draws differently is learnt (Fusion draws all four alike; Adwaita-qt
    // has inactive colours of its own).
    QCOMPARE(afterFirstRound.learnt, int(looks.size()));
    // Met again, every state is found.
    for (int round = 0; round < 2; ++round) {
        for (const auto &move : hand) {
            QVERIFY(move());
            QCOMPARE(tick(), QString());
        }
    }
    QCOMPARE(copied.bar->cacheCounts().learnt, afterFirstRound.learnt);
    QCOMPARE(copied.bar->cacheCounts().matched, afterFirstRound.matched);
    QVERIFY(expectedBarPainting(QApplication::style()->name(), 1, QSize(361, 229))
                .contains(copied.bar->lastPainting()));
}

void CopyPaintedBarTest::pictures_drawn_leaveNoWidgetOrWindowBehind()
{
    BarWindow<CopyPaintedBar> copied(QSize(361, 229));
    copied.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&copied.window));
    const qsizetype windowsBefore = QGuiApplication::topLevelWindows().size();
    copied.bar->showProgress(120, 60);
    QCoreApplication::processEvents();
    QVERIFY(copied.bar->cacheCounts().learnt > 0);

    // What draws the pictures is nobody's child, owns no native window and is no part of the
    // window's accessibility tree.
    QCOMPARE(copied.bar->findChildren<QObject *>().size(), 0);
    QCOMPARE(copied.window.findChildren<QWidget *>().size(), 1);
    QCOMPARE(QGuiApplication::topLevelWindows().size(), windowsBefore);
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(&copied.window);
    QVERIFY(window);
    QCOMPARE(window->childCount(), 1);
    QAccessibleInterface *bar = QAccessible::queryAccessibleInterface(copied.bar);
    QVERIFY(bar);
    QCOMPARE(bar->childCount(), 0);
}

QTEST_MAIN(CopyPaintedBarTest)
#include "copypaintedbar_test.moc"
