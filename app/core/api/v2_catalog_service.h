#pragma once

#include "app/core/models/video.h"
#include "platform/http_exception.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>

// One title of the v2 catalogue by its slug, as the title record the title
// page, the player and the bookmark, favourite and comment actions use; and
// the season and episode lists of a series. A slug does not say whether it
// names a film or a series: the film endpoints are asked first. One instance
// lives in the service registry; it keeps nothing between calls.
//
// Every slug and id is one percent-encoded path segment; one that cannot be
// (empty, "." or "..") makes the lookup answer absent without a request.
//
// A lookup answers absent only when the server says there is no such title
// (404, or an answer without a title object). A request that failed (no
// connection, a time-out, a 5xx answer) throws the client's HttpException, so
// that callers never take a failure for a missing title.
class V2CatalogService
{
public:
    // The film, else (the film not found) the series, with the slug.
    QCoro::Task<std::optional<Video>> fetchTitle(QString slug);
    // With a profile and a session: "/me/movies/<slug>" for the profile's
    // own state, falling back to the public path when refused with 401 or
    // 403; otherwise "/movies/<slug>".
    QCoro::Task<std::optional<Video>> fetchMovie(QString slug, std::optional<QString> profileId);
    QCoro::Task<std::optional<Video>> fetchPublicMovie(QString slug);
    // The same over "/me/series/<slug>" and "/series/<slug>".
    QCoro::Task<std::optional<Video>> fetchSeries(QString slug, std::optional<QString> profileId);
    QCoro::Task<std::optional<Video>> fetchPublicSeries(QString slug);

    // GET "/series/<slug>/seasons" and "/seasons/<id>/episodes": the objects
    // of the answer list, empty when the answer is not a list. An element
    // that is not an object throws JsonTypeError; the client's failures reach
    // the caller.
    QCoro::Task<QList<QVariantMap>> fetchSeasons(QString seriesSlug);
    QCoro::Task<QList<QVariantMap>> fetchEpisodes(QString seasonId);

    // The title object of a film or a series as the title record.
    static Video mapMovie(const QVariantMap &json);
    static Video mapSeries(const QVariantMap &json);
    // A non-empty JSON object.
    static bool isUsableAnswer(const QVariant &answer);

    // "description" unless blank, else "shortDescription".
    static std::optional<QString> parseDescription(const QVariantMap &json);
    // The whole part of a number, or a text holding an integer, as decimal
    // text.
    static std::optional<QString> parseYear(const QVariant &value);
    // Seconds as "25 دقیقه", "1 ساعت" or "1 ساعت و 30 دقیقه" (minutes
    // rounded half away from zero); absent for no positive duration.
    static std::optional<QString> formatDuration(const QVariant &value);
    // The genre names of a list of objects ("title", else "name", else
    // "slug") or texts, trimmed, blanks left out; absent when none.
    static std::optional<QStringList> parseGenreNames(const QVariant &value);
    // The cast entries with a name, in order; absent when none.
    static std::optional<QList<ArtistData>> parseCast(const QVariant &value);

private:
    enum class Kind { movie, series };
    QCoro::Task<std::optional<Video>> lookup(Kind kind, QString slug, std::optional<QString> profileId);
    QCoro::Task<std::optional<Video>> publicLookup(Kind kind, QString slug);
    static std::optional<Video> mapAnswer(Kind kind, const QVariant &answer);
    static bool isNotFound(const HttpException &error);
    QCoro::Task<QList<QVariantMap>> fetchList(QStringList segments);
};
