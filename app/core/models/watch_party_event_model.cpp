/*
 * Reads party events and the title they are about, then answers what the events page needs: what
 * to show, whether joining is possible and how long until the start. Texts are read leniently with
 * defaults, but the three counts are strict. Activity is settled once while reading, and isLive
 * and isJoinable rest on it. The display getters prefer the event's own values and fall back to
 * the nested content.
 */
#include "app/core/models/watch_party_event_model.h"

#include "platform/clock.h"
#include "app/core/utils/flexible_date.h"
#include "app/core/utils/record_json.h"

WatchPartyContentSummary WatchPartyContentSummary::fromJson(const QVariantMap &json)
{
    using namespace RecordJson;
    WatchPartyContentSummary content;
    content.id = textFormAt(json, QStringLiteral("id"), QString());
    content.title = textFormAt(json, QStringLiteral("title"), QString());
    content.slug = textFormAt(json, QStringLiteral("slug"));
    content.posterUrl = textFormAt(json, QStringLiteral("poster_url"));
    return content;
}

WatchPartyEventModel WatchPartyEventModel::fromJson(const QVariantMap &json)
{
    using namespace RecordJson;
    const QString record = QStringLiteral("WatchPartyEventModel");
    WatchPartyEventModel event;
    event.id = textFormAt(json, QStringLiteral("id"), QString());
    event.status = textFormAt(json, QStringLiteral("status"), QStringLiteral("scheduled"));
    event.visibility = textFormAt(json, QStringLiteral("visibility"), QStringLiteral("official"));
    event.title = textFormAt(json, QStringLiteral("title"));
    event.description = textFormAt(json, QStringLiteral("description"));
    event.coverImageUrl = textFormAt(json, QStringLiteral("cover_image_url"));
    // A missing or unreadable time leaves scheduledAt empty, and timeUntilStart then returns none.
    if (const auto scheduled = textFormAt(json, QStringLiteral("scheduled_at")))
        event.scheduledAt = parseIsoDateTime(*scheduled);
    event.contentType = textFormAt(json, QStringLiteral("content_type"), QStringLiteral("movie"));
    event.contentId = textFormAt(json, QStringLiteral("content_id"), QString());
    const QVariant content = json.value(QStringLiteral("content"));
    // Anything but a map is ignored instead of failing the event.
    if (kindOf(content) == Kind::Map)
        event.content = WatchPartyContentSummary::fromJson(content.toMap());
    event.maxMembers = optTruncated(json, QStringLiteral("max_members"), record).value_or(0);
    event.memberCount = optTruncated(json, QStringLiteral("member_count"), record).value_or(0);
    event.onlineCount = optTruncated(json, QStringLiteral("online_count"), record).value_or(0);

    // The server's own activity text wins; otherwise the order of the tests decides. An ended
    // event stays "ended" whatever its member count, and "empty" comes before the live flag. With
    // status "scheduled", 3 members and no live flag the result is "inactive"; with the flag it is
    // "live". The member count must already be read at this point.
    const bool liveFlag = flag(json, QStringLiteral("is_live"));
    if (const auto activity = textFormAt(json, QStringLiteral("activity")))
        event.activity = *activity;
    else if (event.status == QLatin1String("ended"))
        event.activity = QStringLiteral("ended");
    else if (event.memberCount == 0)
        event.activity = QStringLiteral("empty");
    else
        event.activity = liveFlag ? QStringLiteral("live") : QStringLiteral("inactive");
    // Either source is enough, so an event with the flag set and no members is "empty" and still
    // has isLive true.
    event.isLive = liveFlag || event.activity == QLatin1String("live");
    event.reminderSet = flag(json, QStringLiteral("reminder_set"));
    return event;
}

QString WatchPartyEventModel::displayTitle() const
{
    // An empty title counts as missing. The fixed text is used only when there is no content
    // record either.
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
    // Callers may get an id in place of a slug: contentId steps in when the content has no usable
    // slug.
    if (content && content->slug && !content->slug->isEmpty())
        return content->slug;
    if (!contentId.isEmpty())
        return contentId;
    return std::nullopt;
}

bool WatchPartyEventModel::isJoinable() const
{
    // Tests for the accepted words, so "ended" and any unknown activity sent by the server are
    // refused.
    return activity == QLatin1String("live") || activity == QLatin1String("inactive")
           || activity == QLatin1String("empty");
}

std::optional<std::chrono::milliseconds> WatchPartyEventModel::timeUntilStart() const
{
    if (!scheduledAt)
        return std::nullopt;
    // Both sides are milliseconds since the epoch, so time zones play no part. A start 5000 ms ago
    // gives -5000, which is raised to 0; none is kept for events without a schedule.
    const qint64 left = scheduledAt->toMSecsSinceEpoch() - Clock::instance().nowMs();
    return std::chrono::milliseconds(std::max<qint64>(0, left));
}

WatchPartyEventModel WatchPartyEventModel::withReminderSet(bool value) const
{
    WatchPartyEventModel copy = *this;
    copy.reminderSet = value;
    return copy;
}
