/*
 * Expands the one route list into the forms the app needs: rows to walk, definitions for the
 * router and a map of paths for QML. The argument builders at the top are named in that list; each
 * turns a route match, with whatever the opener passed, into the map its screen receives, filling
 * in defaults so that bad input does not stop the page from opening. screenUrl goes the other way,
 * from a screen's name to the QML file to load. The two functions at the end build route names
 * whose parameters are percent-encoded.
 */
#include "app/core/routes/app_routes.h"

#include "toolkit/router.h"
#include "app/core/services/local_store.h"
#include "app/core/routes/detail_route.h"
#include "app/core/models/genre_nav_args.h"
#include "app/core/models/zhanner.h"

#include <QFile>
#include <QRegularExpression>

namespace {
// The arguments as a map; an empty map when they are not one.
QVariantMap argumentsMap(const RouteMatch &match)
{
    switch (match.arguments.typeId()) {
    case QMetaType::QVariantMap:
        return match.arguments.toMap();
    // Accepted as well as a map, and copied entry by entry so that the builders deal with one
    // type.
    case QMetaType::QVariantHash: {
        QVariantMap map;
        const QVariantHash hash = match.arguments.toHash();
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return map;
    }
    default:
        return {};
    }
}

// The text form of a value; "" when absent or null.
QString textOf(const QVariantMap &map, const QString &key)
{
    const QVariant v = map.value(key);
    if (!v.isValid() || v.isNull())
        return QString();
    return v.toString();
}

QVariantMap noArguments(const RouteMatch &) { return {}; }

QVariantMap domainAddressingArguments(const RouteMatch &m)
{
    const QVariant flag = argumentsMap(m).value(QStringLiteral("isFirstLaunch"));
    const bool first = isBooleanTrue(flag);
    return QVariantMap{{QStringLiteral("isFirstLaunch"), first}};
}

QVariantMap photoViewerArguments(const RouteMatch &m)
{
    const QVariantMap args = argumentsMap(m);
    QVariantMap out{{QStringLiteral("photoUrl"), textOf(args, QStringLiteral("photoUrl"))}};
    // The key is left out when no tag was given, while photoUrl is there in every case, empty if
    // missing.
    const QVariant heroTag = args.value(QStringLiteral("heroTag"));
    if (heroTag.isValid() && !heroTag.isNull())
        out.insert(QStringLiteral("heroTag"), heroTag.toString());
    return out;
}

// The title tag, poster and hero tag from the opener's arguments, the path
// and the query.
QVariantMap detailArguments(const RouteMatch &m) { return DetailRoute::screenArguments(m.location, argumentsMap(m)); }

QVariantMap artistArguments(const RouteMatch &m)
{
    const QVariantMap args = argumentsMap(m);
    // The item is handed on as it came, without conversion, and is an invalid value when absent.
    return QVariantMap{{QStringLiteral("page"), textOf(args, QStringLiteral("page"))},
                       {QStringLiteral("artistItemData"), args.value(QStringLiteral("artistItemData"))}};
}

QVariantMap playListArguments(const RouteMatch &m)
{
    const QVariantMap args = argumentsMap(m);
    QVariantMap out;
    // All five keys are set, with "" for a missing one. The spelling is part of the contract with
    // the opener and the screen, so a key cannot be corrected here alone.
    for (const char *key : {"homeCatagoryItemID", "type", "title", "collectionSlug", "backGroundImage"})
        out.insert(QLatin1String(key), textOf(args, QLatin1String(key)));
    // A video-type value (movie, serial or both) in its text or enum form;
    // anything else counts as both.
    const QVariant given = args.value(QStringLiteral("videoType"));
    // Only text and enums are read as names. The number 1 gives empty text and so ends as "both",
    // as does "Movie", because the comparison is case-sensitive.
    const bool textual = given.typeId() == QMetaType::QString
                         || (given.metaType().flags() & QMetaType::IsEnumeration);
    const QString videoType = textual ? given.toString() : QString();
    const bool known = videoType == QLatin1String("movie") || videoType == QLatin1String("serial")
                       || videoType == QLatin1String("both");
    out.insert(QStringLiteral("videoType"), known ? videoType : QStringLiteral("both"));
    return out;
}

// [genre, hero tag]: the genre typed (a map is read as one) and the tag
// its picture carries.
QVariantMap zhannerDetailArguments(const RouteMatch &m)
{
    // Anything but a list counts as an empty one. value() gives an invalid QVariant past the end,
    // so a short list yields a default genre and an empty tag instead of failing.
    const QVariantList list = m.arguments.typeId() == QMetaType::QVariantList ? m.arguments.toList() : QVariantList();
    const Zhanner genre = Zhanner::fromVariant(list.value(0)).value_or(Zhanner{});
    return QVariantMap{{QStringLiteral("genre"), QVariant::fromValue(genre)},
                       {QStringLiteral("heroTag"), list.value(1).toString()}};
}

// The genre to open, as the typed record or as a map of its fields; a map
// without a slug opens nothing of its own and gives an empty slug.
QVariantMap genreDetailArguments(const RouteMatch &m)
{
    GenreNavArgs args;
    // The typed record is taken whole, so its optional fields are not normalised as those from a
    // map are.
    if (m.arguments.metaType() == QMetaType::fromType<GenreNavArgs>()) {
        args = m.arguments.value<GenreNavArgs>();
    } else {
        const QVariantMap map = argumentsMap(m);
        args.slug = textOf(map, QStringLiteral("slug"));
        const auto optionalText = [&map](const char *key) -> std::optional<QString> {
            const QString text = textOf(map, QLatin1String(key));
            // Absent, null and empty text all become nullopt, so the screen has one case to test
            // for.
            return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
        };
        args.title = optionalText("title");
        args.image = optionalText("image");
        args.description = optionalText("description");
    }
    return QVariantMap{{QStringLiteral("args"), QVariant::fromValue(args)}};
}

// Favourites and the watchlist open the same screen, and this value tells it which list to show.
// Whatever the opener passed is ignored.
QVariantMap favoritesArguments(const RouteMatch &) { return QVariantMap{{QStringLiteral("kind"), QStringLiteral("favorite")}}; }

QVariantMap watchlistArguments(const RouteMatch &) { return QVariantMap{{QStringLiteral("kind"), QStringLiteral("bookmark")}}; }

QVariantMap watchPartyJoinArguments(const RouteMatch &m)
{
    QVariantMap out;
    const QVariant code = m.params.value(QStringLiteral("code"));
    // The path of this route has no code segment, so a code is passed on only when the match
    // carries one.
    if (code.isValid())
        out.insert(QStringLiteral("code"), code.toString());
    return out;
}

QVariantMap watchPartyWatchArguments(const RouteMatch &m)
{
    return QVariantMap{{QStringLiteral("id"), m.params.value(QStringLiteral("id")).toString()}};
}

// Kept without a scheme because screenUrl needs it in two forms: after "qrc:" for a URL and after
// ":" for a file check.
const QString kScreenFolder = QStringLiteral("/Lunaveo/qml/");
const QUrl kPlaceholderUrl(QStringLiteral("qrc:/Lunaveo/qml/RoutePlaceholder.qml"));
} // namespace

const std::vector<AppRoute> &appRoutes()
{
    // Built on the first call and kept for the whole run, so the returned reference stays valid.
    static const std::vector<AppRoute> routes{
#define LUNAVEO_ROUTE_ROW(name, path, screen, state, arguments) \
    {QStringLiteral(#name), QStringLiteral(path), QStringLiteral(#screen), AppRoute::ScreenState::state},
        LUNAVEO_APP_ROUTES(LUNAVEO_ROUTE_ROW)
#undef LUNAVEO_ROUTE_ROW
    };
    return routes;
}

std::vector<RouteDefinition> appRouteTable()
{
    // Here the last column is used as code: it names a builder from the unnamed namespace above,
    // so the list has to be expanded in this file.
    return {
#define LUNAVEO_ROUTE_DEFINITION(name, path, screen, state, arguments) \
    {AppRoutes::name, QStringLiteral(#screen), arguments},
        LUNAVEO_APP_ROUTES(LUNAVEO_ROUTE_DEFINITION)
#undef LUNAVEO_ROUTE_DEFINITION
    };
}

void registerAppRoutes(Router &router) { router.setRoutes(appRouteTable()); }

// Passing this to the base makes the property map use the derived class's meta-object, without
// which QML could not call screenUrl.
AppRouteNames::AppRouteNames(QObject *parent) : QQmlPropertyMap(this, parent)
{
    for (const AppRoute &route : appRoutes()) {
        if (!route.path.contains(QLatin1Char(':')))
            insert(route.name, route.path);
    }
    // Must follow the inserts, since no key can be added afterwards. It does not stop writes to
    // existing keys; updateValue does that.
    freeze();
}

// The returned value is what gets stored after a write from QML, so giving back the current one
// undoes the write.
QVariant AppRouteNames::updateValue(const QString &key, const QVariant &) { return value(key); }

QUrl AppRouteNames::screenUrl(const QString &screen) const
{
    for (const AppRoute &route : appRoutes()) {
        // Two routes may share a screen, as the saved lists do; the first row that names it
        // decides.
        if (route.screen != screen)
            continue;
        if (route.state == AppRoute::ScreenState::Planned)
            return kPlaceholderUrl;
        return QUrl(QStringLiteral("qrc:") + kScreenFolder + screen + QStringLiteral(".qml"));
    }
    // A screen is named by its QML type: letters, digits and underscores.
    static const QRegularExpression typeName(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    const QString file = kScreenFolder + screen + QStringLiteral(".qml");
    // The name is checked before it is used as a path, so one with a slash or a dot, such as
    // "../x", goes to the placeholder without a file lookup.
    if (typeName.match(screen).hasMatch() && QFile::exists(QLatin1Char(':') + file))
        return QUrl(QStringLiteral("qrc:") + file);
    return kPlaceholderUrl;
}

QString watchPartyLobbyRouteName(const QString &partyId)
{
    return QStringLiteral("/watch-party/lobby/") + QString::fromLatin1(QUrl::toPercentEncoding(partyId));
}

QString playerRouteName(const QString &tag, std::optional<int> episodeIndex)
{
    QString name = QStringLiteral("/video/") + QString::fromLatin1(QUrl::toPercentEncoding(tag));
    // Index 0, a negative one and none at all give the same name, without a query. Tag "a/b" with
    // index 3 gives "/video/a%2Fb?episode=3".
    if (episodeIndex && *episodeIndex > 0)
        name += QStringLiteral("?episode=")
                + QString::fromLatin1(QUrl::toPercentEncoding(QString::number(*episodeIndex)));
    return name;
}
