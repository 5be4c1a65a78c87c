// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>

class QDBusServiceWatcher;

namespace ulmetra::ui {

// The count on the program's taskbar entry, through the launcher API that KDE Plasma's task
// manager and Ubuntu's dock read (com.canonical.Unity.LauncherEntry on the session bus): the
// progress bar's fraction while Timer1 counts, and the urgent mark from a time-up to the next
// Start or Reset. The entry is the desktop file's, io.github.ulmetra.Ulmetra.
//
// An Update signal goes only when what a taskbar shows changes, so counting costs no more than
// before: the fraction in whole percent (see percentOf), and nothing while it stays; a count's
// step waits until the count has moved StepSeconds since the last one shown (a 2-minute count
// steps every 5 s, 4 %, rather than every 1.2 s; a 25-minute count at each percent). Each Update
// wakes the program three times (the bus thread writes it, reads it back, and hands it over), so
// a step every second would cost half again the window's CPU while counting. Nothing
// touches the bus before there is something to show, at the first Start, so start-up costs what
// it did; without a bus nothing is shown and nothing fails.
//
// Two programs at once share the one entry. It shows one program at a time: the one whose count
// started, or whose time ran out, last. A program whose entry another program's Update has taken
// over keeps quiet; when that program clears the entry (Reset, Stop, its end) or leaves the bus,
// it shows its own state again, so the entry shows a running count or a time-up while any program
// has one. Each program also hears its own Updates back from the bus, in the one order the bus
// delivers all of them, so programs that answer the same clear at once agree on which spoke last.
class TaskbarEntry : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.Unity.LauncherEntry")

public:
    // A child of the window, on the session bus, which it connects to when there is first
    // something to show.
    explicit TaskbarEntry(QObject *parent);
    TaskbarEntry(QObject *parent, const QDBusConnection &bus);
    // Clears the entry where it shows this program.
    ~TaskbarEntry() override;
    Q_DISABLE_COPY_MOVE(TaskbarEntry)

    // The app URI the taskbar finds the desktop file by.
    static const QString AppUri;

    // The progress bar's logical range and value as the window shows them once a handler is
    // done, and whether Timer1 counts. Without a range (a count-up with no end value) there is
    // no fraction to show.
    void showCount(int maximum, int position, bool counting);
    // Time is up, or (at the next Start or Reset) no longer: the urgent mark, shown with the
    // next showCount, which the window calls once the handler that ran is done.
    void setTimeUp(bool timeUp);

    // The fraction a taskbar is shown, in whole percent, rounded to the nearest as Plasma's task
    // manager rounds what it gets: a taskbar draws it across an icon a few dozen pixels wide, so
    // a finer step changes no pixel, and a 25-minute count changes it every 15 seconds instead
    // of every second. NoProgress without a range.
    static int percentOf(int maximum, int position);
    static constexpr int NoProgress = -1;
    // The seconds a running count moves between two of its steps shown.
    static constexpr int StepSeconds = 5;

public slots:
    // The launcher API's method, exported under its D-Bus name: the app URI, returned, and what
    // this program shows, in properties.
    Q_SCRIPTABLE QString Query(QVariantMap &properties);

private slots:
    // QtDBus delivers bus signals only to slots named by signature.
    void onUpdate(const QString &appUri, const QVariantMap &properties);

private:
    // What a taskbar can show of this program.
    struct Shown
    {
        int percent = NoProgress;
        bool urgent = false;
        bool isEmpty() const { return percent == NoProgress && !urgent; }
        bool operator==(const Shown &) const = default;
    };

    void show(const Shown &shown);
    // Connects to the bus at the first call; false without one.
    bool listening();
    void send();
    void onServiceRegistered(const QString &service);
    void onServiceUnregistered(const QString &service);
    // Shows this program's state again where another program left the entry.
    void takeBack();

    std::optional<QDBusConnection> m_bus;  // the session bus until there is something to show
    bool m_listening = false;  // the object is exported and other programs' Updates are heard
    QDBusServiceWatcher *m_watcher = nullptr;  // the taskbar starting, other programs leaving
    Shown m_shown;                             // what this program has to show
    int m_shownMaximum = -1;  // the range and position of the count m_shown was taken from
    int m_shownPosition = 0;
    bool m_timeUp = false;  // the urgent mark, from the next showCount on
    // Another program's Update, later than this one's, shows something on the entry; its
    // unique bus name.
    bool m_covered = false;
    QString m_coveredBy;
};

}  // namespace ulmetra::ui
