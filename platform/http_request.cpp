/*
 * Turns the description of a request into what is sent: body bytes, content type, URL and the
 * limits in force. A RequestBody is a tagged value: its factories set the kind together with the
 * members that encoded() and contentType() read for that kind. uri() and pathRefusal() apply the
 * same dot-segment test, one giving an invalid URL and the other the reason. Copies of a
 * RequestOptions share one extras map until detachExtras() gives a copy its own.
 */
#include "platform/http_request.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <limits>

RequestBody RequestBody::json(const QJsonValue &value)
{
    RequestBody body;
    body.m_kind = Kind::json;
    body.m_json = value;
    return body;
}

RequestBody RequestBody::form(const QList<std::pair<QString, QString>> &fields)
{
    RequestBody body;
    body.m_kind = Kind::form;
    body.m_form = fields;
    return body;
}

RequestBody RequestBody::form(const QVariantMap &fields)
{
    QList<std::pair<QString, QString>> list;
    // Fields come out in key order, as the map is sorted. An invalid value turns into an empty
    // string and its field is still sent, unlike in encodeQuery().
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        list.append({it.key(), it.value().toString()});
    return form(list);
}

RequestBody RequestBody::bytes(const QByteArray &data, const QString &contentType)
{
    RequestBody body;
    body.m_kind = Kind::bytes;
    body.m_bytes = data;
    body.m_contentType = contentType;
    return body;
}

RequestBody RequestBody::multipart(const MultipartForm &form)
{
    RequestBody body;
    body.m_kind = Kind::multipart;
    // The form is copied once here; copies of this body then share that one object.
    body.m_multipart = std::make_shared<MultipartForm>(form);
    return body;
}

namespace {
QByteArray formEncode(const QString &text)
{
    // A blank becomes "%20" rather than "+", and "&" or "=" inside a name or value is escaped, so
    // the separators added by encoded() stay unambiguous.
    return QUrl::toPercentEncoding(text);
}
}

QByteArray RequestBody::encoded() const
{
    switch (m_kind) {
    case Kind::none:
        return QByteArray();
    case Kind::json:
        if (m_json.isString())
            return m_json.toString().toUtf8();
        if (m_json.isObject())
            return QJsonDocument(m_json.toObject()).toJson(QJsonDocument::Compact);
        if (m_json.isArray())
            return QJsonDocument(m_json.toArray()).toJson(QJsonDocument::Compact);
        {
            // A bare number, boolean or null: written through a one-element array.
            QByteArray wrapped = QJsonDocument(QJsonArray{m_json}).toJson(QJsonDocument::Compact);
            // QJsonDocument takes only an object or array at its top. For true the array is
            // "[true]", six bytes, and the middle four are what is sent.
            return wrapped.mid(1, wrapped.size() - 2);
        }
    case Kind::form: {
        QByteArray out;
        for (const auto &[name, value] : m_form) {
            if (!out.isEmpty())
                out += '&';
            out += formEncode(name) + '=' + formEncode(value);
        }
        return out;
    }
    case Kind::bytes:
        return m_bytes;
    case Kind::multipart:
        return m_multipart->encode();
    }
    return QByteArray();
}

QString RequestBody::contentType() const
{
    switch (m_kind) {
    case Kind::none:
    case Kind::json:
        return QString();
    case Kind::form:
        return QStringLiteral("application/x-www-form-urlencoded");
    case Kind::bytes:
        return m_contentType;
    case Kind::multipart:
        return m_multipart->contentType();
    }
    return QString();
}

RequestOptions::RequestOptions() : m_extras(std::make_shared<QVariantMap>()) {}

QVariant RequestOptions::extra(const QString &key, const QVariant &fallback) const
{
    return m_extras->value(key, fallback);
}

void RequestOptions::setExtra(const QString &key, const QVariant &value)
{
    m_extras->insert(key, value);
}

bool RequestOptions::hasExtra(const QString &key) const
{
    return m_extras->contains(key);
}

void RequestOptions::detachExtras()
{
    // Starts from the current values; from here on setExtra() on this copy no longer reaches the
    // others.
    m_extras = std::make_shared<QVariantMap>(*m_extras);
}

namespace {
bool isAbsoluteUrl(const QString &path)
{
    return path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

QByteArray encodeQuery(const QVariantMap &query)
{
    QByteArray out;
    auto add = [&out](const QString &key, const QVariant &value) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value.toString());
    };
    for (auto it = query.cbegin(); it != query.cend(); ++it) {
        // A list {"id": [1, 2]} gives "id=1&id=2", and an empty list adds nothing at all.
        if (it.value().typeId() == QMetaType::QVariantList || it.value().typeId() == QMetaType::QStringList) {
            for (const QVariant &item : it.value().toList())
                add(it.key(), item);
        } else if (!it.value().isValid()) {
            // An invalid value leaves its key out, while an empty string still sends "key=".
            continue;
        } else {
            add(it.key(), it.value());
        }
    }
    return out;
}
}

namespace {
bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Characters that stand in a path as they are: the unreserved ones, the
// sub-delimiters, ":", "@" and the "/" between segments.
bool isPathCharacter(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("-._~!$&'()*+,;=:@/").contains(c);
}

// The path for the wire: escapes already in it are kept, anything else that
// cannot stand in a path ("?", "#", "%" without two hex digits, blanks,
// non-ASCII text) is escaped.
QByteArray pathAsGiven(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    QByteArray out;
    out.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        // Both following bytes must exist and be hex digits: "%2F" passes through whole, but the
        // "%" ending "100%" becomes "%25".
        if (c == '%' && i + 2 < utf8.size() && isHexDigit(utf8.at(i + 1)) && isHexDigit(utf8.at(i + 2))) {
            out += utf8.mid(i, 3);
            i += 2;
        } else if (isPathCharacter(c)) {
            out += c;
        } else {
            out += '%';
            // The cast keeps bytes above 127 from turning negative, and the padding guarantees two
            // digits: "é" is the bytes C3 A9 and leaves as "%C3%A9", a tab as "%09".
            out += QByteArray::number(uchar(c), 16).rightJustified(2, '0').toUpper();
        }
    }
    return out;
}

// Whether a segment of an encoded path is "." or ".." once decoded: URL
// parsers decode "%2E" to "." before they resolve dot segments.
bool isDotSegment(const QByteArray &segment)
{
    // Decoding happens once, so "%2e." counts as "..", while "..." and "a.." are ordinary
    // segments.
    const QByteArray decoded = QByteArray::fromPercentEncoding(segment);
    return decoded == "." || decoded == "..";
}

bool hasDotSegment(const QByteArray &encodedPath)
{
    const QList<QByteArray> segments = encodedPath.split('/');
    return std::any_of(segments.cbegin(), segments.cend(), isDotSegment);
}
}

QString RequestOptions::pathRefusal() const
{
    // An unset mode counts as urlText, here and in uri(), so both methods agree on which paths are
    // tested.
    if (pathMode.value_or(PathMode::urlText) != PathMode::asGiven || isAbsoluteUrl(path))
        return QString();
    if (hasDotSegment(pathAsGiven(path)))
        return QStringLiteral("The request path has a \".\" or \"..\" segment");
    return QString();
}

QUrl RequestOptions::uri() const
{
    const QByteArray query = encodeQuery(queryParameters);
    if (pathMode.value_or(PathMode::urlText) == PathMode::asGiven && !isAbsoluteUrl(path)) {
        const QByteArray encodedPath = pathAsGiven(path);
        if (hasDotSegment(encodedPath))
            return QUrl();
        // The base is encoded first because the path and query are appended to it as encoded
        // bytes.
        QByteArray url = QUrl(baseUrl, QUrl::TolerantMode).toEncoded();
        if (!encodedPath.isEmpty()) {
            if (url.endsWith('/'))
                url.chop(1);
            // With the base's last "/" removed, exactly one is put between the parts: a base
            // ending in "/api/" and the path "users/a b" end in "/api/users/a%20b".
            url += encodedPath.startsWith('/') ? encodedPath : '/' + encodedPath;
        }
        if (!query.isEmpty())
            url += '?' + query;
        // Every part is encoded by now, so the parser is not asked to correct anything.
        return QUrl::fromEncoded(url, QUrl::StrictMode);
    }

    QString url = path;
    if (!isAbsoluteUrl(path)) {
        url = baseUrl;
        if (!path.isEmpty()) {
            if (url.endsWith(QLatin1Char('/')))
                url.chop(1);
            url += path.startsWith(QLatin1Char('/')) ? path : QLatin1Char('/') + path;
        }
    }
    // A urlText path may bring its own query: "list?page=2" is continued with "&", a plain "list"
    // with "?".
    if (!query.isEmpty())
        url += (url.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) + QString::fromLatin1(query);
    return QUrl(url, QUrl::TolerantMode);
}

qint64 RequestOptions::bodyLimit() const
{
    // A negative limit is raised to 0, which stands for no limit.
    if (maxBodyBytes)
        return std::max<qint64>(0, *maxBodyBytes);
    switch (responseType) {
    case ResponseType::json:
    case ResponseType::text:
        return AnswerBounds::textBytes;
    case ResponseType::bytes:
        return AnswerBounds::byteBytes;
    case ResponseType::stream:
        return 0;
    }
    return AnswerBounds::textBytes;
}

int RequestOptions::answerDeadline() const
{
    if (answerDeadlineMs)
        return std::max(0, *answerDeadlineMs);
    if (responseType == ResponseType::stream)
        return 0;
    // Without a receive limit there is nothing to multiply, so the answer has no deadline either.
    const int receive = receiveTimeoutMs.value_or(0);
    if (receive <= 0)
        return 0;
    // Dividing first avoids an int overflow: 30000 ms gives 90000 ms, while anything above
    // 715827882 ms is held at the largest int.
    return receive > std::numeric_limits<int>::max() / AnswerBounds::deadlineReceiveTimeouts
               ? std::numeric_limits<int>::max()
               : receive * AnswerBounds::deadlineReceiveTimeouts;
}
