#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// What the categories tab's top bars do. The legacy bar: its red dot follows
// the home's unread-news flag; the assistant button clears that flag and
// shows the assistant tab; the bell opens the news page. The v2 bar
// (HomeV2TopBar): its search button shows the search tab and, on the v2
// server, its party button opens the watch-party sheet.
class AppAppBarActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasUnreadNews READ hasUnreadNews NOTIFY hasUnreadNewsChanged)

public:
    static constexpr int assistantTab = 5;
    static constexpr int searchTab = 6;
    static inline const QString updateBadgeKey = QStringLiteral("updateBadge");

    explicit AppAppBarActions(QObject *parent = nullptr) : QObject(parent) {}

    // The home's flag; without a home screen, the stored "updateBadge".
    bool hasUnreadNews() const;

    // Clears the flag (stored "updateBadge" = false) when it is set, then
    // selects the assistant tab.
    Q_INVOKABLE void openAssistant();
    // The news page; nothing while no news page is part of the app.
    Q_INVOKABLE void openNews();

    // Whether the app talks to the v2 server (the party button shows).
    Q_INVOKABLE bool v2Mode() const;
    // Selects the search tab.
    Q_INVOKABLE void openSearch();
    // The watch-party sheet; nothing while no watch party is part of the app.
    Q_INVOKABLE void openWatchParty();

Q_SIGNALS:
    void hasUnreadNewsChanged();
};
