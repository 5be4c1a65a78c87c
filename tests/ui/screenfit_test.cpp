// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "tform1.h"
#include "windowtesting.h"

#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using ulmetra::ui::TForm1;
using ulmetra::ui::testing::childOf;

// Runs under a real X server whose screen, at the desktop's scale (QT_SCALE_FACTOR), is too small
// for the window as laid out: the window is drawn smaller, and all of it is on the screen.
class ScreenFitTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void window_onSmallScreen_fitsWholeWithProportionsKept();
    void keypad_bottomRow_showsOnScreen_data();
    void keypad_bottomRow_showsOnScreen();
    void keypad_gaps_touchOnlyWholePixelFrames();
    void note_atFittedSize_fitsItsWidth();
    void twentyMinutes_realClickAtScaledPlace_setsMinutes();

private:
    // The place of a control on the screen, in device pixels.
    QRect deviceRectOf(const QWidget *control) const;

    std::unique_ptr<TForm1> m_form;
    QImage m_screenShot;
};

void ScreenFitTest::initTestCase()
{
    if (!ulmetra::ui::testing::onRealXServer())
        QSKIP("needs a real X server");
    m_form = ulmetra::ui::testing::showOnRealXServer();
    QVERIFY(m_form);
    m_screenShot = m_form->screen()->grabWindow(0).toImage();
    QVERIFY(ulmetra::ui::testing::keepScreenshot(m_screenShot));
}

void ScreenFitTest::cleanupTestCase()
{
    m_form.reset();
}

QRect ScreenFitTest::deviceRectOf(const QWidget *control) const
{
    const qreal ratio = m_form->devicePixelRatio();
    const QRect global(control->mapToGlobal(QPoint(0, 0)), control->size());
    return QRect(global.topLeft() * ratio, global.size() * ratio);
}

void ScreenFitTest::window_onSmallScreen_fitsWholeWithProportionsKept()
{
    const QRect available = m_form->screen()->availableGeometry();
    const QRect frame = m_form->frameGeometry();
    QVERIFY2(m_form->width() < 872, "the screen is meant to be too small for the layout");
    QVERIFY2(available.contains(frame),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(frame.x())
                            .arg(frame.y())
                            .arg(frame.width())
                            .arg(frame.height())));
    // 872 : 667 within one pixel of rounding.
    QVERIFY2(std::abs(m_form->height() - m_form->width() * 667.0 / 872) <= 1.0,
             qPrintable(QStringLiteral("%1x%2").arg(m_form->width()).arg(m_form->height())));
    // Shrunk no more than needed: the binding side touches the screen's edge.
    const int slack
        = std::min(available.width() - frame.width(), available.height() - frame.height());
    QVERIFY2(slack <= 2, qPrintable(QString::number(slack)));
}

void ScreenFitTest::keypad_bottomRow_showsOnScreen_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("0") << QStringLiteral("key0");
    QTest::newRow(".") << QStringLiteral("key.");
    QTest::newRow("Enter") << QStringLiteral("keyEnter");
}

void ScreenFitTest::keypad_bottomRow_showsOnScreen()
{
    QFETCH(QString, key);
    const QRect area = deviceRectOf(childOf(m_form.get(), qPrintable(key)));
    QVERIFY(m_screenShot.rect().contains(area));
    // The caption is black on the keys' gray-to-silver gradient.
    const QImage part = m_screenShot.copy(area);
    int inkPixels = 0;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            if (part.pixelColor(x, y).lightness() < 64)
                ++inkPixels;
        }
    }
    QVERIFY2(inkPixels > 10, qPrintable(QString::number(inkPixels)));
}

void ScreenFitTest::keypad_gaps_touchOnlyWholePixelFrames()
{
    // At a fractional scale a key drawn in logical pixels shows seams: a frame 0 or 2 pixels
    // wide, or a sliver of its fill between frame and gap. Every gap pixel must border only gap
    // or frame pixels.
    const QRect keypad = deviceRectOf(childOf(m_form.get(), "TouchKeyboard1"));
    const QRgb gap = m_form->palette().color(QPalette::Window).rgb();
    const QRgb frame = qRgb(96, 96, 96);
    int seamPixels = 0;
    QPoint firstSeam;
    for (int y = keypad.top(); y <= keypad.bottom(); ++y) {
        for (int x = keypad.left(); x <= keypad.right(); ++x) {
            if (m_screenShot.pixel(x, y) != gap)
                continue;
            for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QRgb neighbour = m_screenShot.pixel(QPoint(x, y) + step);
                if (neighbour != gap && neighbour != frame && seamPixels++ == 0)
                    firstSeam = QPoint(x, y) + step;
            }
        }
    }
    QVERIFY2(seamPixels == 0,
             qPrintable(QStringLiteral("%1 seam pixels, the first at %2,%3")
                            .arg(seamPixels)
                            .arg(firstSeam.x())
                            .arg(firstSeam.y())));
}

void ScreenFitTest::note_atFittedSize_fitsItsWidth()
{
    const auto *note = childOf<QLabel>(m_form.get(), "Label5");
    QVERIFY(note->font().pixelSize() < 21);
    QVERIFY(QFontMetrics(note->font()).horizontalAdvance(note->text()) <= note->width());
}

void ScreenFitTest::twentyMinutes_realClickAtScaledPlace_setsMinutes()
{
    const QString xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (xdotool.isEmpty())
        QSKIP("needs xdotool");
    QCOMPARE(ulmetra::ui::testing::fieldTexts(m_form.get())[1], QStringLiteral(" 0"));
    const QPoint target = deviceRectOf(childOf(m_form.get(), "Button5")).center();
    // A click through the X server, at the button's place in device pixels.
    QCOMPARE(QProcess::execute(xdotool,
                               {QStringLiteral("mousemove"), QString::number(target.x()),
                                QString::number(target.y()), QStringLiteral("click"),
                                QStringLiteral("1")}),
             0);
    QTRY_COMPARE(ulmetra::ui::testing::fieldTexts(m_form.get())[1], QStringLiteral("20"));
}

QTEST_MAIN(ScreenFitTest)
#include "screenfit_test.moc"
