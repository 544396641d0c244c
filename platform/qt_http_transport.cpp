/*
 * Carries one HTTP exchange over Qt. start() turns the wire request into a Qt request, picks the
 * manager for its trust profile and connects the reply's signals to the exchange. From then on the
 * signals drive everything: the head is handed over once, pieces of body follow, and the finished
 * signal ends the exchange with finish() or fail(). Qt's errors are first sorted into answers with
 * a failing status and real failures; only the latter get a kind and a message.
 */
#include "platform/qt_http_transport.h"

#include <QCoreApplication>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QSslError>

std::shared_ptr<QtHttpTransport> QtHttpTransport::shared()
{
    static const auto transport = std::make_shared<QtHttpTransport>();
    return transport;
}

QNetworkAccessManager *QtHttpTransport::networkManager(const HttpTlsConfig &tls)
{
    // Never destroyed: they live as long as the process.
    static QHash<QByteArray, QNetworkAccessManager *> managers;
    const QByteArray key = tls.profileKey();
    // The reference is the hash's own slot, null when the key is new, so the assignment below also
    // stores the manager. The hash has no lock, so calls must come from one thread.
    QNetworkAccessManager *&manager = managers[key];
    if (!manager)
        manager = new QNetworkAccessManager();
    return manager;
}

namespace {
// How much of an answer Qt holds before the client takes it.
constexpr qint64 readBufferBytes = 1024 * 1024;

// Qt numbers content errors 201 to 299 and server errors 401 to 499. A 404 answer arrives as
// ContentNotFoundError, 203, and passes; a refused connection is 1 and does not.
bool isStatusError(QNetworkReply::NetworkError error)
{
    // Qt reports 4xx and 5xx answers as errors of these ranges (400 as an
    // invalid protocol operation); for us they are answers and the request's
    // status test decides.
    const int code = int(error);
    return (code >= 201 && code <= 299) || (code >= 401 && code <= 499)
           || error == QNetworkReply::ProtocolInvalidOperationError;
}

HttpHeaders headersOf(const QNetworkReply *reply)
{
    HttpHeaders headers;
    for (const auto &[name, value] : reply->rawHeaderPairs())
        headers.set(QString::fromLatin1(name), QString::fromUtf8(value));
    return headers;
}

// A few Qt errors have their own wording; the rest fall back to a sentence chosen by kind.
QString failureMessage(QNetworkReply::NetworkError error, HttpErrorKind kind, const QUrl &url)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Connection refused");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("The server closed the connection");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Failed host lookup: ") + url.host();
    default:
        break;
    }
    switch (kind) {
    case HttpErrorKind::badCertificate:
        return QStringLiteral("The TLS handshake failed: the server's certificate was refused");
    case HttpErrorKind::connectionError:
        return QStringLiteral("The connection failed");
    default:
        return QStringLiteral("The request failed");
    }
}

// Carries what the sslErrors handler saw over to the finished handler.
struct ReplyState
{
    bool certificateRejected = false;
    QString certificateErrors;
};

// Several signal handlers call this, since any of them may be the first to see the status. The
// head is set once, and a reply without a status leaves the exchange as it was.
void deliverHead(HttpExchange &exchange, QNetworkReply *reply)
{
    if (exchange.hasHead())
        return;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return;
    exchange.setHead(status.toInt(), reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                     headersOf(reply), reply->url());
}
}

void QtHttpTransport::start(std::shared_ptr<HttpExchange> exchange)
{
    const HttpWireRequest &wire = exchange->request();
    QNetworkRequest request(wire.url);
    for (const auto &[name, value] : wire.headers.entries())
        request.setRawHeader(name.toLatin1(), value.toUtf8());
    // Redirects are followed, except from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (wire.url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
        // Setting the anchors replaces the default certificate list, so the system's authorities
        // do not count for such a profile.
        if (!wire.tls.usesSystemTrust())
            ssl.setCaCertificates(wire.tls.anchors());
        request.setSslConfiguration(ssl);
    }

    QNetworkAccessManager *manager = networkManager(wire.tls);
    QNetworkReply *reply = nullptr;
    const QByteArray method = wire.method.toUpper();
    // Qt's get() and deleteResource() are called without a body, so a GET or DELETE that has one
    // goes out through sendCustomRequest(), as does a method such as PATCH.
    if (method == "GET" && wire.body.isEmpty())
        reply = manager->get(request);
    else if (method == "HEAD")
        reply = manager->head(request);
    else if (method == "POST")
        reply = manager->post(request, wire.body);
    else if (method == "PUT")
        reply = manager->put(request, wire.body);
    else if (method == "DELETE" && wire.body.isEmpty())
        reply = manager->deleteResource(request);
    else
        reply = manager->sendCustomRequest(request, method, wire.body);

    // Qt's own buffer is bounded too: without a bound its network thread
    // reads an answer as fast as it comes, whatever the client keeps of it,
    // and a huge answer sits whole in memory before the client can stop it.
    reply->setReadBufferSize(readBufferBytes);

    auto state = std::make_shared<ReplyState>();
    HttpExchange *raw = exchange.get();
    QPointer<QNetworkReply> guard(reply);
    // The pointer is guarded because the exchange may outlive the reply; once the reply is
    // deleted, an abort does nothing.
    exchange->setAbortHandler([guard] {
        if (guard)
            guard->abort();
    });

    // Each connection keeps the exchange alive until the reply is gone.
    QObject::connect(reply, &QNetworkReply::encrypted, raw, [exchange] { exchange->markConnected(); });
    QObject::connect(reply, &QNetworkReply::requestSent, raw, [exchange] { exchange->markRequestSent(); });
    QObject::connect(reply, &QNetworkReply::uploadProgress, raw,
                     [exchange](qint64 sent, qint64 total) { exchange->markUploadProgress(sent, total); });
    // Nothing here tells Qt to ignore these errors, so the handshake fails and finished follows;
    // the reasons are kept for the failure reported then.
    QObject::connect(reply, &QNetworkReply::sslErrors, raw, [state](const QList<QSslError> &errors) {
        state->certificateRejected = true;
        QStringList texts;
        for (const QSslError &error : errors)
            texts.append(error.errorString());
        state->certificateErrors = texts.join(QStringLiteral("; "));
    });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, raw, [exchange, reply] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A redirect that Qt follows is not the answer.
        if (status >= 300 && status < 400 && reply->hasRawHeader("Location"))
            return;
        deliverHead(*exchange, reply);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, raw, [exchange, reply] {
        // The head must reach the exchange before the first piece of body.
        deliverHead(*exchange, reply);
        exchange->appendBody(reply->readAll());
    });
    QObject::connect(reply, &QNetworkReply::finished, raw, [exchange, reply, state] {
        // The reply is still emitting this signal, so it is deleted later from the event loop. Its
        // connections, and their hold on the exchange, go with it.
        reply->deleteLater();
        const QNetworkReply::NetworkError error = reply->error();
        const bool answered = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        // An error in the status ranges counts as an answer only if a status did arrive. A 503
        // with its body ends in finish(), while a connection lost halfway through a body goes to
        // fail() although the head was delivered.
        if (error == QNetworkReply::NoError || (answered && isStatusError(error))) {
            deliverHead(*exchange, reply);
            exchange->appendBody(reply->readAll());
            if (exchange->hasHead())
                exchange->finish();
            else
                exchange->fail(HttpErrorKind::connectionError, QStringLiteral("The connection closed without an answer"));
            return;
        }
        const HttpErrorKind kind =
            QtHttpTransport::kindForNetworkError(error, state->certificateRejected, exchange->isConnected());
        QString cause = reply->errorString();
        if (!state->certificateErrors.isEmpty())
            cause += QStringLiteral(" (") + state->certificateErrors + QLatin1Char(')');
        exchange->fail(kind, failureMessage(error, kind, reply->url()), cause);
    });
}

// Only a time-out depends on `connected`, and a refused certificate changes only the handshake and
// default cases.
HttpErrorKind QtHttpTransport::kindForNetworkError(QNetworkReply::NetworkError error, bool certificateRejected,
                                                   bool connected)
{
    switch (error) {
    case QNetworkReply::NoError:
        return HttpErrorKind::unknown;
    case QNetworkReply::OperationCanceledError:
        return HttpErrorKind::cancel;
    case QNetworkReply::TimeoutError:
        return connected ? HttpErrorKind::receiveTimeout : HttpErrorKind::connectionTimeout;
    case QNetworkReply::SslHandshakeFailedError:
        return certificateRejected ? HttpErrorKind::badCertificate : HttpErrorKind::connectionError;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::UnknownProxyError:
        return HttpErrorKind::connectionError;
    default:
        // With a certificate already refused, a later failure is still that.
        return certificateRejected ? HttpErrorKind::badCertificate : HttpErrorKind::unknown;
    }
}
