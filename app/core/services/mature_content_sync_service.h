#pragma once

#include <QVariantMap>
#include <QCoro/QCoroTask>

// Moves the mature-content preferences to and from the server: v2
// "/users/me/mature-preferences", legacy "user_managing.php". Neither call
// throws: failures are logged and the device keeps its preferences, still
// marked dirty, so the next pull pushes them again.
class MatureContentSyncService
{
public:
    // True when the server took the preferences; the dirty mark is cleared
    // then.
    QCoro::Task<bool> pushToServer();
    // Pushes instead while the device holds unsent changes; otherwise reads
    // the server's preferences and applies them.
    QCoro::Task<> pullFromServer();

    // Applies a server answer: a newer onboarding answer on the device is
    // pushed instead; otherwise the preferences follow the server without
    // being marked dirty.
    static QCoro::Task<> applyServerMap(QVariantMap server);

private:
    static QCoro::Task<bool> pushV2();
};
