// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>

class QDBusPendingCallWatcher;
class QTimer;
class QWidget;

namespace ulmetra::ui {

// The desktop notification of a time-up, through the freedesktop notification service
// (org.freedesktop.Notifications) on the session bus.
//
// Every call is asynchronous: the window's thread never waits for the bus or the server. When no
// notification can be posted (no bus, no server, an error, or no answer within ReplyTimeoutMs),
// notPosted() tells the window, which then asks for attention itself. The answer may still come
// after that limit, up to LateAnswerTimeoutMs: the notification it names is withdrawn as soon as
// it comes, since the window has asked for attention instead. Each instance knows only the
// notification it posted, so two running programs each withdraw their own. Activating the
// notification (its default action) brings the window to the front and gives it the focus.
class TimeUpNotice : public QObject
{
    Q_OBJECT

public:
    // A child of the window. Posts on the session bus, which it connects to at the first post, not
    // at start-up.
    explicit TimeUpNotice(QWidget *window);
    TimeUpNotice(QWidget *window, const QDBusConnection &bus);
    // Withdraws a notification still shown. One whose Notify has not been answered yet stays:
    // only the answer would say which to withdraw.
    ~TimeUpNotice() override;
    Q_DISABLE_COPY_MOVE(TimeUpNotice)

    // How long the server may take to answer Notify before the window asks for attention instead.
    static constexpr int ReplyTimeoutMs = 3000;
    // How long a later answer is still awaited, to withdraw the notification it names. A server
    // that stays silent for longer is taken for gone, so that its unanswered calls, one per
    // time-up, do not pile up.
    static constexpr int LateAnswerTimeoutMs = 10 * 60 * 1000;

    // Posts "タイムアップ" with the name of the mode that ended as its body; soundPlayed asks the
    // server to play no sound of its own. Withdraws the notification of an earlier time-up first.
    void post(const QString &modeName, bool soundPlayed);
    // Withdraws the notification still shown, also one whose Notify is still unanswered: that one
    // goes as soon as its answer comes.
    void withdraw();

signals:
    void notPosted();

private slots:
    // QtDBus delivers bus signals only to slots named by signature.
    void onActionInvoked(uint id, const QString &actionKey);
    void onActivationToken(uint id, const QString &token);
    void onNotificationClosed(uint id, uint reason);

private:
    TimeUpNotice(QWidget *window, std::optional<QDBusConnection> bus);
    QDBusConnection &bus();
    void answered(QDBusPendingCallWatcher *call);
    void answerOverdue();
    void close(uint id);
    void bringWindowForward();

    QPointer<QWidget> m_window;
    std::optional<QDBusConnection> m_bus;  // the session bus until the first post
    bool m_listening = false;              // the server's signals are connected
    // The latest Notify, while unanswered and within ReplyTimeoutMs of its post.
    QDBusPendingCallWatcher *m_pending = nullptr;
    QTimer *m_replyLimit = nullptr;  // runs out ReplyTimeoutMs after the latest post
    uint m_shownId = 0;         // the server's id of the notification shown; 0 is never a valid id
    QString m_activationToken;  // handed over by the server just before the default action
};

}  // namespace ulmetra::ui
