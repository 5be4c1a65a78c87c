// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "copypaintedfield.h"
#include "fontfamilies.h"
#include "paintwatch.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPaintEvent>
#include <QScreen>
#include <QStyle>
#include <QTest>

using ulmetra::ui::CopyPaintedField;

namespace {

// A window holding one field laid out as the time fields are, on the main window's background.
template<typename Field> struct FieldWindow
{
    explicit FieldWindow(const QSize &fieldSize)
    {
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, QColor(212, 208, 200));
        window.setPalette(palette);
        window.resize(fieldSize + QSize(30, 30));
        field = new Field(&window);
        QFont font(ulmetra::ui::GothicFamily);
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

    QWidget window;
    Field *field = nullptr;
};

}  // namespace

class CopyPaintedFieldTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void paint_everyShownTime_looksAsQLineEditDrawsIt_data();
    void paint_everyShownTime_looksAsQLineEditDrawsIt();
    void paint_textChangedWhileIdle_copiesPictures();
    void showText_countingDown_repaintsOnlyChangedCharacters();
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

    QTest::newRow("hours and seconds field") << QSize(105, 105) << 1.0;
    QTest::newRow("minutes field (its two digits do not fit)") << QSize(102, 105) << 1.0;
    QTest::newRow("seconds field at 200 %") << QSize(105, 105) << 2.0;
    QTest::newRow("fitted to a small screen") << QSize(58, 58) << 1.0;
    QTest::newRow("seconds field at 150 %") << QSize(105, 105) << 1.5;
    QTest::newRow("minutes field at 125 %") << QSize(102, 105) << 1.25;
    QTest::newRow("fitted at 175 %") << QSize(58, 58) << 1.75;
}

void CopyPaintedFieldTest::paint_everyShownTime_looksAsQLineEditDrawsIt()
{
    QFETCH(QSize, size);
    QFETCH(qreal, ratio);

    FieldWindow<CopyPaintedField> copied(size);
    FieldWindow<QLineEdit> drawn(size);
    // Every text the fields show while counting, what a user may leave in one, and texts the
    // pictures do not cover.
    QStringList texts {" 0", " 7", "-1", "42", "7", "", "100", "123456", "1.5", "abc"};
    for (int value = 0; value < 100; ++value)
        texts << QString::number(value).rightJustified(2);
    for (const QString &text : std::as_const(texts)) {
        copied.field->setText(text);
        drawn.field->setText(text);
        const QImage shown = copied.rendered(ratio);
        const QImage expected = drawn.rendered(ratio);
        if (shown != expected) {
            for (int y = 0; y < shown.height(); ++y) {
                for (int x = 0; x < shown.width(); ++x) {
                    if (shown.pixel(x, y) != expected.pixel(x, y))
                        QFAIL(qPrintable(
                            QStringLiteral("\"%1\": pixel %2,%3 is #%4, QLineEdit draws #%5")
                                .arg(text)
                                .arg(x)
                                .arg(y)
                                .arg(shown.pixel(x, y), 8, 16, QLatin1Char('0'))
                                .arg(expected.pixel(x, y), 8, 16, QLatin1Char('0'))));
                }
            }
        }
    }
}

void CopyPaintedFieldTest::paint_textChangedWhileIdle_copiesPictures()
{
    FieldWindow<CopyPaintedField> copied(QSize(105, 105));
    FieldWindow<QLineEdit> drawn(QSize(105, 105));
    copied.field->setText(" 0");
    // As the time fields while counting: nobody edits it, so it has not the focus.
    copied.field->setFocusPolicy(Qt::NoFocus);
    copied.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&copied.window));
    QCoreApplication::processEvents();
    // The first paint is QLineEdit's own; no pictures are drawn for it.
    QVERIFY(!copied.field->findChild<QLineEdit *>());
    for (const QString &text : {QStringLiteral("59"), QStringLiteral("58"), QStringLiteral(" 7")}) {
        copied.field->setText(text);
        QCoreApplication::processEvents();
        QVERIFY(copied.field->findChild<QLineEdit *>());
        // What the window's backing store holds, as the screen shows it.
        drawn.field->setText(text);
        const QImage onScreen = copied.window.screen()
                                    ->grabWindow(copied.window.winId())
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
        QCOMPARE(onScreen, drawn.rendered(1));
    }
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
        const QImage onScreen = copied.window.screen()
                                    ->grabWindow(copied.window.winId())
                                    .toImage()
                                    .convertToFormat(QImage::Format_RGB32);
        QVERIFY2(onScreen == drawn.rendered(1), qPrintable(text));
        // After the first copied paint, a change of the last digit repaints that digit alone.
        if (second < 57 && second % 10 != 9 && second >= 0)
            QVERIFY2(watch.painted.boundingRect().width() < copied.field->width() / 2,
                     qPrintable(QStringLiteral("%1: %2 px wide")
                                    .arg(text)
                                    .arg(watch.painted.boundingRect().width())));
    }
}

QTEST_MAIN(CopyPaintedFieldTest)
#include "copypaintedfield_test.moc"
