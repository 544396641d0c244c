/*
 * Turns loosely typed stored or received values into mature-content preferences and writes changes
 * back one key at a time. Enabling always passes through the birth-year test in
 * enableWithBirthYear(), whichever public method starts it. Local changes set a dirty mark by
 * default, which the sync service reads to decide between pushing and pulling; values that come
 * from the server are stored with that mark left out. The methods suspend between writes, so the
 * order of the writes is visible to other code.
 */
#include "app/core/services/mature_content_preferences_service.h"

#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "platform/clock.h"

#include <QCalendar>
#include <QDateTime>

#include <limits>
#include <stdexcept>

bool MatureContentPreferencesService::isOnValue(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool();
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong() == 1;
    case QMetaType::QString:
        return value.toString() == QLatin1String("1") || value.toString() == QLatin1String("true");
    default:
        return false;
    }
}

bool MatureContentPreferencesService::isServerOnValue(const QVariant &value)
{
    // Text is stricter here than in isOnValue(): "true" counts as off and only "1" as on. Other
    // types share the same rule.
    if (value.typeId() == QMetaType::QString)
        return value.toString() == QLatin1String("1");
    return isOnValue(value);
}

std::optional<int> MatureContentPreferencesService::yearOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong: {
        const qint64 year = value.toLongLong();
        // A 64-bit number outside the int range gives no year, since the cast would turn it into
        // another one: 4294968686 would become 1390.
        if (year < std::numeric_limits<int>::min() || year > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(year);
    }
    case QMetaType::QString: {
        bool ok = false;
        // Surrounding spaces are allowed but the rest must be a whole number: " 1370 " gives 1370,
        // "13.7" gives no year.
        const int year = value.toString().trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        return year;
    }
    default:
        return std::nullopt;
    }
}

QString MatureContentPreferencesService::matureAllowed() const
{
    // Signed out, the stored choice is not consulted at all.
    if (!isLoggedIn())
        return QStringLiteral("1");
    return showMatureContent() ? QStringLiteral("1") : QStringLiteral("0");
}

bool MatureContentPreferencesService::isLoggedIn() { return isBooleanTrue(localStoreRead(StoredKeys::logined)); }

bool MatureContentPreferencesService::showMatureContent() const { return isOnValue(localStoreRead(showKey)); }

std::optional<int> MatureContentPreferencesService::birthYear() const { return yearOf(localStoreRead(birthYearKey)); }

bool MatureContentPreferencesService::onboardingDone() const { return isBooleanTrue(localStoreRead(onboardingKey)); }

bool MatureContentPreferencesService::isDirty() const { return isBooleanTrue(localStoreRead(dirtyKey)); }

int MatureContentPreferencesService::currentJalaliYear()
{
    const QDate today = Clock::instance().now().toLocalTime().date();
    return today.year(QCalendar(QCalendar::System::Jalali));
}

bool MatureContentPreferencesService::isEligibleBirthYear(int year)
{
    // Only years are compared, not birthdays. When the current Jalali year is 1404, 1386 is the
    // last year accepted and 1387 is refused.
    return year >= 1 && year <= currentJalaliYear() - 18;
}

QCoro::Task<> MatureContentPreferencesService::disable(bool syncDirty)
{
    // Only the switch is turned off. The birth year stays stored, so setShowMature(true) can later
    // enable again without asking for it.
    co_await localStoreWrite(showKey, false);
    if (syncDirty)
        co_await markDirty();
}

QCoro::Task<bool> MatureContentPreferencesService::enableWithBirthYear(int year, bool syncDirty)
{
    if (!isEligibleBirthYear(year))
        co_return false;
    const QString verifiedAt = Clock::instance().now().toLocalTime().toString(Qt::ISODateWithMs);
    // The year goes in before the switch, so code that runs between these writes does not find the
    // content newly on with no year, a state pushV2() refuses to send.
    co_await localStoreWrite(birthYearKey, year);
    co_await localStoreWrite(showKey, true);
    co_await localStoreWrite(verifiedAtKey, verifiedAt);
    if (syncDirty)
        co_await markDirty();
    co_return true;
}

QCoro::Task<bool> MatureContentPreferencesService::setShowMature(bool enable, std::optional<int> birthYearGiven)
{
    if (!enable) {
        co_await disable();
        co_return true;
    }
    // A year given by the caller wins over the stored one, even when it then fails the age test;
    // there is no second try with the stored year.
    const std::optional<int> year = birthYearGiven ? birthYearGiven : birthYear();
    if (!year)
        co_return false;
    const int chosen = *year;
    co_return co_await enableWithBirthYear(chosen);
}

QCoro::Task<> MatureContentPreferencesService::saveOnboardingChoice(std::optional<int> year, bool enable)
{
    if (!enable) {
        co_await disable();
    } else {
        // Tested before anything is stored. enableWithBirthYear() tests again, but its false
        // result is not looked at here, so without this throw the onboarding flag would be set for
        // a refused year.
        if (!year || !isEligibleBirthYear(*year))
            throw std::invalid_argument(invalidYearMessage.toStdString());
        const int chosen = *year;
        co_await enableWithBirthYear(chosen);
    }
    co_await localStoreWrite(onboardingKey, true);
}

QCoro::Task<> MatureContentPreferencesService::markDirty() { co_await localStoreWrite(dirtyKey, true); }

QCoro::Task<> MatureContentPreferencesService::clearDirty() { co_await localStoreRemove(dirtyKey); }

QCoro::Task<> MatureContentPreferencesService::applyFromProfile(QVariantMap profile)
{
    // A record without the field says nothing about the choice, so the device keeps its own rather
    // than being switched off.
    if (!profile.contains(showKey))
        co_return;
    if (!isServerOnValue(profile.value(showKey))) {
        co_await disable(false);
        co_return;
    }
    const std::optional<int> year = yearOf(profile.value(QStringLiteral("mature_birth_year")));
    // An "on" without an adult year changes nothing here, whereas the sync service's
    // applyServerMap() switches the content off in that case.
    if (!year || !isEligibleBirthYear(*year))
        co_return;
    const int chosen = *year;
    co_await enableWithBirthYear(chosen, false);
}

QCoro::Task<> MatureContentPreferencesService::clear()
{
    // The dirty mark goes too, so no push of the forgotten preferences stays pending.
    const QStringList keys = {showKey, onboardingKey, birthYearKey, verifiedAtKey, dirtyKey};
    co_await localStoreRemoveKeys(keys);
}
