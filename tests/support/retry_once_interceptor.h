#pragma once

#include "platform/http_client.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <utility>

// On a 401, sets a fresh token (refreshing nothing) and resends once through
// the whole pipeline; the "retried" mark keeps a second 401 from looping.
// requestHookRuns counts the requests that passed its request hook.
class RetryOnceInterceptor : public HttpInterceptor
{
public:
    int requestHookRuns = 0;
    QCoro::Task<RequestOptions> onRequest(RequestOptions request) override
    {
        ++requestHookRuns;
        co_return request;
    }
    QCoro::Task<ErrorVerdict> onError(HttpException error, HttpClient client) override
    {
        if (error.statusCode() != 401 || error.request().extra(QStringLiteral("retried")).toBool())
            co_return ErrorVerdict::next(std::move(error));
        RequestOptions again = error.request();
        again.setExtra(QStringLiteral("retried"), true);
        again.headers.set(QStringLiteral("Authorization"), QStringLiteral("Bearer fresh"));
        std::optional<HttpException> resendFailure;
        try {
            co_return ErrorVerdict::resolve(co_await client.fetch(again));
        } catch (const HttpException &failure) {
            resendFailure = failure;
        }
        co_return ErrorVerdict::next(*resendFailure);
    }
};
