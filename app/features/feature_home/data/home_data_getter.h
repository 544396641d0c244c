#pragma once

#include "app/core/params/home_request_params.h"
#include "platform/http_client.h"
#include "platform/http_response.h"

#include <QString>
#include <QVariant>
#include <QCoro/QCoroTask>

#include <optional>

// The home feature's remote calls: the legacy home script, the legacy artist
// suggestions and the remote configuration bootstrap (a race over every
// configuration URL with the stored configuration as fallback). Its
// configuration helpers are also used by the start-up bootstrap.
class HomeDataGetter
{
public:
    // `client`: the legacy client without authorisation (the failover
    // service's plain client in the app).
    explicit HomeDataGetter(HttpClient client);
    virtual ~HomeDataGetter() = default;

    // POST "home.php" through the domain failover, the parameters' query form
    // as the query and no body. Every status is an answer; a request that
    // reaches no base throws HttpException.
    virtual QCoro::Task<HttpResponse> getHomeData(HomeRequestParams params);
    // GET "artist.php" ("type" get, "version", "mtype" suggestion, "user_tag",
    // "limit" 20, "page") through the domain failover; every status is an
    // answer.
    virtual QCoro::Task<HttpResponse> getArtistSuggestions(int page);
    // POST "user_favorite.php" / "user_bookmark.php" ("user_tag", "type" get,
    // "version") through the domain failover, the body as text; every status
    // is an answer.
    virtual QCoro::Task<HttpResponse> getFavorites(QString userTag);
    virtual QCoro::Task<HttpResponse> getBookmarks(QString userTag);
    // The configuration bootstrap: every URL of configBootstrapUrls() asked
    // at once; the first usable answer wins. Throws HttpException ("هیچ آدرس
    // کانفیگی تعریف نشده" without URLs, "همهٔ منابع کانفیگ در دسترس نبودند"
    // when every URL failed, "زمان دریافت کانفیگ تمام شد" after 22 s), except
    // that the two last give way to a usable stored configuration.
    QCoro::Task<HttpResponse> fetchConfig();
    // The same over `urls`.
    QCoro::Task<HttpResponse> fetchConfigFrom(QStringList urls);
    // The race over `urls`, without the stored fallback.
    QCoro::Task<HttpResponse> raceConfig(QStringList urls);
    // One configuration URL: the answer with its body replaced by the
    // configuration text when it is a usable 200 answer; nothing otherwise
    // (never throws).
    virtual QCoro::Task<std::optional<HttpResponse>> fetchConfigCandidate(QString url);

    // A configuration answer's body as text: a text body trimmed (nothing
    // when blank), any other JSON body encoded, nothing for an absent body.
    static std::optional<QString> configText(const QVariant &body);
    // An object whose "config" object has a "baseUrl" starting with "http"
    // and a "fileUrl" that is empty or starts with "http" (case-sensitive).
    static bool isUsableConfig(const QString &text);
    // The stored configuration as a 200 "OK (cache)" answer from
    // "local-cache://config", when it is usable.
    static std::optional<HttpResponse> cachedConfigResponse();

    // The legacy update check: POST "update.php" with "type" get, the build
    // number as "version" and the platform, without a body.
    static QCoro::Task<HttpResponse> checkAppUpdate();

    static constexpr int candidateTimeoutMs = 8000;
    static constexpr qint64 raceTimeoutMs = 22000;
    static constexpr int artistPageSize = 20;

    static QString noConfigUrlMessage() { return QStringLiteral("هیچ آدرس کانفیگی تعریف نشده"); }
    static QString allConfigSourcesFailedMessage() { return QStringLiteral("همهٔ منابع کانفیگ در دسترس نبودند"); }
    static QString configTimeoutMessage() { return QStringLiteral("زمان دریافت کانفیگ تمام شد"); }

private:
    QCoro::Task<HttpResponse> postSavedList(QString script, QString userTag);

    HttpClient _client;
};
