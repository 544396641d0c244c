#pragma once

#include "platform/http_client.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

#include <memory>

// What a client sent and what came back to it, by URL: a test waits for a
// late answer to have reached the client (instead of waiting for time), or
// sees that nothing was sent. Added after the client's own hooks, it sees a
// request once they have let it go, and an answer or a failure before the
// caller does.
class ClientTap : public HttpInterceptor
{
public:
    // A tap on `client` (a client's copies share its hooks).
    static std::shared_ptr<ClientTap> on(HttpClient client);

    // The requests sent, and the answers or failures received, whose URL path
    // is `path` and, when `query` is given, whose query holds it.
    int sent(const QString &path, const QString &query = QString()) const;
    int received(const QString &path, const QString &query = QString()) const;
    // The requests sent and not answered yet (a resend answers for the
    // request it repeats).
    int unanswered() const { return int(m_open.size()); }

    QCoro::Task<RequestOptions> onRequest(RequestOptions request) override;
    QCoro::Task<HttpResponse> onResponse(HttpResponse response) override;
    QCoro::Task<ErrorVerdict> onError(HttpException error, HttpClient client) override;

private:
    void answered(const RequestOptions &request);

    QList<QUrl> m_sent;
    QList<QUrl> m_received;
    QSet<int> m_open;
    int m_lastId = 0;
};
