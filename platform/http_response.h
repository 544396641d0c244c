#pragma once

#include "platform/http_headers.h"
#include "platform/http_request.h"

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <memory>

class HttpBodyStream;

// An answer of the server with a status the request accepts (or, inside an
// HttpException of kind badResponse, one it refused).
struct HttpResponse
{
    int statusCode = 0;
    QString statusMessage;
    HttpHeaders headers;
    // The URL that answered, after redirects.
    QUrl url;
    // The whole body; empty for a streamed response.
    QByteArray body;
    // The body decoded by the response type: JSON as the tree of
    // JsonValue::decodeBody (whole numbers and reals kept apart; text that is
    // not JSON stays a string, a blank body is null), a string for text,
    // nothing (null) for bytes and streams.
    QVariant data;
    // Streamed responses only: the body, read chunk by chunk.
    std::shared_ptr<HttpBodyStream> stream;
    // The request that was answered.
    RequestOptions request;

    QString text() const { return QString::fromUtf8(body); }
};
