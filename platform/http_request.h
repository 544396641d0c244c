#pragma once

#include "platform/http_cancel_token.h"
#include "platform/http_headers.h"
#include "platform/multipart_form.h"

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// How a response body is handed back: decoded JSON, text, raw bytes, or a
// stream read chunk by chunk while it arrives.
enum class ResponseType { json, text, bytes, stream };

// How a request's path is joined to its base URL.
enum class PathMode {
    // URL text: a "?" in the path starts its query and a "#" its fragment.
    urlText,
    // The path exactly as given, for paths built from encoded segments: its
    // percent-escapes are kept, "?", "#" and every other character that
    // cannot stand in a path are percent-encoded, and a segment that is "."
    // or ".." in any spelling ("%2E%2E" too) is refused before anything is
    // sent, so no segment can walk out of the base. An absolute "http(s)://"
    // URL is still used as it stands.
    asGiven,
};

// The bounds on an answer when the request sets none.
namespace AnswerBounds {
// JSON and text bodies, and the error answer of a stream.
inline constexpr qint64 textBytes = 8 * 1024 * 1024;
// Byte bodies; a download that needs more asks for it.
inline constexpr qint64 byteBytes = 32 * 1024 * 1024;
// The whole answer may take this many receive time-outs.
inline constexpr int deadlineReceiveTimeouts = 3;
}

// The body of a request.
class RequestBody
{
public:
    enum class Kind { none, json, form, bytes, multipart };

    RequestBody() = default;
    // A JSON value. A string is sent as it stands (text that already is
    // JSON, or a plain text body).
    static RequestBody json(const QJsonValue &value);
    // application/x-www-form-urlencoded fields, in the given order.
    static RequestBody form(const QList<std::pair<QString, QString>> &fields);
    static RequestBody form(const QVariantMap &fields);
    static RequestBody bytes(const QByteArray &data, const QString &contentType = QString());
    static RequestBody multipart(const MultipartForm &form);

    Kind kind() const { return m_kind; }
    bool isEmpty() const { return m_kind == Kind::none; }
    QJsonValue jsonValue() const { return m_json; }
    QList<std::pair<QString, QString>> formFields() const { return m_form; }

    // The bytes on the wire and the content type they call for (empty when
    // the request's own header decides).
    QByteArray encoded() const;
    QString contentType() const;

private:
    Kind m_kind = Kind::none;
    QJsonValue m_json;
    QList<std::pair<QString, QString>> m_form;
    QByteArray m_bytes;
    QString m_contentType;
    std::shared_ptr<MultipartForm> m_multipart;
};

// One request as it travels through a client's interceptors. Fields left
// unset take the client's values when the request is fetched; a request that
// was fetched once (for example one that an error hook resends) keeps the
// values it was built with, its base URL included.
//
// The extras are shared by every copy of one request: marks that a hook sets
// while handling a resend are seen by the hook that started the resend.
class RequestOptions
{
public:
    RequestOptions();

    QString method = QStringLiteral("GET");
    // Empty: the client's base URL.
    QString baseUrl;
    // Relative to the base URL, or an absolute "http(s)://" URL that is used
    // as it stands. How a relative path is read follows `pathMode`.
    QString path;
    // Unset takes the client's mode.
    std::optional<PathMode> pathMode;
    // Values are sent as text; a list value repeats its key.
    QVariantMap queryParameters;
    HttpHeaders headers;
    RequestBody body;
    ResponseType responseType = ResponseType::json;
    // Milliseconds; unset takes the client's value, 0 means no limit.
    std::optional<int> connectTimeoutMs;
    std::optional<int> sendTimeoutMs;
    std::optional<int> receiveTimeoutMs;
    // How long the whole exchange may take, from its start (a wait for one of
    // the host's connections included) to the end of the body, however
    // steadily the answer trickles (the receive limit only bounds the gaps);
    // the time the body takes to go out is not counted. Unset: a multiple of
    // the receive limit for answers read whole, none for streams. 0 means no
    // limit.
    std::optional<int> answerDeadlineMs;
    // The largest body read whole; a longer one is cut off and fails as
    // badResponse "too large". Unset: the bound of AnswerBounds for the
    // response type; streams have none, as they are read chunk by chunk.
    // 0 means no limit.
    std::optional<qint64> maxBodyBytes;
    // Which statuses are answers; other statuses fail as badResponse. Unset
    // takes the client's test (200 to 299).
    std::function<bool(int)> validateStatus;
    HttpCancelToken cancelToken;

    QVariant extra(const QString &key, const QVariant &fallback = QVariant()) const;
    void setExtra(const QString &key, const QVariant &value);
    bool hasExtra(const QString &key) const;
    QVariantMap extras() const { return *m_extras; }
    // Gives this copy its own extras (for a new request built from an old one).
    void detachExtras();

    // The full URL: base and path joined with one "/", then the query. An
    // invalid URL when the path is refused (see pathRefusal()).
    QUrl uri() const;
    // Why the path cannot be sent in its mode, or empty when it can.
    QString pathRefusal() const;

    // The limits in force once the client's defaults are filled in.
    qint64 bodyLimit() const;
    int answerDeadline() const;

private:
    std::shared_ptr<QVariantMap> m_extras;
};
