// SPDX-FileCopyrightText: ulmetra contributors
// SPDX-License-Identifier: MIT

#include "timeupannouncement.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QObject>
#include <QWidget>

namespace ulmetra::ui {

namespace {

const QString Words = QStringLiteral("タイムアップ");

// Qt 6.8 brought announcements (QAccessibleAnnouncementEvent); Qt 6.4 to 6.7 have none.
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)

// The notification a screen reader is shown: a child of the window for AT-SPI only, with no
// widget and nothing drawn.
class NotificationAccessible : public QAccessibleObject
{
public:
    explicit NotificationAccessible(QObject *notification)
        : QAccessibleObject(notification)
    { }
    QAccessibleInterface *parent() const override
    {
        return QAccessible::queryAccessibleInterface(object()->parent());
    }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? Words : QString();
    }
    QAccessible::Role role() const override { return QAccessible::Notification; }
    QAccessible::State state() const override { return {}; }
};

#endif

}  // namespace

void announceTimeUp(QWidget *window)
{
    if (!QAccessible::isActive())
        return;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent announcement(window, Words);
    announcement.setPoliteness(QAccessible::AnnouncementPoliteness::Assertive);
    QAccessible::updateAccessibility(&announcement);
#else
    static constexpr char Name[] = "timeUpNotification";
    auto *notification
        = window->findChild<QObject *>(QLatin1String(Name), Qt::FindDirectChildrenOnly);
    if (!notification) {
        notification = new QObject(window);
        notification->setObjectName(QLatin1String(Name));
        // The cache owns the interface and drops it with the object.
        QAccessible::registerAccessibleInterface(new NotificationAccessible(notification));
    }
    QAccessibleEvent shown(notification, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#endif
}

}  // namespace ulmetra::ui
