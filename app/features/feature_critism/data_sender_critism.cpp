/*
 * Builds the feedback request and judges its answer. Text, build number and market become an
 * ordered query on the script's path, which is posted with domain failover.
 */
#include "app/features/feature_critism/data_sender_critism.h"

#include "app/core/config/api_base_url_resolver.h"
#include "app/core/config/app_settings.h"
#include "app/core/services/secure_api_service.h"
#include "app/core/utils/url_text.h"
#include "app/core/utils/utils.h"

QString feedbackMarket()
{
    // Trimming comes first, so a setting of blanks alone also falls back to the built-in market.
    const QString configured = ApiBaseUrlResolver::envRaw(AppSettings::feedbackMarketKey).trimmed();
    return configured.isEmpty() ? AppSettings::feedbackMarket : configured;
}

QList<QPair<QString, QString>> criticismQuery(const QString &text, const QString &version, const QString &market)
{
    // The spelling of the keys is part of the request; changing it changes what the script
    // receives.
    return {{QStringLiteral("critcism_type"), QStringLiteral("0")},
            {QStringLiteral("critcism_text"), text},
            {QStringLiteral("version"), version},
            {QStringLiteral("market"), market}};
}

// The test is case-sensitive and takes a prefix: "success 1" is accepted, "Success" and " success"
// are not.
bool isCriticismAccepted(const QString &body) { return body.startsWith(QLatin1String("success")); }

DataSenderCritism::DataSenderCritism(HttpClient client) : _client(std::move(client)) {}

QString DataSenderCritism::requestPath(const QString &text)
{
    // The text goes out as typed; every value is percent-encoded.
    return withOrderedQuery(QStringLiteral("criticism_reciver.php"),
                            criticismQuery(text, appBuildNumber(), feedbackMarket()));
}

QCoro::Task<HttpResponse> DataSenderCritism::send(QString text)
{
    const QString path = requestPath(text);
    RequestOptions options;
    options.responseType = ResponseType::text;
    const HttpResponse response =
        co_await requestWithDomainFailover(QStringLiteral("POST"), path, _client, RequestBody(), options);
    co_return response;
}
