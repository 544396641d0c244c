#pragma once

#include "app/features/feature_search/data/models/search_params_query.h"
#include "platform/http_response.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QCoro/QCoroTask>

// The legacy text search: POST "search.php" through the domain failover,
// the record in the query (in the script's order) and no body. Each search
// goes out on a fresh client with default settings, as the script expects
// no app headers. Every status is an answer for the repository to judge; a
// request that reaches no base throws HttpException.
class SearchDataGetter
{
public:
    virtual ~SearchDataGetter() = default;

    virtual QCoro::Task<HttpResponse> search(SearchParamsQuery params);

    // "page", "query", "type", "zhanner", "imdb", "year", "version",
    // "advancedQuery", "support_area": absent values are left out, the
    // booleans written "true" / "false".
    static QList<QPair<QString, QString>> searchQuery(const SearchParamsQuery &params, const QString &version);

    static inline const QString scriptPath = QStringLiteral("search.php");
};
