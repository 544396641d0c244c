#pragma once

#include "platform/http_request.h"
#include "platform/http_response.h"

#include <QString>
#include <QVariant>

#include <exception>
#include <memory>
#include <optional>
#include <string>

// Why a request failed.
enum class HttpErrorKind {
    connectionTimeout, // the connection was not made in time
    sendTimeout,       // the request body stalled while being sent
    receiveTimeout,    // the answer stalled (before its head or between chunks)
    badCertificate,    // the server's certificate was refused
    badResponse,       // the server answered with a status the request refuses
    cancel,            // cancelled through its token, or its stream was closed
    connectionError,   // refused, reset, dropped or unresolvable connection
    unknown,           // anything else, including a refusal by a request hook
};

// "connectionTimeout", "badResponse", ...
QString httpErrorKindName(HttpErrorKind kind);

// The first bytes of an answer's body as text for a log: at most `maxBytes`
// of it, cut on a character boundary, with the values of token, secret, password
// and PIN fields, bearer credentials and anything shaped like a signed token
// blanked out.
QString answerExcerptForLog(const QByteArray &body, int maxBytes = 160);

// The one failure type of the HTTP layer.
class HttpException : public std::exception
{
public:
    HttpException(HttpErrorKind kind, const QString &message, const RequestOptions &request = RequestOptions(),
                  std::optional<HttpResponse> response = std::nullopt, const QString &cause = QString());

    // A status the request's test refused.
    static HttpException badResponse(const HttpResponse &response);
    // Any other exception, as kind unknown carrying its text.
    static HttpException fromOtherError(std::exception_ptr error, const RequestOptions &request);

    HttpErrorKind kind() const { return m_kind; }
    QString kindName() const { return httpErrorKindName(m_kind); }
    // What went wrong, in the client's words.
    QString message() const { return m_message; }
    // The underlying failure's own text (network layer, refused hook), if any.
    QString cause() const { return m_cause; }

    const RequestOptions &request() const { return m_request; }
    RequestOptions &request() { return m_request; }

    bool hasResponse() const { return bool(m_response); }
    const HttpResponse *response() const { return m_response.get(); }
    std::optional<int> statusCode() const;
    // The answer's body (decoded JSON where it is JSON), or null.
    QVariant responseData() const;

    // The server's "message" and "error_code" ("errorCode"), read at the top
    // of the answer or inside its "data" or "error" object. Empty when absent.
    QString serverMessage() const;
    QString errorCode() const;

    const char *what() const noexcept override { return m_what.c_str(); }

    // Reads a field of a server answer the lenient way described above.
    static QString readServerField(const QVariant &data, const QString &snakeName, const QString &camelName);

private:
    HttpErrorKind m_kind;
    QString m_message;
    QString m_cause;
    RequestOptions m_request;
    std::shared_ptr<const HttpResponse> m_response;
    std::string m_what;
};
