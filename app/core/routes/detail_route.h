#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// What a title page's location and the opener's arguments hand the page: the
// route table reads them when it opens "/detail/<tag>".
namespace DetailRoute {

struct RouteValues
{
    QString tag;
    QString pic;
    QString heroTag;
};

// Strict URI-component decoding: nullopt for a malformed escape or bytes
// that are not UTF-8.
std::optional<QString> decodeUriComponent(const QString &text);

// The title tag, the poster and the hero tag of a title page. `arguments` is
// the map the opener passed, `rawPathTag` the path segment as written in the
// location (still percent-encoded), `query` the decoded query parameters.
RouteValues routeValues(const QVariantMap &arguments, const QString &rawPathTag, const QVariantMap &query);

// The route's screen arguments from the location as navigated and the
// arguments given: "tag", "pic", "heroTag", and "deepLinking", "commonTag",
// "type" passed on when given.
QVariantMap screenArguments(const QString &location, const QVariantMap &arguments);

} // namespace DetailRoute
