/*
 * Answers the mature-content questions from the key-value store and removes the stored answers
 * again, checking the sign-in flag before the preference.
 */
#include "app/features/feature_profile/data/mature_content_preferences_service.h"

#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"

QString MatureContentPreferencesService::matureAllowed() const
{
    // Returns before the preference is read, so a value left in the store has no effect while
    // signed out.
    if (!isBooleanTrue(localStoreRead(StoredKeys::logined)))
        return QStringLiteral("1");
    const QVariant show = localStoreRead(QStringLiteral("show_mature_content"));
    bool allowed = false;
    // The type decides how the value is read; an absent value or another type falls to the default
    // and gives "0". Texts must match exactly, so "True" is refused.
    switch (show.typeId()) {
    case QMetaType::Bool:
        allowed = show.toBool();
        break;
    case QMetaType::Int:
    case QMetaType::LongLong:
        allowed = show.toLongLong() == 1;
        break;
    case QMetaType::QString:
        allowed = show.toString() == QLatin1String("1") || show.toString() == QLatin1String("true");
        break;
    default:
        break;
    }
    return allowed ? QStringLiteral("1") : QStringLiteral("0");
}

bool MatureContentPreferencesService::onboardingDone() const
{
    return isBooleanTrue(localStoreRead(QStringLiteral("mature_content_onboarding_done")));
}

QCoro::Task<> MatureContentPreferencesService::clear()
{
    // A preference key added later has to join this list, or its value survives the clear.
    static const QStringList keys = {
        QStringLiteral("show_mature_content"),
        QStringLiteral("mature_content_onboarding_done"),
        QStringLiteral("mature_content_birth_year"),
        QStringLiteral("mature_content_verified_at"),
        QStringLiteral("mature_content_prefs_dirty"),
    };
    co_await localStoreRemoveKeys(keys);
}
