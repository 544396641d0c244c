#pragma once

#include "platform/http_transport.h"

#include <QNetworkReply>

class QNetworkAccessManager;

// The transport over Qt's network access manager. Network managers are made
// once and live for the whole run (destroying one inside a coroutine
// crashes QCoro); see networkManager() for why there is one per trust
// profile.
class QtHttpTransport : public HttpTransport
{
public:
    static std::shared_ptr<QtHttpTransport> shared();

    void start(std::shared_ptr<HttpExchange> exchange) override;

    // The manager for one trust profile. Qt reuses an open connection for
    // any request to the same host and port whatever TLS configuration that
    // request asks for, so a client that trusts only its own anchors could
    // ride on a connection that another client validated against the system
    // store. Each profile therefore gets its own long-lived manager and with
    // it its own connection cache.
    static QNetworkAccessManager *networkManager(const HttpTlsConfig &tls);

    // The kind for a failure of Qt's network layer. `certificateRejected`:
    // the TLS layer reported certificate errors; `connected`: the connection
    // had been made when the failure came.
    static HttpErrorKind kindForNetworkError(QNetworkReply::NetworkError error, bool certificateRejected,
                                             bool connected);
};
