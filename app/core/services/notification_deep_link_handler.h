#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <QCoro/QCoroTask>

// Turns an app link ("lunaveo:" or "app:") or the action of a tapped
// notification into navigation: the player, a title page, home, the plans,
// the support chat, the news list or a watch party.
class NotificationDeepLinkHandler
{
public:
    // True when the link was recognised and its navigation has started;
    // false lets the caller try its other handlers.
    static bool handleUri(const QUrl &uri);
    // The action's link first ("deeplink", else "deep_link"), then its type.
    // Never throws: an unknown type, a missing id or a link that does not
    // parse opens nothing.
    static QCoro::Task<> handleAction(QVariantMap action);

    // The 17 action types a notification may carry.
    static const QStringList &knownActionTypes();
};
