// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// The program's start in a desktop's session, a real compositor that with-mutter.sh or
// with-kwin.sh starts with the scale and settings of one desktop: the platform it chooses with no
// choice of the user's, and the device pixel ratio its window is drawn at. main() starts as the
// program's does; the session's expectations come from the test's registration:
//   ULMETRA_EXPECTED_PLATFORM  the Qt platform the window must be on, "xcb" or "wayland"
//   ULMETRA_EXPECTED_RATIO     the device pixel ratio the window must be drawn at, e.g. 2 or 1.5

#include "applicationsetup.h"
#include "paintingchoice.h"
#include "platformchoice.h"
#include "tform1.h"

#include <QApplication>
#include <QBackingStore>
#include <QImage>
#include <QPaintEvent>
#include <QTest>
#include <QWindow>

#include <cmath>

using ulmetra::ui::TForm1;

namespace {

// What the window's backing store paints into while the window paints itself: the device exists
// only between the backing store's beginPaint() and endPaint(), around the paint event.
class BackingStoreWatch : public QObject
{
public:
    explicit BackingStoreWatch(QWidget *window)
        : m_window(window)
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::Paint) {
            QPaintDevice *device = m_window->backingStore()->paintDevice();
            ratio = device->devicePixelRatioF();
            if (device->devType() == QInternal::Image)
                pixels = static_cast<QImage *>(device)->size();
            ++paints;
        }
        return false;
    }

    int paints = 0;
    qreal ratio = 0;
    QSize pixels;

private:
    QWidget *m_window;
};

}  // namespace

class PlatformSessionTest : public QObject
{
    Q_OBJECT

private slots:
    void start_desktopSession_windowOnExpectedPlatformAtOutputRatio();
};

void PlatformSessionTest::start_desktopSession_windowOnExpectedPlatformAtOutputRatio()
{
    const QString expectedPlatform = qEnvironmentVariable("ULMETRA_EXPECTED_PLATFORM");
    bool ratioGiven = false;
    const qreal expectedRatio
        = qEnvironmentVariable("ULMETRA_EXPECTED_RATIO").toDouble(&ratioGiven);
    QVERIFY2(!expectedPlatform.isEmpty() && ratioGiven,
             "ULMETRA_EXPECTED_PLATFORM and ULMETRA_EXPECTED_RATIO must be given");

    QCOMPARE(QGuiApplication::platformName(), expectedPlatform);

    TForm1 window;
    BackingStoreWatch watch(&window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // A Wayland compositor tells a surface its scale once the surface is on an output, after the
    // first frame; the window draws anew at that scale.
    QTRY_COMPARE(window.windowHandle()->devicePixelRatio(), expectedRatio);
    const int paintsBefore = watch.paints;
    window.update();
    QTRY_VERIFY(watch.paints > paintsBefore);

    QCOMPARE(watch.ratio, expectedRatio);
    qInfo("%s: window %dx%d drawn at ratio %g into %dx%d pixels",
          qPrintable(QGuiApplication::platformName()), window.width(), window.height(), watch.ratio,
          watch.pixels.width(), watch.pixels.height());
    // Its pixels are the window's size at that ratio; at a fractional one Qt rounds each edge of
    // the window to whole pixels, which takes a width one pixel either way (872 wide at 150 %
    // makes 1307 pixels on Qt 6.8).
    QVERIFY(std::abs(watch.pixels.width() - window.width() * expectedRatio) <= 1);
    QVERIFY(std::abs(watch.pixels.height() - window.height() * expectedRatio) <= 1);
}

int main(int argc, char *argv[])
{
    ulmetra::app::applyPlatformChoice(argc, argv);
    ulmetra::app::applyPaintingChoice();
    QApplication application(argc, argv);
    ulmetra::app::prepareApplication();
    PlatformSessionTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "platformsession_test.moc"
