#pragma once

#include "app/core/routes/app_routes.h"
#include "app/core/models/video.h"
#include "app/core/models/eposiod.h"
#include "app/core/models/playback_manifest.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

// Records travel in the player route's arguments as they are, not as JSON.
Q_DECLARE_METATYPE(Video)
Q_DECLARE_METATYPE(EpisoidsData)
Q_DECLARE_METATYPE(Eposiod)
Q_DECLARE_METATYPE(PlaybackManifest)

// The keys of the player route's argument map, exactly as every writer and
// reader spells them.
namespace PlayerArgs {
inline const QString data = QStringLiteral("data");
inline const QString isLocal = QStringLiteral("isLocal");
inline const QString path = QStringLiteral("path");
inline const QString customLink = QStringLiteral("custom_link");
inline const QString episoids = QStringLiteral("episoids");
inline const QString edpisoidIndex = QStringLiteral("edpisoid_index");
inline const QString sessions = QStringLiteral("sessions");
inline const QString additionTitle = QStringLiteral("addition_title");
inline const QString watchParty = QStringLiteral("watch_party");
inline const QString watchPartyId = QStringLiteral("watch_party_id");
inline const QString watchPartyInline = QStringLiteral("watch_party_inline");
inline const QString watchPartyPauseUntilReady = QStringLiteral("watch_party_pause_until_ready");
inline const QString playbackContentType = QStringLiteral("playback_content_type");
inline const QString playbackContentId = QStringLiteral("playback_content_id");
inline const QString playbackManifest = QStringLiteral("playback_manifest");
}

// The route's own parameters ("/video/:tag" and its query).
namespace PlayerRouteParams {
inline const QString tag = QStringLiteral("tag");
inline const QString local = QStringLiteral("local");
inline const QString link = QStringLiteral("link");
inline const QString episode = QStringLiteral("episode");
inline const QString title = QStringLiteral("title");
inline const QString path = QStringLiteral("path");
}

// A route parameter that is not in the expected form.
class RouteFormatError : public std::runtime_error
{
public:
    RouteFormatError(const QString &message, const QString &source)
        : std::runtime_error(message.toStdString()), m_source(source)
    {
    }
    QString source() const { return m_source; }

private:
    QString m_source;
};

// "true" and "false" only; anything else throws RouteFormatError "Invalid
// boolean" with the text as its source.
bool parseRouteBool(const QString &text);

// Readers of the argument values. A record given as a record is taken as it
// is; a map is read with the record's JSON reader.
std::optional<Video> videoArgument(const QVariant &value);
std::optional<PlaybackManifest> manifestArgument(const QVariant &value);
// Episodes: records kept, maps parsed; throws JsonTypeError for a map that
// does not parse and for an item of any other kind.
QList<EpisoidsData> episodesArgument(const QVariant &value);
// Seasons: records kept, maps parsed; throws for an item that is neither or
// does not parse.
QList<Eposiod> seasonsArgument(const QVariant &value);
// A boolean argument that is exactly true.
bool isExactlyTrue(const QVariant &value);
// A list argument as a plain list; anything else gives an empty list.
QVariantList listArgument(const QVariant &value);

// The map the player route hands the player page: built from the route's
// parameters, the incoming arguments (any value; only a map is read), the
// title record the route holds and the session it started.
QVariantMap normalisePlayerRouteArguments(const QVariantMap &params, const QVariant &incoming,
                                          const std::optional<Video> &video,
                                          const std::optional<PlaybackManifest> &manifest);
