// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// The real window frozen with SIGSTOP for 5 s and continued, as a loaded machine or a debugger
// does: the countdown shows the real time left within a second of going on. The window runs in
// windowwatch (the program's window with a watcher that prints what it shows), started with a
// countdown through real X input under openbox.

#include "x11desktop.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <ctime>
#include <functional>
#include <optional>

namespace x11 = ulmetra::ui::testing::x11;

namespace {

constexpr int WaitMs = 20000;
constexpr qint64 NsPerSecond = 1000000000;

qint64 bootTimeNs()
{
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return qint64(now.tv_sec) * NsPerSecond + now.tv_nsec;
}

// One line of windowwatch: when, what the three fields showed, and whether Timer1 ran.
struct State
{
    qint64 atNs = 0;
    QStringList fields;
    bool running = false;

    qint64 totalSeconds() const
    {
        return fields[0].trimmed().toLongLong() * 3600 + fields[1].trimmed().toLongLong() * 60
            + fields[2].trimmed().toLongLong();
    }
};

}  // namespace

class FreezeTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void countdown_frozenFiveSeconds_showsRealTimeLeftOnGoingOn();
    void countdown_frozenAcrossItsEnd_hasEndedOnGoingOn();

private:
    // Reads windowwatch's lines until the deadline (CLOCK_BOOTTIME) or until done says so.
    void readUntil(qint64 deadlineNs, const std::function<bool(const QString &)> &done);
    // The states printed with a time in [fromNs, toNs].
    QList<State> statesBetween(qint64 fromNs, qint64 toNs) const;
    bool clickControl(const QString &name);
    // Waits for a state that satisfies the condition.
    std::optional<State> waitForState(const std::function<bool(const State &)> &condition);
    // Starts the countdown with a click on Start, then freezes the window 1.6 s after the
    // click for 5 s. Returns when it goes on; the click lay between clickedFromNs and
    // clickedToNs.
    void startAndFreeze();

    QTemporaryDir m_workingDir;
    std::unique_ptr<QProcess> m_window;
    QString m_windowId;
    QHash<QString, QPoint> m_points;
    QList<State> m_states;
    qint64 m_clickedFromNs = 0;
    qint64 m_clickedToNs = 0;
    qint64 m_continuedNs = 0;
};

void FreezeTest::init()
{
    QVERIFY(m_workingDir.isValid());
    m_states.clear();
    m_points.clear();
    m_window = std::make_unique<QProcess>();
    m_window->setWorkingDirectory(m_workingDir.path());
    m_window->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_window->start(QString::fromLocal8Bit(qgetenv("ULMETRA_WINDOW_WATCH")), {});
    QVERIFY(m_window->waitForStarted());
    readUntil(bootTimeNs() + qint64(WaitMs) * 1000000,
              [this](const QString &) { return m_points.size() == 3; });
    QVERIFY(!m_windowId.isEmpty());
    QCOMPARE(m_points.size(), 3);
}

void FreezeTest::cleanup()
{
    if (m_window) {
        ::kill(pid_t(m_window->processId()), SIGCONT);
        m_window->kill();
        m_window->waitForFinished();
        m_window.reset();
    }
}

void FreezeTest::readUntil(qint64 deadlineNs, const std::function<bool(const QString &)> &done)
{
    while (bootTimeNs() < deadlineNs) {
        while (m_window->canReadLine()) {
            const QString line = QString::fromUtf8(m_window->readLine()).trimmed();
            const QStringList words = line.split(' ');
            if (words.value(0) == "window") {
                m_windowId = words.value(1);
            } else if (words.value(0) == "point" && words.size() == 4) {
                m_points.insert(words[1], QPoint(words[2].toInt(), words[3].toInt()));
            } else if (words.value(0) == "state") {
                // The fields' texts hold spaces: "state NS F1|F2|F3 on".
                const auto match
                    = QRegularExpression("^state (\\d+) (.*)\\|(.*)\\|(.*) (on|off)$").match(line);
                if (match.hasMatch()) {
                    m_states.append({match.captured(1).toLongLong(),
                                     {match.captured(2), match.captured(3), match.captured(4)},
                                     match.captured(5) == "on"});
                }
            }
            if (done(line))
                return;
        }
        const qint64 leftMs = (deadlineNs - bootTimeNs()) / 1000000;
        if (leftMs > 0)
            m_window->waitForReadyRead(int(std::min<qint64>(leftMs, 100)));
    }
}

QList<State> FreezeTest::statesBetween(qint64 fromNs, qint64 toNs) const
{
    QList<State> states;
    for (const State &state : m_states)
        if (state.atNs >= fromNs && state.atNs <= toNs)
            states.append(state);
    return states;
}

bool FreezeTest::clickControl(const QString &name)
{
    const QPoint point = m_points.value(name);
    return x11::run("xdotool",
                    {"mousemove", "--sync", "--window", m_windowId, QString::number(point.x()),
                     QString::number(point.y()), "click", "1"})
        .has_value();
}

std::optional<State> FreezeTest::waitForState(const std::function<bool(const State &)> &condition)
{
    std::optional<State> found;
    readUntil(bootTimeNs() + qint64(WaitMs) * 1000000, [&](const QString &) {
        if (!m_states.isEmpty() && condition(m_states.last()))
            found = m_states.last();
        return found.has_value();
    });
    return found;
}

void FreezeTest::startAndFreeze()
{
    m_clickedFromNs = bootTimeNs();
    QVERIFY(clickControl("Start"));
    m_clickedToNs = bootTimeNs();
    QVERIFY(waitForState([](const State &state) { return state.running; }));

    readUntil(m_clickedToNs + 1600000000, [](const QString &) { return false; });
    const auto pid = pid_t(m_window->processId());
    QCOMPARE(::kill(pid, SIGSTOP), 0);
    QThread::sleep(5);
    m_continuedNs = bootTimeNs();
    QCOMPARE(::kill(pid, SIGCONT), 0);
    readUntil(m_continuedNs + NsPerSecond, [](const QString &) { return false; });
}

void FreezeTest::countdown_frozenFiveSeconds_showsRealTimeLeftOnGoingOn()
{
    QVERIFY(clickControl("Button2"));  // "５分間"
    QVERIFY(waitForState([](const State &state) { return state.totalSeconds() == 300; }));
    startAndFreeze();

    // The last report within a second of going on: every second since the click is shown, and
    // none that has not passed yet.
    const QList<State> after = statesBetween(m_continuedNs, m_continuedNs + NsPerSecond);
    QVERIFY2(!after.isEmpty(), "the window reported nothing within a second of going on");
    const State &state = after.last();
    const qint64 shownSeconds = 300 - state.totalSeconds();
    const qint64 sinceClickEnd = (state.atNs - m_clickedToNs) / NsPerSecond;
    const qint64 sinceClickStart = (state.atNs - m_clickedFromNs) / NsPerSecond;
    QVERIFY2(shownSeconds >= sinceClickEnd - 1 && shownSeconds <= sinceClickStart,
             qPrintable(QStringLiteral("%1 s counted, %2 to %3 s passed since the click")
                            .arg(shownSeconds)
                            .arg(sinceClickEnd)
                            .arg(sinceClickStart)));
    QVERIFY(state.running);
}

void FreezeTest::countdown_frozenAcrossItsEnd_hasEndedOnGoingOn()
{
    QVERIFY(clickControl("Edit3"));
    QVERIFY(waitForState([](const State &state) { return state.fields[2].isEmpty(); }));
    QVERIFY(x11::run("xdotool", {"type", "3"}).has_value());
    QVERIFY(waitForState([](const State &state) { return state.fields[2] == "3"; }));
    startAndFreeze();

    bool ended = false;
    for (const State &state : statesBetween(m_continuedNs, m_continuedNs + NsPerSecond))
        ended = ended || (state.totalSeconds() == 0 && !state.running);
    QVERIFY2(ended, "the countdown had not ended within a second of going on");
}

QTEST_GUILESS_MAIN(FreezeTest)
#include "freeze_test.moc"
