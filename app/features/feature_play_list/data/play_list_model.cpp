/*
 * Converts two JSON shapes into the same PlayListModel, so later code need not know where the
 * titles came from. The script's record is read through the RecordJson checks, which can throw,
 * while collection items that do not fit are skipped one by one. coercePlaylistResponse() comes
 * first on the script path, turning the body into the map that fromJson() reads.
 */
#include "app/features/feature_play_list/data/play_list_model.h"

#include "app/core/api/layout_home_mapper.h"
#include "app/core/utils/record_json.h"

#include <QJsonArray>

#include <stdexcept>

namespace {
const QString kPlayListRecord = QStringLiteral("PlayListModel");

// Copies just the fields a card carries; the rest of Video, such as view, common_tag and dubble,
// keeps its defaults for collection titles.
Video videoOfCard(const HomeItemData &card)
{
    Video video;
    video.id = card.id;
    video.title = card.title;
    video.imdb = card.imdb;
    video.tag = card.tag;
    video.desc = card.desc;
    video.thumbnail_1x = card.thumbnail_1x;
    video.thumbnail_2x = card.thumbnail_2x;
    video.type = card.type;
    video.subtitle = card.subtitle;
    return video;
}
} // namespace

PlayListModel PlayListModel::fromJson(const QVariantMap &json)
{
    PlayListModel model;
    model.status = RecordJson::optText(json, QStringLiteral("status"), kPlayListRecord);
    model.code = RecordJson::optText(json, QStringLiteral("code"), kPlayListRecord);
    model.message = RecordJson::optText(json, QStringLiteral("message"), kPlayListRecord);
    // A missing "data" leaves the optional unset, which stays distinct from an empty list;
    // toJson() keeps that difference.
    if (const auto list = RecordJson::optList(json, QStringLiteral("data"), kPlayListRecord)) {
        QList<Video> videos;
        for (const QVariant &element : *list)
            videos.append(Video::fromJson(RecordJson::requireMapElement(element, QStringLiteral("data"), kPlayListRecord)));
        model.data = videos;
    }
    return model;
}

QJsonObject PlayListModel::toJson() const
{
    QJsonObject json{{QStringLiteral("status"), RecordJson::jsonText(status)},
                     {QStringLiteral("code"), RecordJson::jsonText(code)},
                     {QStringLiteral("message"), RecordJson::jsonText(message)}};
    if (data) {
        QJsonArray videos;
        for (const Video &video : *data)
            videos.append(video.toJson());
        json.insert(QStringLiteral("data"), videos);
    }
    return json;
}

PlayListModel PlayListModel::fromCollectionJson(const QVariantMap &json, int count, VideoTypeType videoType)
{
    QList<Video> videos;
    const QVariant items = json.value(QStringLiteral("items"));
    // An "items" that is missing or not a list is read as no items, giving a successful but empty
    // model.
    const QVariantList elements = items.typeId() == QMetaType::QVariantList ? items.toList() : QVariantList();
    for (const QVariant &element : elements) {
        // The limit counts kept titles, not elements read. With count 2, the movie filter and the
        // items movie, series, movie, the series is skipped and both movies are kept. A count of 0
        // keeps nothing.
        if (videos.size() >= count)
            break;
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap entry = element.toMap();
        const QVariant content = entry.value(QStringLiteral("content"));
        if (content.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap contentMap = content.toMap();
        // The content's own type wins, then the type on the surrounding entry, then "movie".
        const QString kind = RecordJson::textFormAt(contentMap, QStringLiteral("content_type"))
                                 .value_or(RecordJson::textFormAt(entry, QStringLiteral("contentType"))
                                               .value_or(QStringLiteral("movie")));
        const bool series = kind == QStringLiteral("series");
        // For the filter, any kind other than "series" counts as a movie, so an unfamiliar kind
        // passes under movie and is dropped under serial. With both, nothing is dropped.
        if ((videoType == VideoTypeType::movie && series) || (videoType == VideoTypeType::serial && !series))
            continue;
        std::optional<QString> title = RecordJson::textFormAt(contentMap, QStringLiteral("title"));
        // The entry's custom title is used only when the content has none.
        if (!title)
            title = RecordJson::textFormAt(entry, QStringLiteral("customTitle"));
        videos.append(videoOfCard(LayoutHomeMapper::mapContentItem(contentMap, kind, title)));
    }
    PlayListModel model;
    // A collection answer has no script-style status, so the success values are filled in here and
    // message stays unset.
    model.status = QStringLiteral("success");
    model.code = QStringLiteral("200");
    model.data = videos;
    return model;
}

QVariantMap coercePlaylistResponse(const QVariant &body)
{
    if (const std::optional<QVariantMap> object = JsonValue::objectIn(body))
        return *object;
    throw std::runtime_error("Invalid playlist response");
}
