/*
 * Keeps the last home layout in the key-value store under a key built from the stored profile id
 * and the mature-content choice, so changing either one leads to a different entry. The write
 * wraps the layout with the clock's time, and the read checks that time before it parses the
 * payload. Both build the key at the moment of the call, while clearing builds both variants
 * itself and so does not depend on the current choice. Outside v2 mode reads and writes return at
 * once, but clearing still runs.
 */
#include "app/core/services/home_layout_cache.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/services/local_store.h"
#include "app/core/services/splash_bootstrap_service.h"
#include "app/core/utils/record_json.h"
#include "app/core/services/mature_content_preferences_service.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/key_value_store.h"
#include "toolkit/async.h"
#include "app/core/services/stored_keys.h"

namespace {
const QString savedAtKey = QStringLiteral("saved_at_ms");
const QString payloadKey = QStringLiteral("payload");

QString profilePart()
{
    const QVariant stored = KeyValueStore::instance().read(StoredKeys::v2ProfileId);
    const auto text = RecordJson::textForm(stored);
    if (!text || text->isEmpty())
        return QStringLiteral("guest");
    return *text;
}

QString keyFor(const QString &mature)
{
    return QStringLiteral("home_layout_v4_ios_") + profilePart() + QLatin1Char('_') + mature;
}

int rowCount(const HomeCatagory &layout)
{
    return layout.data && layout.data->rows ? int(layout.data->rows->size()) : 0;
}
} // namespace

QString HomeLayoutCache::cacheKey()
{
    return keyFor(MatureContentPreferencesService().matureAllowed());
}

QCoro::Task<> HomeLayoutCache::write(HomeCatagory layout)
{
    if (!useV2Api())
        co_return;
    try {
        const QString key = cacheKey();
        const QVariantMap entry{
            {savedAtKey, Clock::instance().nowMs()},
            {payloadKey, layout.toJson().toVariantMap()},
        };
        co_await localStoreWrite(key, entry);
        debugLog(QStringLiteral("💾 [HomeLayoutCache] wrote %1 (%2 rows)").arg(key).arg(rowCount(layout)));
    } catch (...) {
        logWarning(QStringLiteral("HomeLayoutCache.write failed: ") + describeException(std::current_exception()));
    }
}

std::optional<HomeCatagory> HomeLayoutCache::read()
{
    if (!useV2Api())
        return std::nullopt;
    try {
        const QVariant value = localStoreRead(cacheKey());
        // An absent key reads as an invalid QVariant, so this type test covers a missing entry as
        // well as one of another shape.
        if (value.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        const QVariantMap entry = value.toMap();
        const std::optional<qint64> savedAt = RecordJson::optInteger(entry, savedAtKey, QStringLiteral("HomeLayoutCache"));
        // The limit is 86,400,000 ms: an entry exactly that old still passes, one a millisecond
        // older does not. When no time was found the age test is skipped.
        if (savedAt && Clock::instance().nowMs() - *savedAt > maxAgeMs)
            return std::nullopt;
        const std::optional<QVariantMap> payload = JsonValue::objectIn(entry.value(payloadKey));
        if (!payload)
            return std::nullopt;
        return HomeCatagory::fromJson(*payload);
    } catch (...) {
        logWarning(QStringLiteral("HomeLayoutCache.read failed: ") + describeException(std::current_exception()));
    }
    return std::nullopt;
}

QCoro::Task<> HomeLayoutCache::clear()
{
    clearPrefetchedHomeLayout();
    const QStringList keys = {keyFor(QStringLiteral("0")), keyFor(QStringLiteral("1"))};
    co_await localStoreRemoveKeys(keys);
}
