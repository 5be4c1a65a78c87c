// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "timeupnotice.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>
#include <QWidget>

#include <utility>

namespace ulmetra::ui {

namespace {

const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
const QString Interface = QStringLiteral("org.freedesktop.Notifications");
// The desktop entry's id: the server files the notification under the program and finds its icon.
const QString DesktopEntry = QStringLiteral("io.github.ulmetra.Ulmetra");
const QString DefaultAction = QStringLiteral("default");

}  // namespace

TimeUpNotice::TimeUpNotice(QWidget *window)
    : TimeUpNotice(window, std::nullopt)
{ }

TimeUpNotice::TimeUpNotice(QWidget *window, const QDBusConnection &bus)
    : TimeUpNotice(window, std::optional<QDBusConnection>(bus))
{ }

TimeUpNotice::TimeUpNotice(QWidget *window, std::optional<QDBusConnection> bus)
    : QObject(window)
    , m_window(window)
    , m_bus(std::move(bus))
    , m_replyLimit(new QTimer(this))
{
    m_replyLimit->setSingleShot(true);
    m_replyLimit->setInterval(ReplyTimeoutMs);
    connect(m_replyLimit, &QTimer::timeout, this, &TimeUpNotice::answerOverdue);
}

TimeUpNotice::~TimeUpNotice()
{
    withdraw();
}

QDBusConnection &TimeUpNotice::bus()
{
    if (!m_bus)
        m_bus = QDBusConnection::sessionBus();
    return *m_bus;
}

void TimeUpNotice::post(const QString &modeName, bool soundPlayed)
{
    withdraw();
    if (!bus().isConnected()) {
        emit notPosted();
        return;
    }
    if (!m_listening) {
        // Any sender: the server's unique name may change when it restarts; the id tells ours.
        m_listening = true;
        bus().connect(QString(), Path, Interface, QStringLiteral("ActionInvoked"), this,
                      SLOT(onActionInvoked(uint, QString)));
        bus().connect(QString(), Path, Interface, QStringLiteral("ActivationToken"), this,
                      SLOT(onActivationToken(uint, QString)));
        bus().connect(QString(), Path, Interface, QStringLiteral("NotificationClosed"), this,
                      SLOT(onNotificationClosed(uint, uint)));
    }
    QVariantMap hints {{QStringLiteral("desktop-entry"), DesktopEntry}};
    if (soundPlayed)
        hints.insert(QStringLiteral("suppress-sound"), true);
    QDBusMessage notify
        = QDBusMessage::createMethodCall(Service, Path, Interface, QStringLiteral("Notify"));
    notify << QStringLiteral("ウルメトラ") << uint(0) << DesktopEntry
           << QStringLiteral("タイムアップ") << modeName
           << QStringList {DefaultAction, QStringLiteral("表示")} << hints << -1;
    // The call waits longer than the window does: an answer that comes after the window asked for
    // attention still names the notification to withdraw.
    m_pending = new QDBusPendingCallWatcher(bus().asyncCall(notify, LateAnswerTimeoutMs), this);
    connect(m_pending, &QDBusPendingCallWatcher::finished, this, &TimeUpNotice::answered);
    m_replyLimit->start();
}

void TimeUpNotice::withdraw()
{
    // A Notify still unanswered is no longer the latest: its answer closes what it posted.
    m_pending = nullptr;
    m_replyLimit->stop();
    if (m_shownId != 0)
        close(std::exchange(m_shownId, 0));
}

void TimeUpNotice::answerOverdue()
{
    // The window asks for attention instead; the answer, if it still comes, is no longer the
    // latest, so it closes what it posted.
    if (std::exchange(m_pending, nullptr))
        emit notPosted();
}

void TimeUpNotice::answered(QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    const bool latest = call == m_pending;
    if (latest) {
        m_pending = nullptr;
        m_replyLimit->stop();
    }
    const QDBusPendingReply<uint> reply = *call;
    if (reply.isError() || reply.value() == 0) {
        // A withdrawn time-up needs no attention any more.
        if (latest)
            emit notPosted();
        return;
    }
    if (latest)
        m_shownId = reply.value();
    else
        close(reply.value());
}

void TimeUpNotice::close(uint id)
{
    // No one waits for the answer; an error (the notification is gone already) changes nothing.
    bus().asyncCall(QDBusMessage::createMethodCall(Service, Path, Interface,
                                                   QStringLiteral("CloseNotification"))
                    << id);
}

void TimeUpNotice::onActionInvoked(uint id, const QString &actionKey)
{
    if (id == m_shownId && actionKey == DefaultAction)
        bringWindowForward();
}

void TimeUpNotice::onActivationToken(uint id, const QString &token)
{
    if (id == m_shownId)
        m_activationToken = token;
}

void TimeUpNotice::onNotificationClosed(uint id, uint /*reason*/)
{
    if (id == m_shownId)
        m_shownId = 0;
}

void TimeUpNotice::bringWindowForward()
{
    if (!m_window)
        return;
    // On Wayland only the token the server handed over lets a window take the focus; Qt's Wayland
    // plugin takes it from this variable at the next activation. On X11 Qt asks the window
    // manager through _NET_ACTIVE_WINDOW, stamped with the latest time the X server gave it.
    const QString token = std::exchange(m_activationToken, QString());
    if (!token.isEmpty() && QGuiApplication::platformName() == QLatin1String("wayland"))
        qputenv("XDG_ACTIVATION_TOKEN", token.toUtf8());
    m_window->setWindowState(m_window->windowState() & ~Qt::WindowMinimized);
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

}  // namespace ulmetra::ui
