// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "copypaintedfield.h"
#include "fontfamilies.h"
#include "paintingpaths.h"
#include "paintwatch.h"
#include "picturetwin.h"

#include <QAccessible>
#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include <functional>
#include <vector>

using ulmetra::ui::CopyPaintedField;
using Painting = ulmetra::ui::CopyPaintedField::Painting;

namespace {

// A window holding one field laid out as the time fields are, on the main window's background.
template<typename Field> struct FieldWindow
{
    explicit FieldWindow(const QSize &fieldSize, const QString &family = ulmetra::ui::GothicFamily)
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(212, 208, 200));
        window.setPalette(palette);
        window.resize(fieldSize + QSize(30, 30));
        field = new Field(&window);
        QFont font(family);
        font.setPixelSize(96);
        field->setFont(font);
        field->setTextMargins(0, 0, 0, 0);
        field->setGeometry(QRect(QPoint(11, 14), fieldSize));
    }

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
    Field *field = nullptr;
};

// Where two pictures first differ, or an empty string when they are the same.
QString firstDifference(const QString &text, const QImage &shown, const QImage &expected)
{
    if (shown.size() != expected.size())
        return QStringLiteral("\"%1\": size differs").arg(text);
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (shown.pixel(x, y) != expected.pixel(x, y))
                return QStringLiteral("\"%1\": pixel %2,%3 is #%4, QLineEdit draws #%5")
                    .arg(text)
                    .arg(x)
                    .arg(y)
                    .arg(shown.pixel(x, y), 8, 16, QLatin1Char('0'))
                    .arg(expected.pixel(x, y), 8, 16, QLatin1Char('0'));
        }
    }
    return {};
}

}  // namespace

class CopyPaintedFieldTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void paint_everyShownTime_looksAsQLineEditDrawsIt_data();
    void paint_everyShownTime_looksAsQLineEditDrawsIt();
    void paint_textChangedWhileIdle_copiesPicturesDrawnByNoWidgetOfTheWindow();
    void showText_countingDown_repaintsOnlyChangedCharacters();
    void handOnTheWindow_whileCounting_learnsNoLookAgain();
};

void CopyPaintedFieldTest::initTestCase()
{
    // Each registration names the style it runs under; one that is not installed cannot run.
    const QString wanted = QString::fromLatin1(qgetenv("QT_STYLE_OVERRIDE"));
    if (!wanted.isEmpty()
        && QApplication::style()->name().compare(wanted, Qt::CaseInsensitive) != 0)
        QSKIP(qPrintable(QStringLiteral("the style %1 is not installed").arg(wanted)));
}

void CopyPaintedFieldTest::paint_everyShownTime_looksAsQLineEditDrawsIt_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QString>("family");

    const QString gothic = ulmetra::ui::GothicFamily;
    QTest::newRow("hours and seconds field") << QSize(105, 105) << 1.0 << gothic;
    QTest::newRow("minutes field") << QSize(102, 105) << 1.0 << gothic;
    QTest::newRow("seconds field at 200 %") << QSize(105, 105) << 2.0 << gothic;
    QTest::newRow("fitted to a small screen") << QSize(58, 58) << 1.0 << gothic;
    QTest::newRow("seconds field at 150 %") << QSize(105, 105) << 1.5 << gothic;
    QTest::newRow("minutes field at 125 %") << QSize(102, 105) << 1.25 << gothic;
    QTest::newRow("fitted at 175 %") << QSize(58, 58) << 1.75 << gothic;
    // A proportional font, whose space is narrower than its digits.
    QTest::newRow("seconds field in a proportional font")
        << QSize(105, 105) << 1.0 << QStringLiteral("IPAPGothic");
}

void CopyPaintedFieldTest::paint_everyShownTime_looksAsQLineEditDrawsIt()
{
    QFETCH(QSize, size);
    QFETCH(qreal, ratio);
    QFETCH(QString, family);
    const Painting twoDigits = ulmetra::ui::testing::expectedFieldPainting(
        QApplication::style()->name(), size, family != ulmetra::ui::GothicFamily);

    FieldWindow<CopyPaintedField> copied(size, family);
    FieldWindow<QLineEdit> drawn(size, family);
    // Every text the fields show while counting, what a user may leave in one, and texts the
    // pictures do not cover.
    QStringList texts {" 0", " 7", "-1", "42", "7", "", "100", "123456", "1.5", "abc"};
    for (int value = 0; value < 100; ++value)
        texts << QString::number(value).rightJustified(2);
    for (const QString &text : std::as_const(texts)) {
        copied.field->setText(text);
        drawn.field->setText(text);
        const QString difference
            = firstDifference(text, copied.rendered(ratio), drawn.rendered(ratio));
        if (!difference.isEmpty())
            QFAIL(qPrintable(difference));
        // Once the text changed, two digits are painted the way this size and font allow.
        if (text.size() == 2 && text.at(0).isDigit() && text.at(1).isDigit())
            QCOMPARE(copied.field->lastPainting(), twoDigits);
    }
}

void CopyPaintedFieldTest::paint_textChangedWhileIdle_copiesPicturesDrawnByNoWidgetOfTheWindow()
{
    FieldWindow<CopyPaintedField> copied(QSize(105, 105));
    FieldWindow<QLineEdit> drawn(QSize(105, 105));
    copied.field->setText(" 0");
    // As the time fields while counting: nobody edits it, so it has not the focus.
    copied.field->setFocusPolicy(Qt::NoFocus);
    copied.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&copied.window));
    QCoreApplication::processEvents();
    const qsizetype windowsBefore = QGuiApplication::topLevelWindows().size();
    // The first paint is QLineEdit's own, and nothing is learnt for it.
    QCOMPARE(copied.field->lastPainting(), Painting::Plain);
    QCOMPARE(copied.field->cacheCounts().learnt, 0);
    for (const QString &text : {QStringLiteral("59"), QStringLiteral("58"), QStringLiteral(" 7")}) {
        copied.field->setText(text);
        QCoreApplication::processEvents();
        QCOMPARE(copied.field->lastPainting(), Painting::Copied);
        drawn.field->setText(text);
        QCOMPARE(firstDifference(text, copied.onScreen(), drawn.rendered(1)), QString());
    }
    QCOMPARE(copied.field->cacheCounts().learnt, 1);
    // What drew the pictures is nobody's child, owns no native window and is no part of the
    // window's accessibility tree.
    QCOMPARE(copied.field->findChildren<QWidget *>().size(), 0);
    QCOMPARE(QGuiApplication::topLevelWindows().size(), windowsBefore);
    QAccessibleInterface *field = QAccessible::queryAccessibleInterface(copied.field);
    QVERIFY(field);
    QCOMPARE(field->childCount(), 0);
}

void CopyPaintedFieldTest::showText_countingDown_repaintsOnlyChangedCharacters()
{
    FieldWindow<CopyPaintedField> copied(QSize(105, 105));
    FieldWindow<QLineEdit> drawn(QSize(105, 105));
    copied.field->setFocusPolicy(Qt::NoFocus);
    copied.field->setText("59");
    copied.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&copied.window));
    QCoreApplication::processEvents();

    ulmetra::ui::testing::PaintWatch watch;
    copied.field->installEventFilter(&watch);
    // A minute of a countdown, as the seconds field shows it, and the next minute's first second.
    for (int second = 58; second >= -1; --second) {
        const QString text = QString::number(second < 0 ? 59 : second).rightJustified(2);
        watch.painted = QRegion();
        copied.field->showText(text);
        QCoreApplication::processEvents();
        drawn.field->setText(text);
        QCOMPARE(firstDifference(text, copied.onScreen(), drawn.rendered(1)), QString());
        // After the first copied paint, a change of the last digit repaints that digit alone.
        if (second < 57 && second % 10 != 9 && second >= 0)
            QVERIFY2(watch.painted.boundingRect().width() < copied.field->width() / 2,
                     qPrintable(QStringLiteral("%1: %2 px wide")
                                    .arg(text)
                                    .arg(watch.painted.boundingRect().width())));
    }
}

void CopyPaintedFieldTest::handOnTheWindow_whileCounting_learnsNoLookAgain()
{
    FieldWindow<CopyPaintedField> copied(QSize(105, 105));
    FieldWindow<QLineEdit> drawn(QSize(105, 105));
    copied.field->setFocusPolicy(Qt::NoFocus);
    copied.field->setText("59");
    QWidget elsewhere;
    elsewhere.resize(100, 100);
    elsewhere.move(600, 600);
    copied.window.move(0, 0);
    copied.window.show();
    elsewhere.show();
    QVERIFY(QTest::qWaitForWindowExposed(&elsewhere));
    copied.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&copied.window));

    // QLineEdit's own drawing in the state the copied field is in: the colours it paints with now
    // (a hidden window paints with its active ones) and the pointer over it or not.
    const auto drawnAsShown = [&](const QString &text) {
        drawn.field->setPalette(ulmetra::ui::paletteAsPaintedNow(copied.field->palette()));
        drawn.field->setAttribute(Qt::WA_UnderMouse, copied.field->underMouse());
        drawn.field->setText(text);
        return drawn.rendered(1);
    };
    int second = 59;
    const auto tick = [&] {
        --second;
        const QString text = QString::number(second).rightJustified(2);
        copied.field->showText(text);
        QCoreApplication::processEvents();
        return firstDifference(text, copied.onScreen(), drawnAsShown(text));
    };
    QList<QImage> looks;
    const auto noteLook = [&] {
        const QImage look = drawnAsShown(QStringLiteral("88"));
        if (!looks.contains(look))
            looks.append(look);
    };
    // The hand: the pointer onto the field and off the window, the window deactivated and
    // activated again, each followed by a second of the count.
    const std::vector<std::function<bool()>> hand {
        [&] {
            QTest::mouseMove(copied.field, QPoint(50, 50));
            return QTest::qWaitFor([&] { return copied.field->underMouse(); });
        },
        [&] {
            QTest::mouseMove(&elsewhere, QPoint(50, 50));
            return QTest::qWaitFor([&] { return !copied.field->underMouse(); });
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
    QCOMPARE(tick(), QString());
    noteLook();
    QCOMPARE(copied.field->cacheCounts().learnt, 1);
    for (size_t move = 0; move < hand.size(); ++move) {
        QVERIFY(hand[move]());
        const QString difference = tick();
        QVERIFY2(difference.isEmpty(),
                 qPrintable(QStringLiteral("after move %1: %2").arg(move).arg(difference)));
        noteLook();
    }
    const ulmetra::ui::LookCacheCounts afterFirstRound = copied.field->cacheCounts();
    // Only a look QLineEdit draws differently is learnt (Fusion draws the field alike in every
    // state; a style that marks a hovered frame has a look of its own for it).
    QVERIFY2(afterFirstRound.learnt <= int(looks.size()),
             qPrintable(QStringLiteral("%1 looks learnt, %2 drawn")
                            .arg(afterFirstRound.learnt)
                            .arg(looks.size())));
    for (int round = 0; round < 2; ++round) {
        for (const auto &move : hand) {
            QVERIFY(move());
            QCOMPARE(tick(), QString());
        }
    }
    QCOMPARE(copied.field->cacheCounts().learnt, afterFirstRound.learnt);
    QCOMPARE(copied.field->cacheCounts().matched, afterFirstRound.matched);
    QCOMPARE(copied.field->lastPainting(), Painting::Copied);
}

QTEST_MAIN(CopyPaintedFieldTest)
#include "copypaintedfield_test.moc"
