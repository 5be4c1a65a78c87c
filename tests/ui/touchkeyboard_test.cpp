// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "touchkeyboard.h"

#include <QKeyEvent>
#include <QTest>

#include <algorithm>
#include <memory>

using ulmetra::ui::KeypadKey;

namespace {

// The focused widget a keypad key types into; it keeps every key event it receives.
class KeyRecorder : public QWidget
{
public:
    struct Stroke
    {
        QEvent::Type type;
        bool autoRepeat;
    };

    // A plain QWidget accepts no focus by default, and key strokes could then not be directed
    // here.
    KeyRecorder() { setFocusPolicy(Qt::StrongFocus); }

    QList<Stroke> strokes;

    // Counts fresh presses and automatic repeats alike, but no releases.
    qsizetype presses() const
    {
        return std::count_if(strokes.cbegin(), strokes.cend(),
                             [](const Stroke &stroke) { return stroke.type == QEvent::KeyPress; });
    }

protected:
    void keyPressEvent(QKeyEvent *event) override { record(event); }
    void keyReleaseEvent(QKeyEvent *event) override { record(event); }

private:
    void record(const QKeyEvent *event)
    {
        // A mismatch fails the running test and returns before the append, so a wrong key is also
        // missing from strokes.
        QCOMPARE(event->key(), int(Qt::Key_5));
        QCOMPARE(event->text(), QStringLiteral("5"));
        QCOMPARE(event->modifiers(), Qt::KeypadModifier);
        strokes.append({event->type(), event->isAutoRepeat()});
    }
};

}  // namespace

// Mouse presses and releases on the key are turned into key events for the focused recorder, whose
// list the tests then compare. Both tests share the same two release points, over and off the key.
class TouchKeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void tap_releasedOverOrOffKey_sendsOneStrokeOrNothing_data();
    void tap_releasedOverOrOffKey_sendsOneStrokeOrNothing();
    void hold_releasedOverOrOffKey_repeatsThenEndsWithStrokeOrNothing_data();
    void hold_releasedOverOrOffKey_repeatsThenEndsWithStrokeOrNothing();

private:
    void addReleaseRows();

    std::unique_ptr<QWidget> m_window;
    KeyRecorder *m_recorder = nullptr;
    KeypadKey *m_key = nullptr;
};

void TouchKeyboardTest::init()
{
    m_window = std::make_unique<QWidget>();
    m_recorder = new KeyRecorder;
    // The window owns the recorder from here on, so m_recorder is valid only until cleanup resets
    // the window.
    m_recorder->setParent(m_window.get());
    m_recorder->setGeometry(0, 0, 100, 40);
    m_key = new KeypadKey(Qt::Key_5, QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("5"),
                          m_window.get());
    m_key->setGeometry(0, 50, 100, 40);
    m_window->show();
    m_window->activateWindow();
    // A widget gets the application's focus only in an active window, so this has to come before
    // setFocus.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_recorder->setFocus();
    QCOMPARE(QApplication::focusWidget(), m_recorder);
}

void TouchKeyboardTest::cleanup()
{
    m_window.reset();
}

void TouchKeyboardTest::addReleaseRows()
{
    QTest::addColumn<QPoint>("releaseAt");
    QTest::addColumn<bool>("overKey");

    QTest::newRow("released over the key") << QPoint(50, 20) << true;
    // Positions are relative to the key, which is 100 by 40 and starts at y 50 in the window. (50,
    // -30) is thus window point (50, 20), above the key and over the recorder.
    QTest::newRow("released off the key") << QPoint(50, -30) << false;
}

void TouchKeyboardTest::tap_releasedOverOrOffKey_sendsOneStrokeOrNothing_data()
{
    addReleaseRows();
}

void TouchKeyboardTest::tap_releasedOverOrOffKey_sendsOneStrokeOrNothing()
{
    QFETCH(QPoint, releaseAt);
    QFETCH(bool, overKey);

    QTest::mousePress(m_key, Qt::LeftButton);
    QVERIFY(m_key->isDown());
    // Pressing alone types nothing; a tap is decided at the release.
    QVERIFY(m_recorder->strokes.isEmpty());
    QTest::mouseRelease(m_key, Qt::LeftButton, {}, releaseAt);

    QVERIFY(!m_key->isDown());
    if (!overKey) {
        QVERIFY(m_recorder->strokes.isEmpty());
        return;
    }
    QCOMPARE(m_recorder->strokes.size(), 2);
    QCOMPARE(m_recorder->strokes[0].type, QEvent::KeyPress);
    QVERIFY(!m_recorder->strokes[0].autoRepeat);
    QCOMPARE(m_recorder->strokes[1].type, QEvent::KeyRelease);
    QVERIFY(!m_recorder->strokes[1].autoRepeat);
}

void TouchKeyboardTest::hold_releasedOverOrOffKey_repeatsThenEndsWithStrokeOrNothing_data()
{
    addReleaseRows();
}

void TouchKeyboardTest::hold_releasedOverOrOffKey_repeatsThenEndsWithStrokeOrNothing()
{
    QFETCH(QPoint, releaseAt);
    QFETCH(bool, overKey);

    QTest::mousePress(m_key, Qt::LeftButton);
    // Three presses mean the first one and at least two repeats, so holding has clearly begun
    // before the release.
    QTRY_VERIFY_WITH_TIMEOUT(m_recorder->presses() >= 3, 5000);
    QTest::mouseRelease(m_key, Qt::LeftButton, {}, releaseAt);
    // A release over the key adds one last press, which is taken off here. With 3 presses while
    // held, the count is 4 and repeats is 3; off the key the count stays 3.
    const qsizetype repeats = m_recorder->presses() - (overKey ? 1 : 0);
    QTest::qWait(3 * KeypadKey::RepeatIntervalMs);  // nothing repeats after the release

    const QList<KeyRecorder::Stroke> &strokes = m_recorder->strokes;
    // Over the key the final press and release follow, so 3 repeats give 5 strokes; off the key
    // they stay 3. A stray repeat during the wait would exceed this.
    QCOMPARE(strokes.size(), repeats + (overKey ? 2 : 0));
    // Key presses only while held; the first is fresh, every later one a repeat.
    for (qsizetype i = 0; i < repeats; ++i) {
        QCOMPARE(strokes[i].type, QEvent::KeyPress);
        QCOMPARE(strokes[i].autoRepeat, i > 0);
    }
    if (overKey) {
        QCOMPARE(strokes[repeats].type, QEvent::KeyPress);
        // The closing press counts as a repeat because presses were already sent during the hold,
        // unlike the fresh press of a tap.
        QVERIFY(strokes[repeats].autoRepeat);
        QCOMPARE(strokes[repeats + 1].type, QEvent::KeyRelease);
        QVERIFY(!strokes[repeats + 1].autoRepeat);
    }
}

QTEST_MAIN(TouchKeyboardTest)
#include "touchkeyboard_test.moc"
