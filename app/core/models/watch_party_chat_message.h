#pragma once

#include <QJsonObject>
#include <QVariantMap>
#include <QString>

// One party chat message. The creation time the server sends is not kept.
struct WatchPartyChatMessage
{
    QString id;
    QString profileId;
    QString name;
    QString body;

    static WatchPartyChatMessage fromJson(const QVariantMap &json);
};
