/*
 * Turns an event object from the server into a WatchPartyEventModel and answers what a list of
 * events asks: title, cover, slug, time left, joinable or not. Reading settles missing values
 * once, above all activity and isLive, so the const methods work on the finished fields. Only
 * timeUntilStart also reads the clock, so its answer changes between calls.
 */
#include "app/features/feature_watch_party/data/models/watch_party_event_model.h"

#include "platform/clock.h"
#include "app/core/utils/flexible_date.h"
#include "app/core/utils/json_read.h"

// id and title fall back to empty text, while slug and posterUrl stay unset when absent, so that a
// caller can tell absence from an empty value.
WatchPartyContentSummary WatchPartyContentSummary::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    WatchPartyContentSummary content;
    content.id = anyText(json, QStringLiteral("id"), QString());
    content.title = anyText(json, QStringLiteral("title"), QString());
    content.slug = anyText(json, QStringLiteral("slug"));
    content.posterUrl = anyText(json, QStringLiteral("poster_url"));
    return content;
}

WatchPartyEventModel WatchPartyEventModel::fromJson(const QJsonObject &json)
{
    using namespace JsonRead;
    WatchPartyEventModel event;
    event.id = anyText(json, QStringLiteral("id"), QString());
    event.status = anyText(json, QStringLiteral("status"), QStringLiteral("scheduled"));
    event.visibility = anyText(json, QStringLiteral("visibility"), QStringLiteral("official"));
    event.title = anyText(json, QStringLiteral("title"));
    event.description = anyText(json, QStringLiteral("description"));
    event.coverImageUrl = anyText(json, QStringLiteral("cover_image_url"));
    if (const auto scheduled = anyText(json, QStringLiteral("scheduled_at")))
        event.scheduledAt = parseIsoDateTime(*scheduled);
    event.contentType = anyText(json, QStringLiteral("content_type"), QStringLiteral("movie"));
    event.contentId = anyText(json, QStringLiteral("content_id"), QString());
    const QJsonValue content = json.value(QStringLiteral("content"));
    // A missing or non-object "content" leaves the summary unset and does not fail the event.
    if (content.isObject())
        event.content = WatchPartyContentSummary::fromJson(content.toObject());
    event.maxMembers = truncatedInteger(json, QStringLiteral("max_members")).value_or(0);
    event.memberCount = truncatedInteger(json, QStringLiteral("member_count")).value_or(0);
    event.onlineCount = truncatedInteger(json, QStringLiteral("online_count")).value_or(0);

    const bool liveFlag = flag(json, QStringLiteral("is_live"));
    // The server's own word wins. Without one, the order of tests matters: status "ended" first,
    // then no members, then the live flag. With is_live true and no member_count the count is 0,
    // so activity becomes "empty", yet isLive below is still true.
    if (const auto activity = anyText(json, QStringLiteral("activity")))
        event.activity = *activity;
    else if (event.status == QLatin1String("ended"))
        event.activity = QStringLiteral("ended");
    else if (event.memberCount == 0)
        event.activity = QStringLiteral("empty");
    else
        event.activity = liveFlag ? QStringLiteral("live") : QStringLiteral("inactive");
    event.isLive = liveFlag || event.activity == QLatin1String("live");
    event.reminderSet = flag(json, QStringLiteral("reminder_set"));
    return event;
}

QString WatchPartyEventModel::displayTitle() const
{
    if (title && !title->isEmpty())
        return *title;
    if (content)
        return content->title;
    return QStringLiteral("تماشای گروهی");
}

std::optional<QString> WatchPartyEventModel::coverUrl() const
{
    if (coverImageUrl && !coverImageUrl->isEmpty())
        return coverImageUrl;
    if (content)
        return content->posterUrl;
    return std::nullopt;
}

std::optional<QString> WatchPartyEventModel::contentSlug() const
{
    if (content && content->slug && !content->slug->isEmpty())
        return content->slug;
    // The content id stands in where no slug is known.
    if (!contentId.isEmpty())
        return contentId;
    return std::nullopt;
}

bool WatchPartyEventModel::isJoinable() const
{
    // Any other word, such as "ended" or one not known here, means not joinable.
    return activity == QLatin1String("live") || activity == QLatin1String("inactive")
           || activity == QLatin1String("empty");
}

std::optional<std::chrono::milliseconds> WatchPartyEventModel::timeUntilStart() const
{
    if (!scheduledAt)
        return std::nullopt;
    const qint64 left = scheduledAt->toMSecsSinceEpoch() - Clock::instance().nowMs();
    // Clamped at zero: a start 5 seconds past gives 0 ms and not -5000, while an event without a
    // schedule gives nullopt.
    return std::chrono::milliseconds(std::max<qint64>(0, left));
}

WatchPartyEventModel WatchPartyEventModel::withReminderSet(bool value) const
{
    WatchPartyEventModel copy = *this;
    copy.reminderSet = value;
    return copy;
}
