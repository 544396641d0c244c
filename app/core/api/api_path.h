#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

// A path segment that cannot name one resource: empty, "." or "..".
class UnsafePathSegment : public std::invalid_argument
{
public:
    explicit UnsafePathSegment(const QString &segment);
};

// The path of an API resource from its segments ("/movies/<slug>/seasons"):
// every segment is percent-encoded on its own, so an id from a link, a push
// message or an answer ("a/b", "a?x=1", "a#frag", Persian text) stays one
// segment and can never reach another endpoint. Throws UnsafePathSegment for
// a segment that is empty, "." or "..", before any request is made.
QString apiPath(const QStringList &segments);

// apiPath, or nothing for an unsafe segment (a lookup then answers absent).
std::optional<QString> tryApiPath(const QStringList &segments);

// One segment, percent-encoded; throws UnsafePathSegment as apiPath does.
QString encodePathSegment(const QString &segment);
