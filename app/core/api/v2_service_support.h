#pragma once

#include "app/core/utils/record_json.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

class LunaveoApiClient;

// What the v2 service classes share: their state error, the stored profile
// and device ids they read at each call, and the shape checks of answers.

// A request that cannot be made in the current state (no profile selected,
// signed out) or an answer that cannot be used; the message is meant for the
// screens, which map it to their own texts.
class ServiceStateError : public std::logic_error
{
public:
    explicit ServiceStateError(const QString &message);

    QString message() const { return QString::fromUtf8(what()); }
};

namespace V2Services {

// The registered API client.
LunaveoApiClient &apiClient();

// The key of the selected profile in request bodies and queries.
inline const QString profileIdField = QStringLiteral("profile_id");

// The selected profile ("v2_profile_id") as text; empty when none is stored.
QString storedProfileId();
// The stored device id ("v2_device_id") as text; nothing when the key is
// missing (a stored empty text is kept).
std::optional<QString> storedDeviceId();

// The content type as the wire says it: "session" (the app's series) is
// "series"; every other word goes unchanged.
QString wireContentType(const QString &contentType);

// The answer as an object, else JsonTypeError naming `record` and `what`.
QVariantMap requireObject(const QVariant &answer, const QString &record, const QString &what);
// The answer as a list, else JsonTypeError.
QVariantList requireList(const QVariant &answer, const QString &record, const QString &what);
// The list under `key`: empty when the key is absent or null; JsonTypeError
// for any other value that is not a list.
QVariantList listAt(const QVariantMap &map, const QString &key, const QString &record);

// The first value among `keys` that is present (not absent, not null).
QVariant firstPresent(const QVariantMap &map, std::initializer_list<const char *> keys);
// The first non-empty trimmed text form among `keys`; nothing when none.
std::optional<QString> firstNonEmptyText(const QVariantMap &map, std::initializer_list<const char *> keys);

} // namespace V2Services
