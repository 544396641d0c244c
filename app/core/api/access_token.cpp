#include "app/core/api/access_token.h"

#include "platform/clock.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

#include <cmath>

std::optional<QJsonObject> decodeJwtPayload(const QString &token)
{
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() < 2)
        return std::nullopt;
    QByteArray encoded = parts.at(1).toLatin1();
    while (encoded.size() % 4 != 0)
        encoded.append('=');
    const auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(*decoded);
    if (utf8.hasError())
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    return document.object();
}

bool isAccessTokenFresh(const std::optional<QString> &token)
{
    if (!token || token->trimmed().isEmpty())
        return false;
    const std::optional<QJsonObject> payload = decodeJwtPayload(*token);
    if (!payload)
        return false;
    const QJsonValue exp = payload->value(QStringLiteral("exp"));
    if (!exp.isDouble() || !std::isfinite(exp.toDouble()))
        return false;
    // Compared as doubles: "exp" may be any number, however large.
    const double expiresAtMs = std::trunc(exp.toDouble()) * 1000.0;
    const qint64 nowMs = Clock::instance().now().toUTC().toMSecsSinceEpoch();
    return double(nowMs + accessTokenFreshnessMarginMs) < expiresAtMs;
}
