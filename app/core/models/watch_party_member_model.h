#pragma once

#include <QJsonObject>
#include <QVariantMap>
#include <QString>

#include <optional>

// One member of a party room, read leniently; never written back.
struct WatchPartyMemberModel
{
    QString profileId;
    QString userId;
    QString name;
    std::optional<QString> avatarId;
    QString role = QStringLiteral("member"); // "host" or "member"
    bool isOnline = false;
    bool isBuffering = false;
    bool isInPlayback = false; // the member has the player open

    static WatchPartyMemberModel fromJson(const QVariantMap &json);
};
