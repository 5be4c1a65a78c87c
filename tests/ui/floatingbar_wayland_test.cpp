// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// The window as a native Wayland client (QT_QPA_PLATFORM=wayland in a headless weston, started
// by with-weston.sh). A Wayland client cannot place its windows, so the floating bar is then an
// ordinary window; lifting it out must still work, and without a single warning from Qt.

#include "tform1.h"
#include "windowtesting.h"

#include <QGuiApplication>
#include <QProgressBar>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using ulmetra::ui::TForm1;

class FloatingBarWaylandTest : public QObject, private ulmetra::ui::testing::WindowFixture
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void clickOnBar_nativeWayland_liftsIntoOwnWindowWithoutWarnings();
};

void FloatingBarWaylandTest::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
}

void FloatingBarWaylandTest::init()
{
    // Any warning fails the test: the Wayland plugin reports what it cannot do this way.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    // Shown, not activated: a Wayland client cannot activate its own window, and warns if asked.
    m_form = std::make_unique<TForm1>();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void FloatingBarWaylandTest::cleanup()
{
    m_form.reset();
}

void FloatingBarWaylandTest::clickOnBar_nativeWayland_liftsIntoOwnWindowWithoutWarnings()
{
    auto *bar = child<QProgressBar>("ProgressBar1");
    const QSize barSize = bar->size();

    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(30, 40));
    QWidget *floating = m_form->floatingBarWindow();
    QVERIFY(floating);
    QVERIFY(floating->isVisible());
    QVERIFY(QTest::qWaitForWindowExposed(floating));
    QCOMPARE(bar->parentWidget(), floating);
    QCOMPARE(floating->size(), barSize);
    QVERIFY(bar->isVisible());

    // A press on the floating bar hands the move to the compositor, or drags it if that fails.
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(bar->parentWidget(), floating);

    floating->close();
    QVERIFY(!floating->isVisible());
    QVERIFY(!bar->isVisible());
    QVERIFY(m_form->isVisible());
}

QTEST_MAIN(FloatingBarWaylandTest)

#include "floatingbar_wayland_test.moc"
