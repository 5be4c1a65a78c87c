// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "tform1.h"
#include "windowtesting.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QTest>

#include <memory>

using ulmetra::ui::TForm1;

// Runs under a real X server: the window as a person sees it, with every Japanese caption drawn.
class ScreenshotTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void window_asDrawn_matchesReferencePixelForPixel();
    void captions_allCharactersHaveGlyphs();
    void captions_drawInk_data();
    void captions_drawInk();

private:
    // Created once in initTestCase and shared by every test. The tests only read it, so their
    // order doesn't matter.
    std::unique_ptr<TForm1> m_form;
    QImage m_shot;
};

namespace {

// Returns an empty string for a widget that is none of these three kinds, a line edit for
// instance, so a loop over its characters runs zero times.
QString captionOf(const QWidget *widget)
{
    if (auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (auto *group = qobject_cast<const QGroupBox *>(widget))
        return group->title();
    return {};
}

}  // namespace

// Shows the window and takes the one shot the pixel tests work on. A skip or a failed check here
// keeps QtTest from running the test functions, which is why they use m_form without checking it.
void ScreenshotTest::initTestCase()
{
    if (!ulmetra::ui::testing::onRealXServer())
        QSKIP("needs a real X server");
    m_form = ulmetra::ui::testing::showOnRealXServer();
    QVERIFY(m_form);
    m_shot = m_form->screen()->grabWindow(m_form->winId()).toImage();
    // The grab is in device pixels while the window's size is in logical ones: at scale 2 the shot
    // must be 1744 x 1334.
    QCOMPARE(m_shot.size(), QSize(872, 667) * m_form->devicePixelRatio());
    QVERIFY(ulmetra::ui::testing::keepScreenshot(m_shot));
}

void ScreenshotTest::window_asDrawn_matchesReferencePixelForPixel()
{
    // The window names the installed IPA families and draws every text with them, whatever else
    // is installed; a caption in another family or at another size changes pixels here.
    if (m_form->devicePixelRatio() != 1.0)
        QSKIP("the reference is drawn at scale 1");
    const QString referencePath = QStringLiteral(ULMETRA_WINDOW_REFERENCE);
    // Each Qt minor version draws a few captions differently: a new one needs its own reference,
    // drawn from the shot saved where ULMETRA_SCREENSHOT names and looked at by a person.
    QVERIFY2(QFileInfo::exists(referencePath),
             qPrintable(QStringLiteral("no reference drawn with this Qt: ") + referencePath));
    // Both images go to the same 32-bit format, so that pixel() compares colours alone and not how
    // each image was stored.
    const QImage reference = QImage(referencePath).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!reference.isNull());
    const QImage shot = m_shot.convertToFormat(QImage::Format_RGB32);
    // Must hold before the loops below, which take their bounds from the shot and read the
    // reference at the same coordinates.
    QCOMPARE(shot.size(), reference.size());
    QImage differences(shot.size(), QImage::Format_RGB32);
    differences.fill(Qt::white);
    int differing = 0;
    QRect differingArea;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) != reference.pixel(x, y)) {
                ++differing;
                // Starts as a null rectangle, which a union ignores, then grows to the bounding
                // box: differing pixels at 10,20 and 14,22 give 10,20 5x3.
                differingArea |= QRect(x, y, 1, 1);
                differences.setPixel(x, y, qRgb(255, 0, 0));
            }
        }
    }
    // Saved before the check below, since a failing QVERIFY2 leaves the function at once.
    if (differing > 0) {
        const QString path = qEnvironmentVariable("ULMETRA_SCREENSHOT");
        if (!path.isEmpty())
            differences.save(path + QStringLiteral(".differences.png"));
    }
    QVERIFY2(differing == 0,
             qPrintable(QStringLiteral("%1 pixels differ, within %2,%3 %4x%5")
                            .arg(differing)
                            .arg(differingArea.x())
                            .arg(differingArea.y())
                            .arg(differingArea.width())
                            .arg(differingArea.height())));
}

void ScreenshotTest::captions_allCharactersHaveGlyphs()
{
    for (const QWidget *widget : m_form->findChildren<QWidget *>()) {
        const QString caption = captionOf(widget);
        const QFontMetrics metrics(widget->font());
        // By code point, not by QChar, so a character stored as a surrogate pair is looked up as
        // one.
        for (const uint character : caption.toUcs4()) {
            QVERIFY2(metrics.inFontUcs4(character),
                     qPrintable(widget->objectName() + ": no glyph for U+"
                                + QString::number(character, 16)));
        }
    }
}

void ScreenshotTest::captions_drawInk_data()
{
    QTest::addColumn<QString>("name");
    // These are object names, used both to find the control and to label the row.
    for (const char *name :
         {"Label1",        "Label2",      "Label3", "Label4",    "Label5",  "Label6",  "Start",
          "Stop",          "LAPBUTTON",   "RESET",  "Button1",   "Button2", "Button5", "CheckBox1",
          "countdownItem", "countUpItem", "SYURUI", "GroupBox1", "Edit1",   "Edit3"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void ScreenshotTest::captions_drawInk()
{
    QFETCH(QString, name);
    auto *widget = m_form->findChild<QWidget *>(name);
    QVERIFY(widget);
    // mapTo adds up the offsets of all parents in between, so a control nested in a group box is
    // also found at its place in the window.
    const QRect area(widget->mapTo(m_form.get(), QPoint(0, 0)), widget->size());
    const QImage part = m_shot.copy(area);
    // Text shows as pixels far from the control's background; count them.
    const QColor background = part.pixelColor(2, part.height() - 3);
    int inkPixels = 0;
    for (int y = 0; y < part.height(); ++y) {
        for (int x = 0; x < part.width(); ++x) {
            const QColor pixel = part.pixelColor(x, y);
            // Lightness runs from 0 to 255: black text on a background of 240 differs by 240 and
            // counts. Hue catches coloured text about as light as its background; a grey has hue
            // -1, so pure blue at 240 differs from it by 241.
            if (std::abs(pixel.lightness() - background.lightness()) > 80
                || std::abs(pixel.hue() - background.hue()) > 60)
                ++inkPixels;
        }
    }
    // More than 20 pixels are asked for, so a few stray ones don't pass for a caption; exactly 20
    // fails.
    QVERIFY2(inkPixels > 20, qPrintable(name + ": " + QString::number(inkPixels)));
}

QTEST_MAIN(ScreenshotTest)
#include "screenshot_test.moc"
