#include "app/core/models/fallback_session_profile.h"

#include "app/core/services/local_store.h"
#include "app/core/services/seams_session.h"
#include "app/core/services/stored_keys.h"

namespace {
// Missing and null values become the empty text, as do blank ones after trimming, so callers need
// only isEmpty() to move on to the next source.
QString storedText(const QVariant &value)
{
    return value.isValid() && !value.isNull() ? value.toString().trimmed() : QString();
}
} // namespace

std::optional<V2Profile> fallbackSessionProfile()
{
    const SessionPresence *session = locator().find<SessionPresence>();
    if (!session || !session->hasSession())
        return std::nullopt;
    const QVariant storedId = localStoreRead(StoredKeys::v2ProfileId);
    // The id has to be stored as a text; a number under this key counts as no id.
    if (storedId.typeId() != QMetaType::QString || storedId.toString().isEmpty())
        return std::nullopt;

    QString name = storedText(localStoreRead(StoredKeys::fullName));
    if (name.isEmpty())
        name = storedText(localStoreRead(QStringLiteral("pending_sign_in_display_name")));
    if (name.isEmpty()) {
        const QVariant profile = localStoreRead(StoredKeys::userProfile);
        // The stored user profile is consulted only when it is a map; any other type falls through
        // to the fixed name.
        if (profile.typeId() == QMetaType::QVariantMap) {
            const QVariantMap map = profile.toMap();
            name = storedText(map.value(QStringLiteral("fullName")));
            if (name.isEmpty())
                name = storedText(map.value(QStringLiteral("full_name")));
        }
    }
    if (name.isEmpty())
        name = QStringLiteral("پروفایل ۱");

    V2Profile placeholder;
    placeholder.id = storedId.toString();
    placeholder.name = name;
    // What was last seen of the stored profile: a locked or kids profile
    // stays locked or kids while the list cannot be loaded.
    placeholder.isLocked = isBooleanTrue(localStoreRead(StoredKeys::v2ProfileLocked));
    // Type and maturity level are set together for a kids profile. For any other stored type both
    // keep the defaults of V2Profile.
    if (localStoreText(StoredKeys::v2ProfileType) == QLatin1String("kids")) {
        placeholder.type = QStringLiteral("kids");
        placeholder.maturityLevel = QStringLiteral("kids");
    }
    return placeholder;
}
