#pragma once

#include <QString>
#include <QVariantMap>

#include <optional>

// The payload of a JSON web token: the second "."-separated part, base64url
// decoded (padding optional), as a JSON object. Nothing for anything else.
std::optional<QVariantMap> decodeJwtPayload(const QString &token);

// The token's "exp" lies more than two minutes ahead of now (UTC). A blank
// token, or one without a readable numeric "exp", is not fresh.
bool isAccessTokenFresh(const std::optional<QString> &token);

// How long before its expiry a token already counts as stale.
inline constexpr qint64 accessTokenFreshnessMarginMs = 120 * 1000;
