// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// The check box's and the radio buttons' indicators on a screen that fits the window at a factor
// (the screen size and the desktop's scale, QT_SCALE_FACTOR, are set per run): they are drawn at
// the factor, and none crosses the frame it sits in.

#include "applicationsetup.h"
#include "tform1.h"
#include "windowtesting.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>

#include <cmath>
#include <memory>

using ulmetra::ui::TForm1;
using ulmetra::ui::testing::childOf;

namespace {

constexpr QSize WindowLayout(872, 667);

// The bounding box of the pixels that differ clearly from the background, in image pixels.
QRect inkBounds(const QImage &image, const QRect &area, QRgb background)
{
    QRect bounds;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            const int difference = std::abs(qRed(pixel) - qRed(background))
                + std::abs(qGreen(pixel) - qGreen(background))
                + std::abs(qBlue(pixel) - qBlue(background));
            if (difference > 96)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

}  // namespace

class IndicatorScaleTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void indicator_atFitFactor_followsFactorWithinDevicePixel_data();
    void indicator_atFitFactor_followsFactorWithinDevicePixel();
    void radioItems_atFitFactor_drawNothingOnOrOutsideGroupFrame();

private:
    double m_factor = 1.0;
    std::unique_ptr<TForm1> m_form;
};

void IndicatorScaleTest::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs a real X server");
    ulmetra::app::prepareApplication();
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
    // Without a window manager the window is fitted once more when exposed.
    QTest::qWait(200);
    m_factor = double(m_form->height()) / WindowLayout.height();
    qInfo("fit factor %.3f at device pixel ratio %.2f", m_factor, m_form->devicePixelRatio());
}

void IndicatorScaleTest::cleanupTestCase()
{
    m_form.reset();
}

void IndicatorScaleTest::indicator_atFitFactor_followsFactorWithinDevicePixel_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("sound check box") << QStringLiteral("CheckBox1");
    QTest::newRow("countdown item") << QStringLiteral("countdownItem");
    QTest::newRow("count-up item") << QStringLiteral("countUpItem");
}

void IndicatorScaleTest::indicator_atFitFactor_followsFactorWithinDevicePixel()
{
    QFETCH(QString, name);
    auto *button = childOf<QAbstractButton>(m_form.get(), qPrintable(name));
    const bool isCheckBox = qobject_cast<QCheckBox *>(button);
    const QStyle::PixelMetric metric
        = isCheckBox ? QStyle::PM_IndicatorWidth : QStyle::PM_ExclusiveIndicatorWidth;
    // The indicator as the application's style draws it at the window's own size.
    const int layoutPx = QApplication::style()->pixelMetric(metric, nullptr, button);
    const qreal ratio = button->devicePixelRatio();
    const double expectedDevicePx = layoutPx * m_factor * ratio;

    QStyleOptionButton option;
    option.initFrom(button);
    const QRect indicator = button->style()->subElementRect(
        isCheckBox ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option,
        button);
    QVERIFY2(std::abs(indicator.width() * ratio - expectedDevicePx) <= 1.0,
             qPrintable(QStringLiteral("%1 device px wide, %2 expected")
                            .arg(indicator.width() * ratio)
                            .arg(expectedDevicePx)));
    QVERIFY(button->rect().contains(indicator));

    // What is drawn: the indicator's ink fills its place, drawn at that size and not shrunk or
    // cut, and nothing of it lies outside the button.
    const QImage shot = button->grab().toImage();
    const QRect devicePlace(indicator.topLeft() * ratio, indicator.size() * ratio);
    const QRgb background = m_form->palette().color(QPalette::Window).rgb();
    const QRect ink = inkBounds(shot, devicePlace.adjusted(-1, -1, 1, 1), background);
    QVERIFY2(std::abs(ink.width() - expectedDevicePx) <= 1.0
                 && std::abs(ink.height() - expectedDevicePx) <= 1.0,
             qPrintable(QStringLiteral("ink %1x%2 device px, %3 expected")
                            .arg(ink.width())
                            .arg(ink.height())
                            .arg(expectedDevicePx)));
}

void IndicatorScaleTest::radioItems_atFitFactor_drawNothingOnOrOutsideGroupFrame()
{
    auto *group = childOf<QGroupBox>(m_form.get(), "SYURUI");
    const QList<QWidget *> items
        = {childOf(m_form.get(), "countdownItem"), childOf(m_form.get(), "countUpItem")};
    const QImage withItems = group->grab().toImage();
    for (QWidget *item : items)
        item->hide();
    const QImage frameOnly = group->grab().toImage();
    for (QWidget *item : items)
        item->show();
    QCOMPARE(withItems.size(), frameOnly.size());

    // The frame's lines, found in the picture without the items: from each side inwards, at the
    // middle (the top line where the caption leaves it free, near the right end).
    const QRgb background = frameOnly.pixel(frameOnly.width() / 2, frameOnly.height() / 2);
    const auto firstLine = [&](QPoint from, QPoint step) {
        for (QPoint at = from; frameOnly.rect().contains(at); at += step) {
            if (frameOnly.pixel(at) != background)
                return at;
        }
        return QPoint(-1, -1);
    };
    const int middleY = frameOnly.height() / 2;
    const int left = firstLine({0, middleY}, {1, 0}).x();
    const int right = firstLine({frameOnly.width() - 1, middleY}, {-1, 0}).x();
    const int bottom = firstLine({frameOnly.width() / 2, frameOnly.height() - 1}, {0, -1}).y();
    const int top = firstLine({right - 3, 0}, {0, 1}).y();
    QVERIFY(left >= 0 && right > left && top >= 0 && bottom > top);

    // Every pixel the items draw lies inside the frame's lines, and none on them: the frame is
    // a dark and a light line, each one layout pixel wide.
    const int lineWidth = int(std::ceil(2 * group->devicePixelRatio()));
    const QRect band = QRect(QPoint(left, top), QPoint(right, bottom))
                           .adjusted(lineWidth, lineWidth, -lineWidth, -lineWidth);
    QRect drawn;
    int onFrame = 0;
    for (int y = 0; y < withItems.height(); ++y) {
        for (int x = 0; x < withItems.width(); ++x) {
            if (withItems.pixel(x, y) == frameOnly.pixel(x, y))
                continue;
            drawn |= QRect(x, y, 1, 1);
            if (!band.contains(x, y))
                ++onFrame;
        }
    }
    QVERIFY(!drawn.isEmpty());
    QVERIFY2(onFrame == 0,
             qPrintable(QStringLiteral("%1 pixels on the frame; items drawn at %2,%3 %4x%5, "
                                       "inside the frame %6,%7 %8x%9")
                            .arg(onFrame)
                            .arg(drawn.x())
                            .arg(drawn.y())
                            .arg(drawn.width())
                            .arg(drawn.height())
                            .arg(band.x())
                            .arg(band.y())
                            .arg(band.width())
                            .arg(band.height())));
}

QTEST_MAIN(IndicatorScaleTest)
#include "indicatorscale_test.moc"
