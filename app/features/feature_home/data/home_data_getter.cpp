/*
 * Sends the home feature's legacy script calls through domain failover and picks a remote
 * configuration by racing several URLs. Apart from the update check, the script calls share one
 * shape: build a query map, accept any status, await the failover helper and hand its answer back
 * unjudged. For the configuration, fetchConfigFrom runs raceConfig, which starts one
 * fetchConfigCandidate per URL and lets them settle a shared ConfigRace; if the race throws, the
 * stored configuration is tried before the failure goes on. Live and stored texts must both pass
 * isUsableConfig.
 */
#include "app/features/feature_home/data/home_data_getter.h"

#include "app/core/config/orvanta_config.h"
#include "app/core/services/local_store.h"
#include "app/core/services/secure_api_service.h"
#include "app/core/services/stored_keys.h"
#include "app/core/utils/utils.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/http_exception.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <memory>

namespace {
// Legacy answers are judged by the repository, whatever their status.
RequestOptions anyStatus()
{
    RequestOptions options;
    // Accepting every code makes a 500 come back as an ordinary response, so callers have to look
    // at statusCode themselves.
    options.validateStatus = [](int) { return true; };
    return options;
}

QVariantMap artistQuery(int page)
{
    return QVariantMap{{QStringLiteral("type"), QStringLiteral("get")},
                       {QStringLiteral("version"), appBuildNumber()},
                       {QStringLiteral("mtype"), QStringLiteral("suggestion")},
                       {QStringLiteral("user_tag"), localStoreAsText(StoredKeys::userTag)},
                       {QStringLiteral("limit"), HomeDataGetter::artistPageSize},
                       {QStringLiteral("page"), page}};
}

HttpException raceFailure(const QString &firstUrl, const QString &message)
{
    // A race over several URLs has no single failing request, so the first URL stands for them
    // all; the path is empty when there were none.
    RequestOptions request;
    request.path = firstUrl;
    return HttpException(HttpErrorKind::unknown, message, request);
}

// One bootstrap race: decided once, by the first usable answer, by the last
// empty one or by the time limit.
struct ConfigRace
{
    detail::CompletionSignal signal;
    // Candidates not yet found unusable. A win or a timeout leaves it above zero, which is how
    // raceConfig tells a timeout from total failure.
    int pending = 0;
    std::optional<HttpResponse> winner;
};
} // namespace

HomeDataGetter::HomeDataGetter(HttpClient client) : _client(std::move(client)) {}

QCoro::Task<HttpResponse> HomeDataGetter::getHomeData(HomeRequestParams params)
{
    const QVariantMap query = params.toJson();
    const RequestOptions options = anyStatus();
    const HttpResponse response = co_await requestWithDomainFailover(QStringLiteral("POST"), QStringLiteral("home.php"),
                                                                     _client, RequestBody(), options, query);
    co_return response;
}

QCoro::Task<HttpResponse> HomeDataGetter::getArtistSuggestions(int page)
{
    const QVariantMap query = artistQuery(page);
    const RequestOptions options = anyStatus();
    const HttpResponse response = co_await requestWithDomainFailover(QStringLiteral("GET"), QStringLiteral("artist.php"),
                                                                     _client, RequestBody(), options, query);
    co_return response;
}

namespace {
QVariantMap savedListQuery(const QString &userTag)
{
    return {{QStringLiteral("user_tag"), userTag}, {QStringLiteral("type"), QStringLiteral("get")},
            {QStringLiteral("version"), appBuildNumber()}};
}

RequestOptions savedListOptions()
{
    RequestOptions options = anyStatus();
    options.responseType = ResponseType::text;
    return options;
}
} // namespace

QCoro::Task<HttpResponse> HomeDataGetter::getFavorites(QString userTag)
{
    return postSavedList(QStringLiteral("user_favorite.php"), std::move(userTag));
}

QCoro::Task<HttpResponse> HomeDataGetter::getBookmarks(QString userTag)
{
    return postSavedList(QStringLiteral("user_bookmark.php"), std::move(userTag));
}

QCoro::Task<HttpResponse> HomeDataGetter::postSavedList(QString script, QString userTag)
{
    // The user tag travels in the query; the POST body stays empty.
    const QVariantMap query = savedListQuery(userTag);
    const RequestOptions options = savedListOptions();
    const HttpResponse response =
        co_await requestWithDomainFailover(QStringLiteral("POST"), script, _client, RequestBody(), options, query);
    co_return response;
}

QCoro::Task<std::optional<HttpResponse>> HomeDataGetter::fetchConfigCandidate(QString url)
{
    try {
        RequestOptions request;
        request.method = QStringLiteral("GET");
        request.path = url;
        request.responseType = ResponseType::text;
        request.sendTimeoutMs = candidateTimeoutMs;
        request.receiveTimeoutMs = candidateTimeoutMs;
        // Lets a non-200 answer reach the status check below, where it counts as unusable without
        // being logged as an exception.
        request.validateStatus = [](int) { return true; };
        HttpResponse response = co_await _client.fetch(request);
        if (response.statusCode != 200)
            co_return std::nullopt;
        const std::optional<QString> text = configText(response.data);
        if (!text || !isUsableConfig(*text))
            co_return std::nullopt;
        // Both forms of the body get the same trimmed text, so a reader of either sees exactly
        // what was checked.
        response.body = text->toUtf8();
        response.data = *text;
        co_return response;
    } catch (...) {
        // A failed candidate is only logged, since another URL may still win the race.
        debugLog(QStringLiteral("⚠️ Config candidate %1 failed: %2")
                     .arg(url, describeException(std::current_exception())));
    }
    co_return std::nullopt;
}

QCoro::Task<HttpResponse> HomeDataGetter::raceConfig(QStringList urls)
{
    if (urls.isEmpty())
        throw raceFailure(QString(), noConfigUrlMessage());
    const QString firstUrl = urls.first();
    // Shared ownership keeps the state alive for candidates and the timer that resume after this
    // coroutine has already returned.
    auto race = std::make_shared<ConfigRace>();
    race->pending = int(urls.size());
    for (const QString &url : urls) {
        // The lambda captures nothing and takes its values as parameters, because parameters are
        // copied into the coroutine frame while captures would die with the temporary lambda.
        [](HomeDataGetter *getter, std::shared_ptr<ConfigRace> state, QString candidate) -> QCoro::Task<> {
            std::optional<HttpResponse> answer;
            try {
                answer = co_await getter->fetchConfigCandidate(candidate);
            } catch (...) {
                // fetchConfigCandidate is virtual, so an override might throw. Counting that as no
                // answer keeps pending correct; otherwise the race would wait for its time limit.
                answer.reset();
            }
            // Once the race is decided, late answers must change neither winner nor pending, since
            // raceConfig reads both afterwards.
            if (state->signal.done)
                co_return;
            if (answer) {
                state->winner = std::move(answer);
                state->signal.finish();
                co_return;
            }
            // With three URLs, two unusable answers take pending from 3 to 1 and the race goes on;
            // a third makes it 0 and ends it without a winner.
            if (--state->pending == 0)
                state->signal.finish();
        }(this, race, url);
    }
    // No timer is needed when the candidates have settled the race without suspending.
    if (!race->signal.done) {
        [](std::shared_ptr<ConfigRace> state) -> QCoro::Task<> {
            co_await Clock::instance().delay(raceTimeoutMs);
            state->signal.finish();
        }(race);
    }
    co_await race->signal.next();
    if (race->winner) {
        const HttpResponse winner = *race->winner;
        co_return winner;
    }
    // Zero means each candidate failed; with no winner and a count above zero, the timer ended the
    // race.
    if (race->pending == 0)
        throw raceFailure(firstUrl, allConfigSourcesFailedMessage());
    throw raceFailure(firstUrl, configTimeoutMessage());
}

QCoro::Task<HttpResponse> HomeDataGetter::fetchConfig() { return fetchConfigFrom(configBootstrapUrls()); }

QCoro::Task<HttpResponse> HomeDataGetter::fetchConfigFrom(QStringList urls)
{
    // Checked outside the try block, so an empty list throws at once and does not fall back to the
    // stored configuration.
    if (urls.isEmpty())
        throw raceFailure(QString(), noConfigUrlMessage());
    std::exception_ptr failure;
    try {
        const HttpResponse response = co_await raceConfig(urls);
        co_return response;
    } catch (...) {
        failure = std::current_exception();
    }
    // The race's own exception is rethrown below only when no usable configuration is stored.
    if (const std::optional<HttpResponse> cached = cachedConfigResponse()) {
        logWarning(QStringLiteral("⚠️ Config bootstrap failed, using cached config."));
        const HttpResponse answer = *cached;
        co_return answer;
    }
    std::rethrow_exception(failure);
}

std::optional<QString> HomeDataGetter::configText(const QVariant &body)
{
    switch (JsonValue::kindOf(body)) {
    case JsonValue::Kind::Null:
        return std::nullopt;
    case JsonValue::Kind::Text: {
        const QString text = body.toString().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        return text;
    }
    default:
        return JsonValue::textForm(body);
    }
}

bool HomeDataGetter::isUsableConfig(const QString &text)
{
    const auto document = JsonValue::decodeObject(text.toUtf8());
    if (!document)
        return false;
    const QVariant inner = document->value(QStringLiteral("config"));
    if (JsonValue::kindOf(inner) != JsonValue::Kind::Map)
        return false;
    const QVariantMap config = inner.toMap();
    // A missing value counts as empty text, which fails the test for baseUrl but passes for
    // fileUrl. Surrounding blanks are ignored, yet "HTTP" in capitals is refused.
    const QString base = JsonValue::textForm(config.value(QStringLiteral("baseUrl"))).value_or(QString()).trimmed();
    const QString file = JsonValue::textForm(config.value(QStringLiteral("fileUrl"))).value_or(QString()).trimmed();
    return base.startsWith(QLatin1String("http")) && (file.isEmpty() || file.startsWith(QLatin1String("http")));
}

std::optional<HttpResponse> HomeDataGetter::cachedConfigResponse()
{
    const QVariant stored = localStoreRead(StoredKeys::remoteConfig);
    // Only a stored string is accepted; a value of another type counts as no cache.
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const auto text = configText(stored.toString());
    if (!text || !isUsableConfig(*text))
        return std::nullopt;
    HttpResponse response;
    response.statusCode = 200;
    // Status 200 lets callers handle this like a live answer, while the message and the
    // local-cache path still tell the two apart.
    response.statusMessage = QStringLiteral("OK (cache)");
    response.request.path = QStringLiteral("local-cache://config");
    response.url = QUrl(QStringLiteral("local-cache://config"));
    response.body = stored.toString().toUtf8();
    response.data = stored.toString();
    return response;
}

QCoro::Task<HttpResponse> HomeDataGetter::checkAppUpdate()
{
    auto &legacy = locator().get<SecureApiService>();
    // Initialisation is awaited before httpClient() is asked for the client used below.
    co_await legacy.init();
    const QVariantMap query{{QStringLiteral("type"), QStringLiteral("get")},
                            {QStringLiteral("version"), appBuildNumber()},
                            {QStringLiteral("platform"), appReleasePlatformParam()}};
    co_return co_await requestWithDomainFailover(QStringLiteral("POST"), QStringLiteral("update.php"),
                                                 legacy.httpClient(), RequestBody(), std::nullopt, query);
}
