// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "taskbarentry.h"

#include <QDBusMessage>
#include <QDBusServiceWatcher>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace ulmetra::ui {

namespace {

const QString Interface = QStringLiteral("com.canonical.Unity.LauncherEntry");
const QString ObjectPath = QStringLiteral("/io/github/ulmetra/Ulmetra/LauncherEntry");
// The name Plasma's task manager and Ubuntu's dock own: a taskbar that (re)starts learns of a
// count only from the next Update.
const QString TaskbarService = QStringLiteral("com.canonical.Unity");
const QString Progress = QStringLiteral("progress");
const QString ProgressVisible = QStringLiteral("progress-visible");
const QString Urgent = QStringLiteral("urgent");

}  // namespace

const QString TaskbarEntry::AppUri
    = QStringLiteral("application://io.github.ulmetra.Ulmetra.desktop");

TaskbarEntry::TaskbarEntry(QObject *parent)
    : QObject(parent)
{ }

TaskbarEntry::TaskbarEntry(QObject *parent, const QDBusConnection &bus)
    : QObject(parent)
    , m_bus(bus)
{ }

TaskbarEntry::~TaskbarEntry()
{
    show({});
}

int TaskbarEntry::percentOf(int maximum, int position)
{
    if (maximum <= 0)
        return NoProgress;
    // 100 * position / maximum to the nearest whole, a half rounded up, in integers; in 64 bits,
    // since 200 times a position near 2^31 does not fit an int.
    const std::int64_t clamped = std::clamp(position, 0, maximum);
    return int((clamped * 200 + maximum) / (std::int64_t(maximum) * 2));
}

void TaskbarEntry::showCount(int maximum, int position, bool counting)
{
    const Shown shown {counting ? percentOf(maximum, position) : NoProgress, m_timeUp};
    if (shown == m_shown)
        return;
    // A step of the same running count waits for the count to have moved far enough.
    const bool step = shown.percent != NoProgress && m_shown.percent != NoProgress
        && shown.urgent == m_shown.urgent && maximum == m_shownMaximum;
    if (step && std::abs(std::int64_t(position) - m_shownPosition) < StepSeconds)
        return;
    m_shownMaximum = maximum;
    m_shownPosition = position;
    show(shown);
}

void TaskbarEntry::setTimeUp(bool timeUp)
{
    m_timeUp = timeUp;
}

void TaskbarEntry::show(const Shown &shown)
{
    if (shown == m_shown)
        return;
    // A count that starts and a time-up take the entry over from another program; a step of a
    // count, a Stop and a Reset change it only where it shows this program.
    const bool begins = (shown.percent != NoProgress && m_shown.percent == NoProgress)
        || (shown.urgent && !m_shown.urgent);
    m_shown = shown;
    if (!m_listening && shown.isEmpty())
        return;
    if (!listening() || (m_covered && !begins))
        return;
    send();
}

bool TaskbarEntry::listening()
{
    if (m_listening)
        return true;
    if (!m_bus)
        m_bus = QDBusConnection::sessionBus();
    if (!m_bus->isConnected())
        return false;
    m_listening = true;
    m_bus->registerObject(ObjectPath, this, QDBusConnection::ExportScriptableSlots);
    // Only the Updates of this entry, this program's own among them, filtered by the bus.
    m_bus->connect(QString(), QString(), Interface, QStringLiteral("Update"), {AppUri}, QString(),
                   this, SLOT(onUpdate(QString, QVariantMap)));
    m_watcher = new QDBusServiceWatcher(TaskbarService, *m_bus,
                                        QDBusServiceWatcher::WatchForRegistration
                                            | QDBusServiceWatcher::WatchForUnregistration,
                                        this);
    connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this,
            &TaskbarEntry::onServiceRegistered);
    connect(m_watcher, &QDBusServiceWatcher::serviceUnregistered, this,
            &TaskbarEntry::onServiceUnregistered);
    return true;
}

void TaskbarEntry::send()
{
    QVariantMap properties;
    Query(properties);
    QDBusMessage update
        = QDBusMessage::createSignal(ObjectPath, Interface, QStringLiteral("Update"));
    update << AppUri << properties;
    m_bus->send(update);
    // The latest Update this program knows of, until one of another program's comes back from the
    // bus after it; one sent before it may still arrive, and this one's own comes back after it.
    m_covered = false;
}

QString TaskbarEntry::Query(QVariantMap &properties)
{
    // Every Update carries all three: Ubuntu's dock shows the whole state of the program that
    // sent last, taking a missing one as false.
    properties = {
        {Progress, m_shown.percent == NoProgress ? 0.0 : m_shown.percent / 100.0},
        {ProgressVisible, m_shown.percent != NoProgress},
        {Urgent, m_shown.urgent},
    };
    return AppUri;
}

void TaskbarEntry::onUpdate(const QString &appUri, const QVariantMap &properties)
{
    if (appUri != AppUri)
        return;
    const QString sender = message().service();
    if (sender == m_bus->baseService()) {
        // This program's own Update, back from the bus: nothing came later.
        m_covered = false;
        return;
    }
    if (properties.value(ProgressVisible).toBool() || properties.value(Urgent).toBool()) {
        m_covered = true;
        m_coveredBy = sender;
        // To hear of its end when it ends without clearing the entry.
        if (!m_watcher->watchedServices().contains(sender))
            m_watcher->addWatchedService(sender);
        return;
    }
    // The other program cleared the entry.
    m_covered = false;
    takeBack();
}

void TaskbarEntry::onServiceRegistered(const QString &service)
{
    // A taskbar (re)started.
    if (service == TaskbarService && !m_covered)
        takeBack();
}

void TaskbarEntry::onServiceUnregistered(const QString &service)
{
    if (service == TaskbarService)
        return;
    // Another program that showed something left the bus. Plasma forgets the entry with the
    // program that first sent to it, so where the entry showed this program it is sent again.
    m_watcher->removeWatchedService(service);
    if (service == m_coveredBy)
        m_covered = false;
    if (!m_covered)
        takeBack();
}

void TaskbarEntry::takeBack()
{
    if (!m_shown.isEmpty())
        send();
}

}  // namespace ulmetra::ui
