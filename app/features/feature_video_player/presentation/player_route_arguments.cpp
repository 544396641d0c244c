/*
 * Turns loosely typed route arguments into the values a player page works with. The readers accept
 * a record stored as itself and, except for the manifest, a JSON map, and listArgument first
 * flattens typed lists so that the episode and season readers walk one kind of list.
 * normalisePlayerRouteArguments combines the route's text parameters, the incoming map, the title
 * and the manifest into one new map. It is lenient where episodesArgument and seasonsArgument
 * throw: a season it cannot use is dropped and a bad episode number becomes 0.
 */
#include "app/features/feature_video_player/presentation/player_route_arguments.h"

#include "app/core/utils/record_json.h"

#include <QUrl>

bool parseRouteBool(const QString &text)
{
    // The comparison is case-sensitive, so "True", "1" and an empty text all throw.
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    throw RouteFormatError(QStringLiteral("Invalid boolean"), text);
}

std::optional<Video> videoArgument(const QVariant &value)
{
    // Custom types have no fixed typeId constant, so the meta type itself is compared. A record
    // must be tested for before the map form, and any other value gives no video.
    if (value.metaType() == QMetaType::fromType<Video>())
        return value.value<Video>();
    if (value.typeId() == QMetaType::QVariantMap)
        return Video::fromJson(value.toMap());
    return std::nullopt;
}

std::optional<PlaybackManifest> manifestArgument(const QVariant &value)
{
    // There is no map form here: a manifest given as JSON is answered as absent.
    if (value.metaType() == QMetaType::fromType<PlaybackManifest>())
        return value.value<PlaybackManifest>();
    return std::nullopt;
}

QVariantList listArgument(const QVariant &value)
{
    if (value.typeId() == QMetaType::QVariantList)
        return value.toList();
    // A typed list is a different QVariant type from QVariantList, so its records are boxed one by
    // one; callers can then treat both forms alike.
    if (value.metaType() == QMetaType::fromType<QList<EpisoidsData>>()) {
        QVariantList out;
        for (const EpisoidsData &e : value.value<QList<EpisoidsData>>())
            out << QVariant::fromValue(e);
        return out;
    }
    if (value.metaType() == QMetaType::fromType<QList<Eposiod>>()) {
        QVariantList out;
        for (const Eposiod &s : value.value<QList<Eposiod>>())
            out << QVariant::fromValue(s);
        return out;
    }
    return {};
}

QList<EpisoidsData> episodesArgument(const QVariant &value)
{
    QList<EpisoidsData> out;
    // A value that is not a list gives no items and so an empty result; only a bad item inside a
    // list throws.
    for (const QVariant &item : listArgument(value)) {
        if (item.metaType() == QMetaType::fromType<EpisoidsData>())
            out << item.value<EpisoidsData>();
        else if (item.typeId() == QMetaType::QVariantMap)
            out << EpisoidsData::fromJson(item.toMap());
        else
            throw JsonTypeError(QStringLiteral("an episode is neither a record nor an object"));
    }
    return out;
}

QList<Eposiod> seasonsArgument(const QVariant &value)
{
    QList<Eposiod> out;
    for (const QVariant &item : listArgument(value)) {
        if (item.metaType() == QMetaType::fromType<Eposiod>())
            out << item.value<Eposiod>();
        else if (item.typeId() == QMetaType::QVariantMap)
            out << Eposiod::fromJson(item.toMap());
        else
            throw JsonTypeError(QStringLiteral("a season is neither a record nor an object"));
    }
    return out;
}

// The type is checked first because toBool alone would also accept 1 or the text "true".
bool isExactlyTrue(const QVariant &value) { return value.typeId() == QMetaType::Bool && value.toBool(); }

QVariantMap normalisePlayerRouteArguments(const QVariantMap &params, const QVariant &incoming,
                                          const std::optional<Video> &video,
                                          const std::optional<PlaybackManifest> &manifest)
{
    // Anything but a map is read as an empty one, so the lookups below find nothing and the
    // defaults apply.
    const QVariantMap in = incoming.typeId() == QMetaType::QVariantMap ? incoming.toMap() : QVariantMap();
    const bool local = params.value(PlayerRouteParams::local).toString() == QLatin1String("true");
    const Video title = video.value_or(Video{});

    QVariantMap out;
    out.insert(PlayerArgs::data, QVariant::fromValue(title));
    out.insert(PlayerArgs::isLocal, local);
    out.insert(PlayerArgs::path, local && params.contains(PlayerRouteParams::path)
                                     ? params.value(PlayerRouteParams::path).toString()
                                     : QString());
    // A link parameter wins even when it is empty, then the title's 1080 quality. The key is
    // inserted in the last case too, with an invalid value, so it is present in every result.
    if (params.contains(PlayerRouteParams::link))
        out.insert(PlayerArgs::customLink, params.value(PlayerRouteParams::link).toString());
    else if (title.quality_1080)
        out.insert(PlayerArgs::customLink, *title.quality_1080);
    else
        out.insert(PlayerArgs::customLink, QVariant());
    // Episodes are passed on unparsed, maps included; episodesArgument can read both forms later.
    out.insert(PlayerArgs::episoids, listArgument(in.value(PlayerArgs::episoids)));
    bool ok = false;
    const int episode = params.value(PlayerRouteParams::episode).toString().toInt(&ok);
    // "7" gives 7, while a missing or non-numeric parameter gives 0, the first index.
    out.insert(PlayerArgs::edpisoidIndex, ok ? episode : 0);

    QVariantList seasons;
    for (const QVariant &item : listArgument(in.value(PlayerArgs::sessions))) {
        if (item.metaType() == QMetaType::fromType<Eposiod>()) {
            seasons << item;
        } else if (item.typeId() == QMetaType::QVariantMap) {
            // Only JsonTypeError is swallowed, so one bad season does not cost the whole list;
            // other exceptions still leave the function. Items that are neither record nor map are
            // skipped without a throw.
            try {
                seasons << QVariant::fromValue(Eposiod::fromJson(item.toMap()));
            } catch (const JsonTypeError &) {
                // A season that does not parse is left out.
            }
        }
    }
    out.insert(PlayerArgs::sessions, seasons);
    out.insert(PlayerArgs::additionTitle, params.value(PlayerRouteParams::title).toString());

    // The optional keys from here on are left out rather than set to false or null, so a reader
    // can test for their presence.
    if (isExactlyTrue(in.value(PlayerArgs::watchParty)))
        out.insert(PlayerArgs::watchParty, true);
    const QVariant partyId = in.value(PlayerArgs::watchPartyId);
    if (partyId.isValid() && !partyId.isNull())
        out.insert(PlayerArgs::watchPartyId, partyId.toString());
    for (const QString &key : {PlayerArgs::playbackContentType, PlayerArgs::playbackContentId}) {
        const QVariant value = in.value(key);
        if (value.isValid() && !value.isNull())
            out.insert(key, value);
    }
    if (manifest)
        out.insert(PlayerArgs::playbackManifest, QVariant::fromValue(*manifest));
    return out;
}
