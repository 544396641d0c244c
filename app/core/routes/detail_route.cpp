/*
 * Works out what the detail page receives from three sources: the opener's arguments, the path and
 * the query. screenArguments splits the location and calls routeValues, which picks a source for
 * each value and decodes the path tag with decodeUriComponent. No state is kept between calls.
 */
#include "app/core/routes/detail_route.h"

#include <QStringDecoder>
#include <QUrlQuery>

namespace DetailRoute {

namespace {
// A value of the opener's argument map counts when it is there and not null.
std::optional<QString> presentArgument(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd() || !it->isValid() || it->isNull())
        return std::nullopt;
    return it->toString();
}

int hexDigit(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

// Collects bytes first and decodes them as UTF-8 at the end, since one character may span several
// escapes: "%C3%A9" is a single "é". A plus sign stays a plus. Malformed input gives nullopt, not
// a partial result.
std::optional<QString> decodeUriComponent(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8[i];
        if (c != '%') {
            bytes.append(c);
            continue;
        }
        // Two digits must follow the percent sign, so a text ending in "%4" is refused.
        if (i + 2 >= utf8.size())
            return std::nullopt;
        const int high = hexDigit(QChar::fromLatin1(utf8[i + 1]));
        const int low = hexDigit(QChar::fromLatin1(utf8[i + 2]));
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    // Stateless makes a sequence cut off at the end an error instead of holding it for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

RouteValues routeValues(const QVariantMap &arguments, const QString &rawPathTag, const QVariantMap &query)
{
    RouteValues out;
    // A tag of blanks alone counts as missing, and the path is used instead.
    const QString argumentTag = presentArgument(arguments, QStringLiteral("tag")).value_or(QString()).trimmed();
    if (!argumentTag.isEmpty())
        out.tag = argumentTag;
    else if (!rawPathTag.isEmpty())
        out.tag = decodeUriComponent(rawPathTag).value_or(rawPathTag);

    // Unlike the tag, an empty picture from the opener still counts and hides the one in the
    // query.
    if (const auto pic = presentArgument(arguments, QStringLiteral("pic")))
        out.pic = *pic;
    else
        out.pic = query.value(QStringLiteral("pic")).toString();

    if (const auto hero = presentArgument(arguments, QStringLiteral("heroTag")))
        out.heroTag = *hero;
    else
        out.heroTag = query.value(QStringLiteral("hero")).toString();
    return out;
}

QVariantMap screenArguments(const QString &location, const QVariantMap &arguments)
{
    // Split while still encoded, so a "%3F" inside the tag is not taken for the start of the
    // query.
    const qsizetype queryAt = location.indexOf(QLatin1Char('?'));
    const QString path = queryAt >= 0 ? location.left(queryAt) : location;
    QVariantMap query;
    if (queryAt >= 0) {
        const QUrlQuery q(location.mid(queryAt + 1));
        // When a name is repeated, the last value wins.
        for (const auto &item : q.queryItems(QUrl::FullyDecoded))
            query.insert(item.first, item.second);
    }
    // The last segment, still encoded: "/detail/a%20b" gives "a%20b", and a trailing slash gives
    // an empty tag.
    const QString rawTag = path.section(QLatin1Char('/'), -1);
    const RouteValues values = routeValues(arguments, rawTag, query);
    QVariantMap out{{QStringLiteral("tag"), values.tag},
                    {QStringLiteral("pic"), values.pic},
                    {QStringLiteral("heroTag"), values.heroTag}};
    for (const char *key : {"deepLinking", "commonTag", "type"}) {
        const QString name = QLatin1String(key);
        // Copied unchanged, even when null; an absent key stays absent.
        if (arguments.contains(name))
            out.insert(name, arguments.value(name));
    }
    return out;
}

} // namespace DetailRoute
