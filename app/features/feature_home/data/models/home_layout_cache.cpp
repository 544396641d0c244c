/*
 * Builds the storage key of the cached home layout from the profile id and the mature-content
 * setting, so a change in either leads to a different entry.
 */
#include "app/features/feature_home/data/models/home_layout_cache.h"

#include "app/core/utils/record_json.h"
#include "app/features/feature_profile/data/mature_content_preferences_service.h"
#include "platform/key_value_store.h"
#include "app/core/services/stored_keys.h"

namespace {
QString profilePart()
{
    const QVariant stored = KeyValueStore::instance().read(StoredKeys::v2ProfileId);
    const auto text = RecordJson::textForm(stored);
    // A missing or empty id gives "guest", so the key begins "home_layout_v4_ios_guest_".
    if (!text || text->isEmpty())
        return QStringLiteral("guest");
    return *text;
}
}

QString HomeLayoutCache::cacheKey()
{
    const QString mature = MatureContentPreferencesService().matureAllowed();
    return QStringLiteral("home_layout_v4_ios_") + profilePart() + QLatin1Char('_') + mature;
}
