/*
 * Converts between the decoded JSON of a titles answer and its record, keeping a missing list
 * distinct from an empty one in both directions.
 */
#include "app/features/feature_artist/data/models/artist_video_data.h"

#include "app/core/utils/record_json.h"

#include <QJsonArray>

ArtistVideoData ArtistVideoData::fromJson(const QVariantMap &json)
{
    ArtistVideoData data;
    const QVariant result = json.value(QStringLiteral("result"));
    // A missing key gives an invalid variant and a JSON null may give a null one; either leaves
    // the list absent.
    if (result.isValid() && !result.isNull()) {
        if (result.metaType().id() != QMetaType::QVariantList)
            throw JsonTypeError(QStringLiteral("ArtistVideoData: \"result\" is not a list"));
        // Collected apart and assigned after the loop. One element that is not an object throws
        // and fails the whole answer, so no partial list is returned.
        QList<SearchVideo> titles;
        for (const QVariant &element : result.toList()) {
            if (element.metaType().id() != QMetaType::QVariantMap)
                throw JsonTypeError(QStringLiteral("ArtistVideoData: a title is not an object"));
            titles << SearchVideo::fromJson(element.toMap());
        }
        data.result = titles;
    }
    const QVariant status = json.value(QStringLiteral("status"));
    // Any kind of value is taken in its text form: the number 200 becomes "200".
    if (status.isValid() && !status.isNull())
        data.status = status.toString();
    return data;
}

QJsonObject ArtistVideoData::toJson() const
{
    QJsonObject json;
    if (result) {
        QJsonArray titles;
        for (const SearchVideo &title : *result)
            titles.append(title.toJson());
        json.insert(QStringLiteral("result"), titles);
    }
    // An absent status is written as null, so the key is there even when the list's key is not.
    json.insert(QStringLiteral("status"), status ? QJsonValue(*status) : QJsonValue());
    return json;
}
