/*
 * Converts a season and its episodes between decoded JSON maps and the two record types. The
 * season reader walks its "episoids" list and hands each element to the episode reader, and the
 * season writer goes the same way back through the episode writer. Fields are copied one key at a
 * time with no state kept between calls. The thumbnail is the exception: it is chosen from several
 * possible keys while reading, and written under one.
 */
#include "app/core/models/eposiod.h"

#include "app/core/utils/record_json.h"

#include <QJsonArray>

using namespace RecordJson;

namespace {
const QString kEpisode = QStringLiteral("EpisoidsData");
const QString kSeason = QStringLiteral("Eposiod");

// Reading the record's own key first means that a value of the wrong type there throws, even when
// one of the other keys holds a usable address.
std::optional<QString> pickThumbnail(const QVariantMap &json)
{
    // The record's own key must be text; the fallbacks are taken as text.
    const auto own = optText(json, QStringLiteral("thumbnailUrl"), kEpisode);
    // Trimming comes before both tests, so "  " and " null " count as no value. The comparison is
    // case-sensitive: "NULL" would be kept as an address.
    const auto usable = [](const std::optional<QString> &value) -> std::optional<QString> {
        if (!value)
            return std::nullopt;
        const QString t = value->trimmed();
        if (t.isEmpty() || t == QLatin1String("null"))
            return std::nullopt;
        return t;
    };
    if (auto t = usable(own))
        return t;
    // The order of the keys is their priority, and the first usable one ends the search. With
    // "thumbnailUrl" blank, "thumbnail" null and "image" " a.jpg ", the result is "a.jpg".
    for (const char *key : {"thumbnail_url", "thumbnail", "image", "posterUrl", "poster_url"}) {
        if (auto t = usable(textFormAt(json, QString::fromLatin1(key))))
            return t;
    }
    return std::nullopt;
}
}

EpisoidsData EpisoidsData::fromJson(const QVariantMap &json)
{
    EpisoidsData e;
    e.title = optText(json, QStringLiteral("title"), kEpisode);
    e.quality_id = optText(json, QStringLiteral("quality_id"), kEpisode);
    e.id = optText(json, QStringLiteral("id"), kEpisode);
    e.thumbnailUrl = pickThumbnail(json);
    e.quality_240 = optText(json, QStringLiteral("quality_240"), kEpisode);
    e.quality_360 = optText(json, QStringLiteral("quality_360"), kEpisode);
    e.quality_480 = optText(json, QStringLiteral("quality_480"), kEpisode);
    e.quality_720 = optText(json, QStringLiteral("quality_720"), kEpisode);
    e.quality_1080 = optText(json, QStringLiteral("quality_1080"), kEpisode);
    e.quality_1440 = optText(json, QStringLiteral("quality_1440"), kEpisode);
    e.quality_2160 = optText(json, QStringLiteral("quality_2160"), kEpisode);
    e.quality_4320 = optText(json, QStringLiteral("quality_4320"), kEpisode);
    return e;
}

// The chosen thumbnail goes out under "thumbnailUrl", whichever key it came from, so reading the
// object back finds it at the first key.
QJsonObject EpisoidsData::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("title"), jsonText(title));
    o.insert(QStringLiteral("quality_id"), jsonText(quality_id));
    o.insert(QStringLiteral("id"), jsonText(id));
    o.insert(QStringLiteral("thumbnailUrl"), jsonText(thumbnailUrl));
    o.insert(QStringLiteral("quality_240"), jsonText(quality_240));
    o.insert(QStringLiteral("quality_360"), jsonText(quality_360));
    o.insert(QStringLiteral("quality_480"), jsonText(quality_480));
    o.insert(QStringLiteral("quality_720"), jsonText(quality_720));
    o.insert(QStringLiteral("quality_1080"), jsonText(quality_1080));
    o.insert(QStringLiteral("quality_1440"), jsonText(quality_1440));
    o.insert(QStringLiteral("quality_2160"), jsonText(quality_2160));
    o.insert(QStringLiteral("quality_4320"), jsonText(quality_4320));
    return o;
}

Eposiod Eposiod::fromJson(const QVariantMap &json)
{
    Eposiod s;
    s.title = optText(json, QStringLiteral("title"), kSeason);
    if (const auto list = optList(json, QStringLiteral("episoids"), kSeason)) {
        // Creating the list before the loop keeps an empty "episoids" apart from an absent one:
        // the first is written back as an empty array, the second as no key at all.
        s.episoids.emplace();
        for (const QVariant &element : *list) {
            s.episoids->append(EpisoidsData::fromJson(
                requireMapElement(element, QStringLiteral("episoids"), kSeason)));
        }
    }
    return s;
}

QJsonObject Eposiod::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("title"), jsonText(title));
    if (episoids) {
        QJsonArray list;
        for (const EpisoidsData &e : *episoids)
            list.append(e.toJson());
        o.insert(QStringLiteral("episoids"), list);
    }
    return o;
}
