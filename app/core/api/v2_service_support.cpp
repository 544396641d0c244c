/*
 * Gives the service classes their shared reads and checks. The client and the stored ids are
 * looked up at each call and not cached here, so a newly selected profile counts from the next
 * request on. The shape checks run on a decoded answer before its fields are read, and a mismatch
 * leaves as an exception.
 */
#include "app/core/api/v2_service_support.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "toolkit/service_registry.h"

using namespace RecordJson;

// The base class keeps the text as UTF-8 bytes, which message() decodes again, so characters
// outside Latin-1 survive.
ServiceStateError::ServiceStateError(const QString &message) : std::logic_error(message.toStdString()) {}

namespace V2Services {

LunaveoApiClient &apiClient()
{
    return locator().get<LunaveoApiClient>();
}

QString storedProfileId()
{
    return localStoreAsText(StoredKeys::v2ProfileId);
}

std::optional<QString> storedDeviceId()
{
    const QVariant value = localStoreRead(StoredKeys::v2DeviceId);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

QString wireContentType(const QString &contentType)
{
    return contentType == QLatin1String("session") ? QStringLiteral("series") : contentType;
}

QVariantMap requireObject(const QVariant &answer, const QString &record, const QString &what)
{
    if (kindOf(answer) != Kind::Map)
        throw typeError(record, what, QStringLiteral("an object"), answer);
    return answer.toMap();
}

QVariantList requireList(const QVariant &answer, const QString &record, const QString &what)
{
    if (kindOf(answer) != Kind::List)
        throw typeError(record, what, QStringLiteral("a list"), answer);
    return answer.toList();
}

QVariantList listAt(const QVariantMap &map, const QString &key, const QString &record)
{
    return optList(map, key, record).value_or(QVariantList());
}

QVariant firstPresent(const QVariantMap &map, std::initializer_list<const char *> keys)
{
    // The order of the keys is the order of preference.
    for (const char *key : keys) {
        const QVariant value = map.value(QString::fromLatin1(key));
        if (!isNull(value))
            return value;
    }
    return QVariant();
}

std::optional<QString> firstNonEmptyText(const QVariantMap &map, std::initializer_list<const char *> keys)
{
    for (const char *key : keys) {
        // Blanks count as empty: "  " under the first key sends the loop on to the next, and " a "
        // is returned as "a".
        const QString text = textFormAt(map, QString::fromLatin1(key)).value_or(QString()).trimmed();
        if (!text.isEmpty())
            return text;
    }
    return std::nullopt;
}

} // namespace V2Services
