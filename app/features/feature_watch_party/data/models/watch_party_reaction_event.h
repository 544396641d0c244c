#pragma once

#include <QJsonObject>
#include <QVariantMap>
#include <QString>

// One emoji reaction of a party member.
struct WatchPartyReactionEvent
{
    QString profileId;
    QString name;
    QString emoji = defaultEmoji();
    qint64 serverTimeMs = 0;
    // Built on reading: serverTimeMs in decimal, "_", then profileId. Copies
    // under another id are made by assigning it.
    QString id;

    static QString defaultEmoji() { return QStringLiteral("\u2764\uFE0F"); }

    // Absent "server_time_ms" is the local clock at reading time; a number
    // field holding another JSON type throws JsonTypeError.
    static WatchPartyReactionEvent fromJson(const QVariantMap &json);
};
