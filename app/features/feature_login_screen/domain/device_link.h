#pragma once

#include <QString>

#include <optional>

// A television or box link request: the stored user tag, the token of a
// scanned code (may be empty) and the typed or scanned code (may be empty).
struct CheckDeviceStatusParams
{
    QString userTag;
    QString token;
    QString tokenId;

    // The code the v2 pairing sends: the trimmed code when there is one,
    // else the trimmed token.
    QString effectiveCode() const;
};

// Exactly six ASCII digits once trimmed.
bool isValidTvCode(const QString &text);

// What a scanned QR code holds: a JSON object's "code" (as both token and
// code), its "token" with "token_id" as the code, or the plain text as the
// token.
struct DeviceQrPayload
{
    std::optional<QString> token;
    std::optional<QString> code;
    bool operator==(const DeviceQrPayload &) const = default;
};
DeviceQrPayload parseDeviceQrPayload(const std::optional<QString> &scanned);
