// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

// A task manager of the test's own, on the session bus the test runs on (with-session-bus.sh): on
// a connection of its own it hears every launcher entry Update (com.canonical.Unity.LauncherEntry),
// whoever sends it, as KDE Plasma's task manager and Ubuntu's dock do, and records them in order.
// It asks an entry what it shows (Query), and can own the name such a taskbar owns.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QVariantMap>

#include <optional>

namespace ulmetra::ui::testing {

inline const QString LauncherEntryInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");

// One Update as a taskbar receives it.
struct EntryUpdate
{
    QString sender;  // the sending program's unique bus name
    QString path;
    QString appUri;
    QVariantMap properties;
};

// What an entry shows, in a line a table row can hold: the progress to two places, or "none",
// then " urgent" when marked; "?" for a property missing or of the wrong type.
inline QString describeEntry(const QVariantMap &properties)
{
    const QVariant progress = properties.value(QStringLiteral("progress"));
    const QVariant visible = properties.value(QStringLiteral("progress-visible"));
    const QVariant urgent = properties.value(QStringLiteral("urgent"));
    if (progress.typeId() != QMetaType::Double || visible.typeId() != QMetaType::Bool
        || urgent.typeId() != QMetaType::Bool) {
        return QStringLiteral("?");
    }
    QString shown
        = visible.toBool() ? QString::number(progress.toDouble(), 'f', 2) : QStringLiteral("none");
    if (urgent.toBool())
        shown += QStringLiteral(" urgent");
    return shown;
}

// What Query answered: the app URI and properties, or nothing for an error.
struct QueryAnswer
{
    bool answered = false;  // an answer came, an error (such as no such object) included
    std::optional<QString> appUri;
    QVariantMap properties;
};

// Calls Query of the entry at path of service through the connection via, and waits for the
// answer. The bus keeps each sender's messages in order, so by the time any answer of the service
// has come, every Update it sent before has reached every receiver on via and been handled: the
// answer's own delivery is queued behind theirs. Not answered when none came within waitMs.

inline QueryAnswer queryEntry(const QDBusConnection &via, const QString &service,
                              const QString &path, int waitMs = 10000)
{
    QDBusPendingCallWatcher watcher(
        via.asyncCall(QDBusMessage::createMethodCall(service, path, LauncherEntryInterface,
                                                     QStringLiteral("Query")),
                      waitMs));
    // Not isFinished(), which is true before the answer's delivery is handled.
    QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
    if (!QTest::qWaitFor([&] { return !finished.isEmpty(); }, waitMs))
        return {};
    const QDBusPendingReply<QString, QVariantMap> reply = watcher;
    QueryAnswer answer;
    answer.answered = !reply.isError() || reply.error().type() != QDBusError::NoReply;
    if (!reply.isError()) {
        answer.appUri = reply.argumentAt<0>();
        answer.properties = reply.argumentAt<1>();
    }
    return answer;
}

class TaskbarListener : public QObject, protected QDBusContext
{
    Q_OBJECT

public:
    explicit TaskbarListener(const QString &connectionName = QStringLiteral("taskbarlistener"))
        : m_name(connectionName)
        , m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName))
    { }
    ~TaskbarListener() override
    {
        m_bus = QDBusConnection(QString());
        QDBusConnection::disconnectFromBus(m_name);
    }
    Q_DISABLE_COPY_MOVE(TaskbarListener)

    // Hears every Update from now on; false without a bus.
    bool start()
    {
        // QtDBus delivers bus signals only to slots named by signature.
        return m_bus.isConnected()
            && m_bus.connect(QString(), QString(), LauncherEntryInterface, QStringLiteral("Update"),
                             this, SLOT(onUpdate(QString, QVariantMap)));
    }

    QDBusConnection &bus() { return m_bus; }

    // The unique names of the connections on the bus.
    QStringList connections() const
    {
        QStringList unique;
        for (const QString &name : m_bus.interface()->registeredServiceNames().value()) {
            if (name.startsWith(QLatin1Char(':')))
                unique << name;
        }
        return unique;
    }

    // Waits until every Update that service sent so far has been recorded: asks the entry at the
    // path of its latest Update, or any object, which answers with an error (see queryEntry).
    // False when the service did not answer.
    bool sync(const QString &service)
    {
        return queryEntry(m_bus, service, pathOf(service)).answered;
    }
    QueryAnswer query(const QString &service)
    {
        return queryEntry(m_bus, service, pathOf(service));
    }

    // The descriptions of the Updates recorded, in order, of one sender or of all.
    QStringList shown(const QString &sender = QString()) const
    {
        QStringList lines;
        for (const EntryUpdate &update : updates) {
            if (sender.isEmpty() || update.sender == sender)
                lines << describeEntry(update.properties);
        }
        return lines;
    }

    QList<EntryUpdate> updates;

public slots:
    void onUpdate(const QString &appUri, const QVariantMap &properties)
    {
        updates << EntryUpdate {message().service(), message().path(), appUri, properties};
        m_paths.insert(message().service(), message().path());
    }

private:
    QString pathOf(const QString &service) const
    {
        return m_paths.value(service, QStringLiteral("/"));
    }

    QString m_name;
    QDBusConnection m_bus;
    QHash<QString, QString> m_paths;  // the path of each sender's latest Update
};

}  // namespace ulmetra::ui::testing
