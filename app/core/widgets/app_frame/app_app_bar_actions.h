#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What the legacy categories tab's top bar does: its red dot follows the
// home's unread-news flag; the assistant button clears that flag and shows
// the assistant tab; the bell opens the news page.
class AppAppBarActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasUnreadNews READ hasUnreadNews NOTIFY hasUnreadNewsChanged)

public:
    static constexpr int assistantTab = 5;
    static inline const QString updateBadgeKey = QStringLiteral("updateBadge");

    explicit AppAppBarActions(QObject *parent = nullptr) : QObject(parent) {}

    // The home's flag; without a home screen, the stored "updateBadge".
    bool hasUnreadNews() const;

    // Clears the flag (stored "updateBadge" = false) when it is set, then
    // selects the assistant tab.
    Q_INVOKABLE void openAssistant();
    // The news page; nothing while no news page is part of the app.
    Q_INVOKABLE void openNews();

Q_SIGNALS:
    void hasUnreadNewsChanged();
};
