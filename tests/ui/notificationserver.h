// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

// A desktop's notification server of the test's own, on the session bus the test runs on
// (with-session-bus.sh): it owns org.freedesktop.Notifications on a connection of its own, records
// every Notify and CloseNotification, answers as the test asks (at once, late, never or with an
// error), and sends the signals a server sends when the user acts on a notification.

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace ulmetra::ui::testing {

// What a Notify call carried, argument by argument.
struct NotifyCall
{
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeoutMs = 0;
    QString sender;  // the caller's unique bus name
};

class NotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    // Later leaves the call waiting until answerWaiting(), as a busy server answers late.
    enum class Answer { WithId, Later, Never, WithError };

    NotificationServer()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                              QStringLiteral("notificationserver")))
    { }
    ~NotificationServer() override
    {
        stop();
        QDBusConnection::disconnectFromBus(QStringLiteral("notificationserver"));
    }
    Q_DISABLE_COPY_MOVE(NotificationServer)

    // Owns the service's name on the bus; false when there is no bus or the name is taken.
    bool start()
    {
        return m_bus.isConnected()
            && m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                    QDBusConnection::ExportAllSlots)
            && m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
    }
    void stop()
    {
        m_bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }

    Answer answer = Answer::WithId;
    QList<NotifyCall> notified;
    QList<uint> closed;              // the ids of CloseNotification, in order
    QList<QDBusMessage> unanswered;  // the Notify calls left waiting (Answer::Later, Never)

    // Answers the Notify calls left waiting, in the order they came, each with a new id.
    void answerWaiting()
    {
        for (const QDBusMessage &call : std::exchange(unanswered, {}))
            m_bus.send(call.createReply(++m_lastId));
    }

    // What the server does when the user clicks the notification: the activation token, the
    // action, then the notification goes.
    void invokeDefaultAction(uint id, const QString &token = QStringLiteral("token-1"))
    {
        emitSignal(QStringLiteral("ActivationToken"), {id, token});
        emitSignal(QStringLiteral("ActionInvoked"), {id, QStringLiteral("default")});
        emitSignal(QStringLiteral("NotificationClosed"), {id, 2u});
    }

public slots:
    uint Notify(const QString &appName, uint replacesId, const QString &appIcon,
                const QString &summary, const QString &body, const QStringList &actions,
                const QVariantMap &hints, int expireTimeout)
    {
        notified << NotifyCall {appName, replacesId,    appIcon,
                                summary, body,          actions,
                                hints,   expireTimeout, message().service()};
        switch (answer) {
        case Answer::Later:
        case Answer::Never:
            setDelayedReply(true);
            unanswered << message();
            return 0;
        case Answer::WithError:
            sendErrorReply(QDBusError::Failed, QStringLiteral("the test's server refuses"));
            return 0;
        case Answer::WithId:
            break;
        }
        return ++m_lastId;
    }
    void CloseNotification(uint id)
    {
        closed << id;
        emitSignal(QStringLiteral("NotificationClosed"), {id, 3u});
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

private:
    void emitSignal(const QString &name, const QVariantList &arguments)
    {
        QDBusMessage signal
            = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                         QStringLiteral("org.freedesktop.Notifications"), name);
        signal.setArguments(arguments);
        m_bus.send(signal);
    }

    QDBusConnection m_bus;
    uint m_lastId = 0;
};

}  // namespace ulmetra::ui::testing
