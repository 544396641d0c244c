/*
 * Decodes the payload of a JSON web token and judges by its "exp" whether the token stays valid
 * long enough to use. Each decoding step that fails yields nothing, which isAccessTokenFresh
 * treats as not fresh.
 */
#include "app/core/api/access_token.h"

#include "platform/clock.h"
#include "platform/json_value.h"

#include <QStringDecoder>

#include <cmath>

std::optional<QVariantMap> decodeJwtPayload(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return std::nullopt;
    QByteArray encoded = parts.at(1).toLatin1();
    // Tokens usually omit the padding; this restores it, so 10 characters become 12 with two "=".
    while (encoded.size() % 4 != 0)
        encoded.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    // Stateless makes a character cut off at the end count as an error instead of being held for a
    // next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    return JsonValue::decodeObject(text.toUtf8());
}

bool isAccessTokenFresh(const std::optional<QString> &token)
{
    if (!token || token->trimmed().isEmpty())
        return false;
    const std::optional<QVariantMap> payload = decodeJwtPayload(*token);
    if (!payload)
        return false;
    const QVariant exp = payload->value(QStringLiteral("exp"));
    const JsonValue::Kind kind = JsonValue::kindOf(exp);
    if ((kind != JsonValue::Kind::Integer && kind != JsonValue::Kind::Real) || !std::isfinite(exp.toDouble()))
        return false;
    // Compared as doubles: "exp" may be any number, however large.
    const double expiresAtMs = std::trunc(exp.toDouble()) * 1000.0;
    const qint64 nowMs = Clock::instance().now().toUTC().toMSecsSinceEpoch();
    // "exp" is in seconds: 1000 gives 1000000 ms, so the token is fresh while now is below 880000
    // ms and stale from exactly then on.
    return double(nowMs + accessTokenFreshnessMarginMs) < expiresAtMs;
}
