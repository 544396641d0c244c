#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <optional>

struct SearchVideo;

// Lenient whole number: a JSON integer as it is; anything else is turned into
// text (absent: the empty text) and parsed as a decimal integer; the fallback
// when that fails. "12" gives 12; 12.0 and "12.5" give the fallback (the
// app's JSON decoder keeps 12.0 apart from 12 in answers and stored text).
qint64 readGenreInt(const QVariant &value, qint64 fallback = 0);

// A genre's record. Every value is read through its text form.
struct GenreInfo
{
    QString id;
    QString title;
    QString slug;
    std::optional<QString> description;
    std::optional<QString> icon;

    static GenreInfo fromJson(const QVariantMap &json);

    bool operator==(const GenreInfo &) const = default;
};

// Title counts of a genre, read with readGenreInt.
struct GenreCounts
{
    qint64 movies = 0;
    qint64 series = 0;
    qint64 total = 0;

    static GenreCounts fromJson(const QVariantMap &json);

    bool operator==(const GenreCounts &) const = default;
};

// One title of a genre browse page.
struct GenreBrowseItem
{
    QString id;
    QString title;
    QString slug;
    QString contentType = QStringLiteral("movie");
    std::optional<QString> posterUrl;       // "posterUrl", else "image"
    std::optional<QString> backdropUrl;     // "backdropUrl", else "landscape_image"
    std::optional<qint64> releaseYear;      // absent for no key or null; 0 when unreadable
    std::optional<double> rating;           // "rating", else "imdbRating"
    bool hasDub = false;                    // only for the JSON value true

    static GenreBrowseItem fromJson(const QVariantMap &json);

    bool operator==(const GenreBrowseItem &) const = default;
};

// The browse answer. "genre" and "counts" must be objects and every element
// of "items" an object, else JsonTypeError.
struct GenreBrowseResult
{
    GenreInfo genre;
    GenreCounts counts;
    QList<GenreBrowseItem> items;
    qint64 total = 0;

    static GenreBrowseResult fromJson(const QVariantMap &json);

    bool operator==(const GenreBrowseResult &) const = default;
};

// The light title record of a browse item, for the cards.
SearchVideo genreItemToSearchVideo(const GenreBrowseItem &item);
