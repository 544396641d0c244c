/*
 * Logs URLs as requests leave and as answers or failures return, pairing the two through an id
 * kept in the request's extras. onRequest() opens an id; onResponse() and onError() both close it
 * through answered(). Apart from that id, the hooks pass on what they were given.
 */
#include "tests/support/client_tap.h"

#include "platform/http_exception.h"

namespace {
// The mark a request carries from the tap to its answer.
const QString kTapId = QStringLiteral("clientTapId");

int matching(const QList<QUrl> &urls, const QString &path, const QString &query)
{
    int count = 0;
    for (const QUrl &url : urls) {
        // The path must match exactly, but the query only has to contain the text: "id=1" also
        // matches "id=12".
        if (url.path() == path && (query.isEmpty() || url.query(QUrl::FullyDecoded).contains(query)))
            ++count;
    }
    return count;
}
} // namespace

std::shared_ptr<ClientTap> ClientTap::on(HttpClient client)
{
    auto tap = std::make_shared<ClientTap>();
    client.addInterceptor(tap);
    return tap;
}

int ClientTap::sent(const QString &path, const QString &query) const { return matching(m_sent, path, query); }

int ClientTap::received(const QString &path, const QString &query) const
{
    return matching(m_received, path, query);
}

QCoro::Task<RequestOptions> ClientTap::onRequest(RequestOptions request)
{
    m_sent.append(request.uri());
    // A resend that still carries its id keeps it, so m_open holds one entry while m_sent counts
    // two.
    if (!request.extra(kTapId).isValid())
        request.setExtra(kTapId, ++m_lastId);
    m_open.insert(request.extra(kTapId).toInt());
    co_return request;
}

QCoro::Task<HttpResponse> ClientTap::onResponse(HttpResponse response)
{
    answered(response.request);
    co_return response;
}

QCoro::Task<ErrorVerdict> ClientTap::onError(HttpException error, HttpClient)
{
    answered(error.request());
    co_return ErrorVerdict::next(std::move(error));
}

void ClientTap::answered(const RequestOptions &request)
{
    m_received.append(request.uri());
    m_open.remove(request.extra(kTapId).toInt());
}
