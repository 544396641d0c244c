#pragma once

#include "app/core/models/search_model.h"
#include "app/core/resources/data_state.h"
#include "app/features/feature_search/data/models/search_params_query.h"

#include <QString>
#include <QCoro/QCoroTask>

#include <memory>

class SearchDataGetter;
struct HttpResponse;

// One page of text-search results from the server generation in force.
// Answers DataSuccess or DataFailed and never throws.
class SearchRepository
{
public:
    virtual ~SearchRepository() = default;
    virtual QCoro::Task<DataState<SearchModel>> search(SearchParamsQuery params) = 0;
};

class SearchReposityImpl : public SearchRepository
{
public:
    explicit SearchReposityImpl(std::shared_ptr<SearchDataGetter> dataGetter, int retryCount = 0);

    // v2: the registered V2SearchService; an empty page is a success with
    // the server's count. Legacy: "search.php", judged by its status: 200 is
    // read (a plain-text "0 results" is DataFailed "not found"), 503 is
    // DataFailed with its reason phrase at once. Other statuses, v2 failures
    // and failures of the request itself (no answer, a body that cannot be
    // read) are asked again while fewer than two retries were spent in this
    // run, then answered DataFailed with their text.
    QCoro::Task<DataState<SearchModel>> search(SearchParamsQuery params) override;

    // The retries spent so far; never reset, so at most two per run.
    int retryCount() const { return _retryCount; }

    static constexpr int maxRetries = 2;
    static QString notFoundMessage() { return QStringLiteral("not found"); }
    static QString networkUnavailableMessage() { return QStringLiteral("شبکه در دسترس نیست"); }

    // The legacy script's 200 answer: a JSON object is read as a SearchModel
    // (throws JsonTypeError when it cannot be); any other body is DataFailed
    // "not found" when it holds "0 results", and throws otherwise.
    static DataState<SearchModel> readLegacyAnswer(const HttpResponse &response);

private:
    std::shared_ptr<SearchDataGetter> _dataGetter;
    int _retryCount = 0;
};
