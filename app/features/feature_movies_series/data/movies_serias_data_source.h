#pragma once

#include "platform/http_client.h"
#include "platform/http_response.h"

#include <QVariantMap>
#include <QCoro/QCoroTask>

// The legacy scripts of the films and series pages, through the domain
// failover. Every status is an answer for the repository to judge.
class MoviesSeriasDataSource
{
public:
    explicit MoviesSeriasDataSource(HttpClient client = HttpClient()) : m_client(std::move(client)) {}
    virtual ~MoviesSeriasDataSource() = default;

    // POST "home.php" with "typePage" "video", the page, an empty "showType"
    // and "q", the stored "user_tag" and "support_area" true.
    virtual QCoro::Task<HttpResponse> fetchMoviesPage(int page);
    // The same with "typePage" "session".
    virtual QCoro::Task<HttpResponse> fetchSeriesPage(int page);
    // POST "movies_serias.php" with "type" "getShowType".
    virtual QCoro::Task<HttpResponse> fetchShowTypes();

    static QVariantMap pageQuery(const QString &typePage, int page);

private:
    QCoro::Task<HttpResponse> post(QString script, QVariantMap query);

    HttpClient m_client;
};
