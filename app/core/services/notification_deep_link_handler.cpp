/*
 * Opens the right page for an app link or a notification's action. handleUri splits a link into a
 * kind and path segments, picks the page by kind, and returns whether it took the link.
 * handleAction tries the action's link first and goes on to its type when the link is absent or
 * not taken. Parties and page openers are reached through helpers, and navigation goes through the
 * shared router, so no state is kept here between calls.
 */
#include "app/core/services/notification_deep_link_handler.h"

#include "app/core/api/v2_auth_service.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/party_link_join.h"
#include "app/core/services/seams_notifications.h"
#include "app/core/services/seams_support.h"
#include "app/core/utils/constants.h"
#include "app/core/utils/url_text.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/router.h"

#include <QUrlQuery>

namespace {
// An app link split into its kind and the path segments after it.
struct AppLinkParts
{
    QString kind;
    QStringList segments;
};

// Accepts two spellings of the same link: host "watch" with path "/42", or no host with path
// "/watch/42". Both give the kind "watch" and the single segment "42".
AppLinkParts appLinkParts(const QUrl &uri)
{
    AppLinkParts parts;
    parts.segments = decodedPathSegments(uri);
    // The parser gives the host in lower case; a kind from the path is taken
    // as written.
    parts.kind = uri.host();
    if (parts.kind.isEmpty() && !parts.segments.isEmpty())
        parts.kind = parts.segments.takeFirst();
    return parts;
}

// Keeps an absent parameter (nothing) apart from one given without a value (empty text); callers
// that need an id refuse both, while putPresent stores the empty text.
std::optional<QString> queryValue(const QUrl &uri, const QString &name)
{
    const QUrlQuery query(uri);
    if (!query.hasQueryItem(name))
        return std::nullopt;
    return query.queryItemValue(name, QUrl::FullyDecoded);
}

void putPresent(QVariantMap &map, const QString &key, const std::optional<QString> &value)
{
    if (value)
        map.insert(key, *value);
}

// The player for `tag`, unless it is already the current page.
void openPlayer(const QString &tag, const QVariantMap &arguments)
{
    Router::instance().toNamed(playerRouteName(tag), arguments, true);
}

void openPlans() { Router::instance().push(QStringLiteral("PlanScreen"), QStringLiteral("PlanScreen")); }

void openTitle(const QString &tag) { Constants::openDetailPage(QVariant(QString()), tag, std::nullopt, std::nullopt, QString(), true); }

// Without a registered opener nothing happens, yet handleUri still reports the link as taken.
void openSupport()
{
    if (SupportPageOpener *support = findSeam<SupportPageOpener>())
        support->openSupportPage();
}

void openNews()
{
    if (NewsPageOpener *news = findSeam<NewsPageOpener>())
        news->openNewsPage();
}

// A text value of the action, or nothing when it is absent or empty.
std::optional<QString> actionText(const QVariantMap &action, const QString &key)
{
    const QVariant value = action.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    // Values that are not text are converted, so the number 42 gives "42"; a value with no text
    // form, such as a nested map, comes out empty and counts as absent.
    const QString text = value.toString();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> firstText(const QVariantMap &action, const QString &key, const QString &fallback)
{
    // An empty value under the first key counts as absent too, so the fallback key still gets its
    // turn.
    if (auto value = actionText(action, key))
        return value;
    return actionText(action, fallback);
}

bool handlePartyAppLink(const QUrl &uri, const QStringList &segments)
{
    // The word "event" settles the branch: a link without an event id is refused here and never
    // read as a party code. A second segment wins over the "id" parameter, even when it is empty.
    if (!segments.isEmpty() && segments.first() == QLatin1String("event")) {
        const std::optional<QString> id =
            segments.size() >= 2 ? std::optional<QString>(segments.at(1)) : queryValue(uri, QStringLiteral("id"));
        if (!id || id->isEmpty())
            return false;
        startDetached(openPartyEvent(*id), QStringLiteral("party event link"));
        return true;
    }
    const std::optional<QString> code =
        !segments.isEmpty() ? std::optional<QString>(segments.first()) : queryValue(uri, QStringLiteral("code"));
    // Three characters are refused, while "ab12" is opened as "AB12". The opening runs detached,
    // so true means the link was understood, not that the party was found.
    if (!code || code->size() < 4)
        return false;
    startDetached(openPartyByCode(code->toUpper()), QStringLiteral("party code link"));
    return true;
}
// Every action type but "payment_approved", which waits for the
// subscription first. An unknown type opens nothing.
void routeActionType(const QString &type, const QVariantMap &action)
{
    // Keeps unknown types away from the last branch below, which would otherwise open a title for
    // any type that carries a tag.
    if (!NotificationDeepLinkHandler::knownActionTypes().contains(type))
        return;
    if (type == QLatin1String("news")) {
        openNews();
    } else if (type == QLatin1String("support_message") || type == QLatin1String("support_reply")) {
        openSupport();
    } else if (type == QLatin1String("continue_watching")) {
        // The tag is preferred over the content id; with neither of them nothing opens. Resuming
        // is fixed to true here, whereas a "watch" link has to ask for it.
        if (const auto id = firstText(action, QStringLiteral("tag"), QStringLiteral("content_id"))) {
            QVariantMap arguments{{QStringLiteral("tag"), *id}, {QStringLiteral("resume"), true}};
            putPresent(arguments, QStringLiteral("profile_id"), actionText(action, QStringLiteral("profile_id")));
            openPlayer(*id, arguments);
        }
    } else if (type == QLatin1String("new_episode")) {
        if (const auto id = firstText(action, QStringLiteral("tag"), QStringLiteral("series_id")))
            openTitle(*id);
    } else if (type == QLatin1String("subscription") || type == QLatin1String("purchase_intent")) {
        openPlans();
    } else if (type == QLatin1String("tonight_pick")) {
        Router::instance().toNamed(AppRoutes::home, QVariant(), true);
    } else if (const auto id = firstText(action, QStringLiteral("tag"), QStringLiteral("content_id"))) {
        openTitle(*id);
    }
}
} // namespace

const QStringList &NotificationDeepLinkHandler::knownActionTypes()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A new type has to be added here as well as in routeActionType, or it is ignored.
    static const QStringList types = {
        QStringLiteral("continue_watching"), QStringLiteral("new_episode"),       QStringLiteral("dubbed_added"),
        QStringLiteral("subtitle_added"),    QStringLiteral("watchlist_reminder"), QStringLiteral("personalized_rec"),
        QStringLiteral("tonight_pick"),      QStringLiteral("trending"),           QStringLiteral("win_back"),
        QStringLiteral("subscription"),      QStringLiteral("purchase_intent"),    QStringLiteral("admin_broadcast"),
        QStringLiteral("video"),             QStringLiteral("news"),               QStringLiteral("support_message"),
        QStringLiteral("support_reply"),     QStringLiteral("payment_approved"),
    };
    return types;
}

bool NotificationDeepLinkHandler::handleUri(const QUrl &uri)
{
    const QString scheme = uri.scheme();
    // QUrl stores the scheme in lower case, so these comparisons also match a link written in
    // capitals.
    if (scheme != QLatin1String("lunaveo") && scheme != QLatin1String("app"))
        return false;
    const AppLinkParts parts = appLinkParts(uri);
    const QString &kind = parts.kind;
    const QStringList &segments = parts.segments;

    if (kind == QLatin1String("watch")) {
        // The path wins over the query: with segment "42" and the parameter id=7, title 42 is
        // played. An empty first segment is refused without looking at the query.
        const std::optional<QString> id =
            !segments.isEmpty() ? std::optional<QString>(segments.first()) : queryValue(uri, QStringLiteral("id"));
        if (!id || id->isEmpty())
            return false;
        // Resuming needs exactly the text "true"; a missing parameter, "1" or "True" gives false.
        // The optional values after it are left out of the map when the link does not name them.
        QVariantMap arguments{{QStringLiteral("tag"), *id},
                              {QStringLiteral("resume"), queryValue(uri, QStringLiteral("resume")) == QStringLiteral("true")}};
        putPresent(arguments, QStringLiteral("profile_id"), queryValue(uri, QStringLiteral("profile_id")));
        putPresent(arguments, QStringLiteral("audio"), queryValue(uri, QStringLiteral("audio")));
        putPresent(arguments, QStringLiteral("subtitle"), queryValue(uri, QStringLiteral("subtitle")));
        openPlayer(*id, arguments);
        return true;
    }
    if (kind == QLatin1String("content") || kind == QLatin1String("detail")) {
        // Unlike "watch", the id has to be in the path; an "id" parameter is not consulted.
        if (segments.isEmpty() || segments.first().isEmpty())
            return false;
        openTitle(segments.first());
        return true;
    }
    if (kind == QLatin1String("series")) {
        // The length is tested first because at() needs an existing index. Segments "s1",
        // "episode", "e7" play e7 with s1 as its series; anything after the third segment is
        // ignored.
        if (segments.size() < 3 || segments.at(1) != QLatin1String("episode") || segments.at(2).isEmpty())
            return false;
        const QString episode = segments.at(2);
        QVariantMap arguments{{QStringLiteral("tag"), episode}, {QStringLiteral("series_id"), segments.first()}};
        putPresent(arguments, QStringLiteral("profile_id"), queryValue(uri, QStringLiteral("profile_id")));
        openPlayer(episode, arguments);
        return true;
    }
    if (kind == QLatin1String("tonight") || kind == QLatin1String("home")) {
        Router::instance().toNamed(AppRoutes::home, QVariant(), true);
        return true;
    }
    if (kind == QLatin1String("subscription")) {
        openPlans();
        return true;
    }
    if (kind == QLatin1String("support")) {
        openSupport();
        return true;
    }
    if (kind == QLatin1String("party"))
        return handlePartyAppLink(uri, segments);
    // An unknown kind is left to the caller, which lets handleAction fall back to the action's
    // type.
    return false;
}

QCoro::Task<> NotificationDeepLinkHandler::handleAction(QVariantMap action)
{
    try {
        if (const auto link = firstText(action, QStringLiteral("deeplink"), QStringLiteral("deep_link"))) {
            // Strict parsing rejects a malformed link instead of repairing it. Such a link ends
            // the whole action, type included, whereas a well-formed link that handleUri does not
            // take still lets the type decide.
            const QUrl uri(*link, QUrl::StrictMode);
            if (!uri.isValid()) {
                logWarning(QStringLiteral("[Links] the action's link does not parse; nothing opens"));
                co_return;
            }
            if (handleUri(uri))
                co_return;
        }
        const QString type = action.value(QStringLiteral("type")).toString();
        if (type == QLatin1String("payment_approved")) {
            // The synchronisation is awaited so that the plans page opens after it. It has its own
            // handler because the outer one would log the failure and leave the page closed.
            try {
                co_await V2AuthService::syncSubscription();
            } catch (...) {
                // The plans page shows whatever the subscription is.
            }
            openPlans();
            co_return;
        }
        routeActionType(type, action);
    } catch (...) {
        logWarning(QStringLiteral("[Links] a notification action failed: ") + describeException(std::current_exception()));
    }
}
