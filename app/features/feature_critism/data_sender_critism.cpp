#include "app/features/feature_critism/data_sender_critism.h"

#include "app/core/config/api_base_url_resolver.h"
#include "app/core/config/app_settings.h"
#include "app/core/services/secure_api_service.h"
#include "app/core/utils/utils.h"
#include "app/features/feature_detail_page/data/data_source/video_detail_data_getter.h"
#include "app/features/feature_detail_page/presentation/detail_page_rules.h"

QString feedbackMarket()
{
    const QString configured = ApiBaseUrlResolver::envRaw(AppSettings::feedbackMarketKey).trimmed();
    return configured.isEmpty() ? AppSettings::feedbackMarket : configured;
}

DataSenderCritism::DataSenderCritism(HttpClient client) : _client(std::move(client)) {}

QString DataSenderCritism::requestPath(const QString &text)
{
    // The text goes out as typed; every value is percent-encoded.
    return VideoDetailDataGetter::scriptWithQuery(QStringLiteral("criticism_reciver.php"),
                                                  DetailPageRules::criticismQuery(text, appBuildNumber(), feedbackMarket()));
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
