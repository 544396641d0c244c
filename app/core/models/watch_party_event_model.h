#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QVariantMap>
#include <QString>

#include <chrono>
#include <optional>

// The title a public room or scheduled event is about.
struct WatchPartyContentSummary
{
    QString id;
    QString title;
    std::optional<QString> slug; // the title's page slug
    std::optional<QString> posterUrl;

    static WatchPartyContentSummary fromJson(const QVariantMap &json);
};

// One public room or scheduled event as the events page lists it. Read
// leniently; never written back.
struct WatchPartyEventModel
{
    QString id;
    QString status = QStringLiteral("scheduled");
    QString visibility = QStringLiteral("official");
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> coverImageUrl;
    std::optional<QDateTime> scheduledAt;
    QString contentType = QStringLiteral("movie");
    QString contentId;
    std::optional<WatchPartyContentSummary> content;
    qint64 maxMembers = 0;
    qint64 memberCount = 0;
    qint64 onlineCount = 0;
    QString activity; // "live", "inactive", "empty" or "ended"
    bool isLive = false;
    bool reminderSet = false;

    // Throws JsonTypeError for a number field holding another JSON type.
    // Without "activity" it is derived from the status, the member count and
    // "is_live".
    static WatchPartyEventModel fromJson(const QVariantMap &json);

    QString displayTitle() const;
    std::optional<QString> coverUrl() const;
    std::optional<QString> contentSlug() const;
    bool isJoinable() const;
    // Time left until scheduledAt by the local clock, never negative; none
    // without a schedule.
    std::optional<std::chrono::milliseconds> timeUntilStart() const;

    WatchPartyEventModel withReminderSet(bool value) const;
};
