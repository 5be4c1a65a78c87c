// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

// soak [--time-ups N] [--days D] [--seed S]
//
// The real window, offscreen, for a long time: N countdowns that each end in time-up and play the
// shipped chime through the sound module into the null sink of a private PulseAudio, then D days
// of counting up to an end value of D days. The window counts on a clock that only the soak moves,
// in catch-ups of random sizes: every second reaches the window through Timer1's own event,
// delivered inside a running event loop, as the program's events are. A new time-up may cut the
// last sound short, also while it is still being decoded.
//
// Checked after every event: the fields, the counters and the bar show exactly the seconds that
// came due, Timer1 runs until the time-up and not after it, and the time-up starts the decoder.
// After a time-up the soak mostly waits for the decoder to deliver and then checks that a new
// stream plays on the sound server; now and then it goes straight on. Every error box is a fault.
// Open file descriptors, threads and resident memory are sampled after one time-up that loads
// the sound module (before) and once every sound has ended (after), with the child processes left
// then; LeakSanitizer, in a sanitized build, looks for leaks before the last line.
//
// Faults are counted, described on standard error, and the run goes on. The last line on standard
// output gives the figures for scripts/soak, which judges the growth:
//   soak-figures time-ups=N days=D fds=A,B threads=A,B children=C rss-kib=A,B faults=F

#include "applicationsetup.h"
#include "pulseserver.h"
#include "tform1.h"
#include "timercore.h"
#include "timetext.h"
#include "windowtesting.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProgressBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>

extern "C" int __lsan_do_recoverable_leak_check() __attribute__((weak));

namespace {

using namespace std::chrono_literals;
using ulmetra::core::displayText;
using ulmetra::core::totalSeconds;
using ulmetra::ui::TForm1;
using ulmetra::ui::testing::childOf;
using ulmetra::ui::testing::ErrorBoxCloser;
using ulmetra::ui::testing::ManualClock;

constexpr std::uint64_t DefaultSeed = 20261216;
// The largest number of days the counters can hold as an end value, with room to spare.
constexpr int MaximumDays = 24000;
// How long a decoder may take to deliver before it counts as a fault: the decoding bound is
// 1.5 s, and a time-up's error box comes after it.
constexpr auto DecoderDeliversWithin = 10s;
// Once the decoder has delivered, the output opens its stream on the sound server's own thread,
// so the stream shows on the server a moment later.
constexpr auto StreamShowsWithin = 5s;
// The chime lasts 2.5 s, and the output closes within about a buffer after its end.
constexpr auto SoundsEndWithin = 10s;
// How many faults are described; the rest are only counted.
constexpr int DescribedFaults = 20;

// Figures of this process, from /proc.
struct Sample
{
    int fds = 0;
    int threads = 0;
    long long rssKib = 0;
};

long long statusField(const char *name)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(name) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

Sample sample()
{
    Sample figures;
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator("/proc/self/fd", error);
         entry != std::filesystem::directory_iterator(); entry.increment(error))
        ++figures.fds;
    // Less the descriptor of the listing itself.
    --figures.fds;
    figures.threads = int(statusField("Threads"));
    figures.rssKib = statusField("VmRSS");
    return figures;
}

// The process ids of this process's children, ended but not yet reaped ones included, except the
// sound server.
QList<qint64> childProcesses(qint64 serverPid)
{
    QList<qint64> children;
    const qint64 self = ::getpid();
    std::error_code error;
    for (auto entry = std::filesystem::directory_iterator("/proc", error);
         entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const qint64 pid = std::stoll(name);
        if (pid == serverPid)
            continue;
        std::ifstream stat(entry->path() / "stat");
        std::string line;
        if (!std::getline(stat, line))
            continue;
        // "pid (name) state ppid ..."; the name may hold spaces and parentheses.
        const std::size_t nameEnd = line.rfind(')');
        if (nameEnd == std::string::npos)
            continue;
        std::istringstream fields(line.substr(nameEnd + 1));
        std::string state;
        qint64 parent = 0;
        if (fields >> state >> parent && parent == self)
            children << pid;
    }
    return children;
}

// Whether the process is gone: ended and reaped.
bool isGone(qint64 pid)
{
    return !std::filesystem::exists("/proc/" + std::to_string(pid));
}

// Runs work inside a running event loop, as the program runs its handlers: what the window does
// there is what it does in the program (a killed decoder goes to the background, for one).
void inEventLoop(const std::function<void()> &work)
{
    QEventLoop loop;
    QTimer::singleShot(0, &loop, [&] {
        work();
        loop.quit();
    });
    loop.exec();
}

// Runs the event loop until done() holds or the limit passes, asking done() every interval;
// whether it holds.
bool runEventLoopUntil(const std::function<bool()> &done, std::chrono::milliseconds limit,
                       std::chrono::milliseconds interval = 5ms)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(interval);
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

class Soak
{
public:
    Soak(std::uint64_t seed, ulmetra::test::PulseServer &server)
        : m_random(seed)
        , m_server(server)
    {
        m_form = std::make_unique<TForm1>(m_clock);
        ulmetra::ui::testing::showActive(m_form.get());
    }

    ~Soak() { m_form.reset(); }

    Soak(const Soak &) = delete;
    Soak &operator=(const Soak &) = delete;

    // One time-up before the first sample: it loads the sound module and opens the output once.
    void warmUp()
    {
        countDown(QStringLiteral("warm-up"), 1, true);
        settle();
    }

    void timeUps(int count)
    {
        for (int i = 1; i <= count; ++i) {
            // Mostly a few seconds, often minutes, now and then up to two hours.
            const int kind = below(100);
            const std::int64_t seconds = kind < 70 ? 1 + below(10)
                : kind < 90                        ? 11 + below(590)
                                                   : 601 + below(6600);
            // Now and then the next time-up comes before this one's decoder has delivered.
            countDown(QStringLiteral("time-up %1").arg(i), seconds, below(8) != 0);
            if (i % 1000 == 0)
                progress(QStringLiteral("%1 time-ups").arg(i));
        }
    }

    // A count-up to an end value of that many days, in catch-ups of random sizes.
    void days(int count)
    {
        if (count == 0)
            return;
        const std::int64_t end = std::int64_t(count) * 86400;
        type("Edit1", QString::number(std::int64_t(count) * 24));
        QTest::mouseClick(childOf(m_form.get(), "countUpItem"), Qt::LeftButton);
        QTest::mouseClick(childOf(m_form.get(), "Start"), Qt::LeftButton);
        const std::chrono::nanoseconds anchor = m_clock.now();
        if (!check(QStringLiteral("count-up of %1 days, at Start").arg(count), 0, end, true))
            return;

        std::int64_t elapsed = 0;
        while (elapsed < end) {
            // Mostly a second, often a minute or two, sometimes hours, now and then a machine
            // that slept over a day or more; often some way into the next second.
            const int kind = below(100);
            const std::int64_t seconds = kind < 50 ? 1
                : kind < 75                        ? 2 + below(119)
                : kind < 90                        ? 120 + below(7080)
                                                   : 7200 + below(100800);
            m_clock.advance(std::chrono::seconds(seconds) + lateness());
            elapsed = (m_clock.now() - anchor) / 1s;
            const QList<qint64> started = deliverTimer1Event(elapsed >= end);
            const QString where
                = QStringLiteral("count-up of %1 days, %2 s in").arg(count).arg(elapsed);
            if (!check(where, std::min(elapsed, end), end, elapsed < end))
                return;
            if (elapsed >= end) {
                awaitSound(where, started, true);
                check(where + QStringLiteral(", once the sound started"), end, end, false);
            }
        }
    }

    // Lets every sound end and the event loop reap and delete what is left of the time-ups.
    void settle()
    {
        if (!runEventLoopUntil([this] { return m_server.sinkInputs().isEmpty(); }, SoundsEndWithin))
            fault(QStringLiteral("a sound still plays %1 s after the last time-up: streams %2")
                      .arg(std::chrono::seconds(SoundsEndWithin).count())
                      .arg(m_server.sinkInputs().join(QLatin1Char(' '))));
        runEventLoopUntil([] { return false; }, 500ms);
        noNewErrorBox(QStringLiteral("after the last time-up"));
    }

    // How the figures go along a long run, for the log.
    static void progress(const QString &after)
    {
        const Sample now = sample();
        std::fprintf(stderr,
                     "soak: after %s: fds %d, threads %d, RSS %lld KiB (anonymous %lld, shared "
                     "memory %lld)\n",
                     qPrintable(after), now.fds, now.threads, now.rssKib, statusField("RssAnon"),
                     statusField("RssShmem"));
    }

    int childrenLeft() const { return int(childProcesses(m_server.processId()).size()); }
    int faults() const { return m_faults; }

    void fault(const QString &what)
    {
        if (++m_faults <= DescribedFaults)
            std::fprintf(stderr, "soak: fault: %s\n", qPrintable(what));
    }

private:
    std::int64_t below(std::int64_t bound)
    {
        return std::int64_t(m_random() % std::uint64_t(bound));
    }

    // How far into the next second an event comes: mostly on time, often later.
    std::chrono::nanoseconds lateness()
    {
        return below(100) < 60 ? 0ns : std::chrono::milliseconds(below(1000));
    }

    // After a fault, so that the next countdown starts from 0:00:00 again.
    void reset() { QTest::mouseClick(childOf(m_form.get(), "RESET"), Qt::LeftButton); }

    void type(const char *field, const QString &text)
    {
        if (QApplication::activeWindow() != m_form.get())
            ulmetra::ui::testing::showActive(m_form.get());
        QTest::mouseClick(childOf(m_form.get(), field), Qt::LeftButton);
        QTest::keyClicks(childOf(m_form.get(), field), text);
    }

    // Delivers Timer1's event inside the event loop. When the time-up is due, returns the child
    // processes the event started.
    QList<qint64> deliverTimer1Event(bool timeUpDue)
    {
        const qint64 server = m_server.processId();
        const QList<qint64> before = timeUpDue ? childProcesses(server) : QList<qint64>();
        QList<qint64> started;
        inEventLoop([&] {
            if (!ulmetra::ui::testing::deliverTimer1Event(m_form.get()) || !timeUpDue)
                return;
            // Before the loop can reap a decoder that ended at once.
            for (qint64 child : childProcesses(server)) {
                if (!before.contains(child))
                    started << child;
            }
        });
        return started;
    }

    // Types a countdown of that many seconds, starts it and lets it run to its time-up.
    void countDown(const QString &name, std::int64_t seconds, bool waitForSound)
    {
        // Seconds of 60 and more carry into the minutes and hours, which are 0 after a time-up.
        type("Edit3", QString::number(seconds));
        QTest::mouseClick(childOf(m_form.get(), "Start"), Qt::LeftButton);
        const std::chrono::nanoseconds anchor = m_clock.now();
        if (!check(name + QStringLiteral(" of %1 s, at Start").arg(seconds), seconds, seconds,
                   true)) {
            reset();
            return;
        }

        std::int64_t elapsed = 0;
        while (elapsed < seconds) {
            const int kind = below(100);
            const std::int64_t step = kind < 50 ? 1
                : kind < 80                     ? 1 + below(std::max<std::int64_t>(seconds / 4, 1))
                                                : 1 + below(2 * seconds);
            m_clock.advance(std::chrono::seconds(step) + lateness());
            elapsed = (m_clock.now() - anchor) / 1s;
            const QList<qint64> started = deliverTimer1Event(elapsed >= seconds);
            const QString where
                = name + QStringLiteral(" of %1 s, %2 s in").arg(seconds).arg(elapsed);
            if (!check(where, std::max<std::int64_t>(seconds - elapsed, 0), seconds,
                       elapsed < seconds)) {
                reset();
                return;
            }
            if (elapsed >= seconds) {
                awaitSound(where, started, waitForSound);
                check(where + QStringLiteral(", once the sound started"), 0, seconds, false);
            }
        }
    }

    // What the window shows after an event: the total on the fields and in the counters, the bar,
    // whether Timer1 runs, and no error box.
    bool check(const QString &where, std::int64_t total, std::int64_t barMaximum, bool running)
    {
        const QStringList expected
            = {QString::fromStdString(displayText(std::int32_t(total / 3600))),
               QString::fromStdString(displayText(std::int32_t(total / 60 % 60))),
               QString::fromStdString(displayText(std::int32_t(total % 60)))};
        const QStringList fields = ulmetra::ui::testing::fieldTexts(m_form.get());
        auto *bar = childOf<QProgressBar>(m_form.get(), "ProgressBar1");
        const bool timerRuns = childOf<QTimer>(m_form.get(), "Timer1")->isActive();
        bool fine = true;
        if (fields != expected || totalSeconds() != total) {
            fault(QStringLiteral("%1: the fields show %2 and the counters hold %3 s, not %4 s")
                      .arg(where, fields.join(QLatin1Char(':')))
                      .arg(totalSeconds())
                      .arg(total));
            fine = false;
        }
        // Countdown and count-up alike, the bar stands at the seconds shown.
        if (bar->maximum() != barMaximum || bar->value() != total) {
            fault(QStringLiteral("%1: the bar shows %2 of %3, not %4 of %5")
                      .arg(where)
                      .arg(bar->value())
                      .arg(bar->maximum())
                      .arg(total)
                      .arg(barMaximum));
            fine = false;
        }
        if (timerRuns != running) {
            fault(QStringLiteral("%1: Timer1 %2").arg(where, timerRuns ? "runs" : "has stopped"));
            fine = false;
        }
        return noNewErrorBox(where) && fine;
    }

    bool noNewErrorBox(const QString &where)
    {
        const bool none = m_boxesSeen == m_boxes.texts.size();
        for (; m_boxesSeen < m_boxes.texts.size(); ++m_boxesSeen)
            fault(QStringLiteral("%1: an error box said \"%2\"")
                      .arg(where, m_boxes.texts.at(m_boxesSeen)));
        return none;
    }

    // The time-up started the decoder; unless the soak goes straight on, the decoder delivers and
    // a new stream plays on the server.
    void awaitSound(const QString &where, const QList<qint64> &started, bool wait)
    {
        if (started.isEmpty()) {
            fault(where + QStringLiteral(": the time-up started no decoder"));
            return;
        }
        if (!wait)
            return;
        if (!runEventLoopUntil(
                [&] { return std::all_of(started.cbegin(), started.cend(), isGone); },
                DecoderDeliversWithin)) {
            fault(where
                  + QStringLiteral(": the decoder did not deliver within %1 s")
                        .arg(std::chrono::seconds(DecoderDeliversWithin).count()));
            return;
        }
        // Stream indexes only grow: a larger one than any before is this time-up's sound.
        QStringList streams;
        int newest = -1;
        const auto newStreamPlays = [&] {
            streams = m_server.sinkInputs();
            newest = -1;
            for (const QString &stream : streams) {
                bool isIndex = false;
                const int index = stream.toInt(&isIndex);
                if (!isIndex)
                    return false;
                newest = std::max(newest, index);
            }
            return newest > m_newestStream;
        };
        if (!runEventLoopUntil(newStreamPlays, StreamShowsWithin, 50ms)) {
            fault(where
                  + QStringLiteral(": no new sound plays within %1 s (streams %2)")
                        .arg(std::chrono::seconds(StreamShowsWithin).count())
                        .arg(streams.join(QLatin1Char(' '))));
            return;
        }
        m_newestStream = newest;
    }

    std::mt19937_64 m_random;
    ulmetra::test::PulseServer &m_server;
    ManualClock m_clock;
    ErrorBoxCloser m_boxes;
    qsizetype m_boxesSeen = 0;
    std::unique_ptr<TForm1> m_form;
    int m_newestStream = -1;
    int m_faults = 0;
};

struct Options
{
    int timeUps = 200;
    int days = 30;
    std::uint64_t seed = DefaultSeed;
};

std::optional<Options> parse(const QStringList &arguments)
{
    Options options;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &name = arguments.at(i);
        if (i + 1 >= arguments.size())
            return std::nullopt;
        bool ok = false;
        const qulonglong value = arguments.at(++i).toULongLong(&ok);
        if (!ok)
            return std::nullopt;
        if (name == QLatin1String("--time-ups") && value <= 1'000'000)
            options.timeUps = int(value);
        else if (name == QLatin1String("--days") && value <= qulonglong(MaximumDays))
            options.days = int(value);
        else if (name == QLatin1String("--seed"))
            options.seed = value;
        else
            return std::nullopt;
    }
    return options;
}

}  // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    const std::optional<Options> options = parse(QCoreApplication::arguments());
    if (!options) {
        std::fprintf(stderr, "usage: soak [--time-ups N] [--days D (at most %d)] [--seed S]\n",
                     MaximumDays);
        return 2;
    }
    for (const char *tool : {"pulseaudio", "pactl"}) {
        if (QStandardPaths::findExecutable(QLatin1String(tool)).isEmpty()) {
            std::fprintf(stderr, "soak: %s is not installed\n", tool);
            return 2;
        }
    }
    ulmetra::test::PulseServer server;
    QTemporaryDir workDir;
    if (!workDir.isValid() || !server.start()) {
        std::fprintf(stderr, "soak: cannot start a private sound server\n");
        return 2;
    }
    // Before anything in this process has talked to a sound server.
    qputenv("PULSE_SERVER", server.serverAddress());
    ulmetra::app::prepareApplication();
    // The chime that ulmetra ships, where the window looks for it.
    if (!QFile::copy(QStringLiteral(ULMETRA_CHIME_FILE), workDir.filePath("timeup.wav"))
        || !QDir::setCurrent(workDir.path())) {
        std::fprintf(stderr, "soak: cannot put the chime in place\n");
        return 2;
    }

    Sample before;
    Sample after;
    int children = 0;
    int faults = 0;
    {
        Soak soak(options->seed, server);
        soak.warmUp();
        before = sample();
        soak.timeUps(options->timeUps);
        soak.days(options->days);
        soak.settle();
        after = sample();
        children = soak.childrenLeft();
        if (__lsan_do_recoverable_leak_check && __lsan_do_recoverable_leak_check() != 0)
            soak.fault(QStringLiteral("LeakSanitizer found leaks (above)"));
        faults = soak.faults();
    }
    server.stop();
    std::printf("soak-figures time-ups=%d days=%d fds=%d,%d threads=%d,%d children=%d "
                "rss-kib=%lld,%lld faults=%d\n",
                options->timeUps, options->days, before.fds, after.fds, before.threads,
                after.threads, children, before.rssKib, after.rssKib, faults);
    return faults == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
