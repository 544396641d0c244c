/*
 * Builds request paths by checking and encoding each segment before joining, so one refused
 * segment fails the whole path.
 */
#include "app/core/api/api_path.h"

#include <QUrl>

UnsafePathSegment::UnsafePathSegment(const QString &segment)
    : std::invalid_argument(("refused path segment \"" + segment + "\"").toStdString())
{
}

QString encodePathSegment(const QString &segment)
{
    if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
        throw UnsafePathSegment(segment);
    // Everything but the unreserved characters is encoded: "/", "?", "#" and
    // "%" included.
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

QString apiPath(const QStringList &segments)
{
    QString path;
    for (const QString &segment : segments)
        path += QLatin1Char('/') + encodePathSegment(segment);
    // {"movies", "a/b"} gives "/movies/a%2Fb"; an empty list gives the root.
    return path.isEmpty() ? QStringLiteral("/") : path;
}

std::optional<QString> tryApiPath(const QStringList &segments)
{
    try {
        return apiPath(segments);
    } catch (const UnsafePathSegment &) {
        // Only a refused segment becomes an absent path; other exceptions pass through.
        return std::nullopt;
    }
}
