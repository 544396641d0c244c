/*
 * Exchanges the mature-content preferences with the server, over the v2 client or the legacy
 * script depending on the mode. A pull first looks at the dirty mark and becomes a push when it is
 * set, so unsent local changes are not overwritten. Server answers from both modes end in
 * applyServerMap(), which may itself push when the device has an onboarding answer the server
 * lacks. Pushing never pulls, so the two cannot call each other in a loop. Exceptions are caught
 * in the two public instance methods, and the private v2 push relies on that.
 */
#include "app/core/services/mature_content_sync_service.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_session.h"
#include "app/core/services/local_store.h"
#include "app/core/services/secure_api_service.h"
#include "app/core/services/mature_content_preferences_service.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QJsonObject>

using Prefs = MatureContentPreferencesService;

namespace {
const QString kLegacyScript = QStringLiteral("user_managing.php");
const QString kV2Path = QStringLiteral("/users/me/mature-preferences");

// The year is sent whenever one is known, even with the content off; the legacy form sends it only
// with the content on.
QJsonObject v2Body(bool shown, bool onboarded, std::optional<int> year)
{
    QJsonObject body{{QStringLiteral("show_mature_content"), shown},
                     {QStringLiteral("onboarding_done"), onboarded}};
    if (year)
        body.insert(QStringLiteral("mature_birth_year"), *year);
    return body;
}

// Content on with year 1370 sends "1" and "1370"; content off sends "0" and no year. The form has
// no onboarding field.
QList<std::pair<QString, QString>> legacyFields(bool shown, std::optional<int> year)
{
    QList<std::pair<QString, QString>> fields{
        {QStringLiteral("type"), QStringLiteral("update_mature_preferences")},
        {Prefs::showKey, shown ? QStringLiteral("1") : QStringLiteral("0")}};
    if (shown && year)
        fields.append({QStringLiteral("mature_birth_year"), QString::number(*year)});
    return fields;
}

// The legacy answer must be a map whose "status" is the text "success", on top of HTTP status 200.
// The type test is needed because toString() also converts values that are not text.
bool isSuccessMap(const HttpResponse &response)
{
    return response.statusCode == 200 && response.data.typeId() == QMetaType::QVariantMap
        && response.data.toMap().value(QStringLiteral("status")).toString() == QLatin1String("success")
        && response.data.toMap().value(QStringLiteral("status")).typeId() == QMetaType::QString;
}

// The first element of a legacy answer's non-empty "data" list, when it is a
// map.
std::optional<QVariantMap> legacyRecord(const HttpResponse &response)
{
    if (!isSuccessMap(response))
        return std::nullopt;
    const QVariant data = response.data.toMap().value(QStringLiteral("data"));
    // Each level's type is checked before it is opened, so an answer of another shape gives no
    // record instead of an empty map that would read as "off".
    if (data.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    const QVariantList list = data.toList();
    if (list.isEmpty() || list.first().typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return list.first().toMap();
}

bool hasLiveV2Session() { return locator().get<V2Session>().hasSession(); }
} // namespace

QCoro::Task<bool> MatureContentSyncService::pushV2()
{
    // Without a session nothing is sent and the client is not initialised. The false result keeps
    // the dirty mark for a later try.
    if (!hasLiveV2Session())
        co_return false;
    LunaveoApiClient &client = locator().get<LunaveoApiClient>();
    if (!client.isInitialized())
        co_await client.init();
    const Prefs prefs;
    const bool shown = prefs.showMatureContent();
    const std::optional<int> year = prefs.birthYear();
    // Content that is on needs a year to go with it, so this state is not sent. The mark stays
    // set, and a later push can succeed once a year is stored.
    if (shown && !year) {
        logWarning(QStringLiteral("[MatureContent] skip push — mature on without birth year"));
        co_return false;
    }
    const QJsonObject body = v2Body(shown, prefs.onboardingDone(), year);
    const HttpResponse response = co_await client.put(kV2Path, body);
    Q_UNUSED(response);
    // Reached when put() returns without throwing; the response itself is not examined. An
    // exception skips this line and is handled in pushToServer().
    co_return true;
}

QCoro::Task<bool> MatureContentSyncService::pushToServer()
{
    try {
        if (useV2Api()) {
            const bool pushed = co_await pushV2();
            // The mark is cleared only after a successful push. A skipped or failed one leaves it
            // as it was.
            if (pushed)
                co_await Prefs().clearDirty();
            co_return pushed;
        }
        const Prefs prefs;
        const RequestBody body = RequestBody::form(legacyFields(prefs.showMatureContent(), prefs.birthYear()));
        SecureApiService &legacy = locator().get<SecureApiService>();
        const HttpResponse response = co_await legacy.post(kLegacyScript, body);
        const bool success = isSuccessMap(response);
        if (success)
            co_await Prefs().clearDirty();
        co_return success;
    } catch (...) {
        logWarning(QStringLiteral("[MatureContent] pushToServer failed: ")
                   + describeException(std::current_exception()));
        co_return false;
    }
}

QCoro::Task<> MatureContentSyncService::pullFromServer()
{
    try {
        if (Prefs().isDirty()) {
            logInfo(QStringLiteral("[MatureContent] local dirty — pushing instead of pull overwrite"));
            co_await pushToServer();
            // The pull ends here whatever the push returned, so the server's values are read by a
            // later pull at the earliest.
            co_return;
        }
        if (useV2Api()) {
            if (!hasLiveV2Session())
                co_return;
            LunaveoApiClient &client = locator().get<LunaveoApiClient>();
            if (!client.isInitialized())
                co_await client.init();
            const HttpResponse response = co_await client.get(kV2Path);
            // A v2 answer is applied directly as a map, while the legacy one has to be unwrapped
            // from its "data" list first.
            if (response.data.typeId() == QMetaType::QVariantMap)
                co_await applyServerMap(response.data.toMap());
            co_return;
        }
        const QVariantMap query{{QStringLiteral("type"), QStringLiteral("get_mature_preferences")}};
        SecureApiService &legacy = locator().get<SecureApiService>();
        const HttpResponse response = co_await legacy.get(kLegacyScript, query);
        if (const std::optional<QVariantMap> record = legacyRecord(response))
            co_await applyServerMap(*record);
    } catch (...) {
        logWarning(QStringLiteral("[MatureContent] pullFromServer failed: ")
                   + describeException(std::current_exception()));
    }
}

QCoro::Task<> MatureContentSyncService::applyServerMap(QVariantMap server)
{
    Prefs prefs;
    const bool serverShown = Prefs::isServerOnValue(server.value(Prefs::showKey));
    const QString onboardingField = QStringLiteral("onboarding_done");
    // Presence is kept apart from the value, because a missing field and an explicit "not done"
    // lead to different results below.
    const bool hasOnboarding = server.contains(onboardingField);
    const bool serverOnboarded = Prefs::isServerOnValue(server.value(onboardingField));
    const bool localOnboarded = prefs.onboardingDone();

    // For example, the server sends onboarding_done false while the device has true: the device's
    // preferences are pushed and nothing from this answer is stored, not even its
    // show_mature_content.
    if (hasOnboarding && !serverOnboarded && localOnboarded) {
        logInfo(QStringLiteral("[MatureContent] local onboarding wins — pushing to server"));
        MatureContentSyncService sync;
        co_await sync.pushToServer();
        co_return;
    }
    if (serverShown) {
        const QVariant yearValue = server.value(QStringLiteral("mature_birth_year"));
        const std::optional<int> year = Prefs::yearOf(yearValue.isValid() ? yearValue : QVariant(QString()));
        // Server values pass the same age test as local input. False is passed for the dirty mark,
        // since sending back what was just received would be pointless.
        if (year && Prefs::isEligibleBirthYear(*year)) {
            const int chosen = *year;
            co_await prefs.enableWithBirthYear(chosen, false);
        } else {
            logWarning(QStringLiteral("[MatureContent] server mature on without valid birth year"));
            // "On" without an adult year is stored as off, so the device does not keep an earlier
            // "on" that the server's answer fails to support.
            co_await prefs.disable(false);
        }
    } else {
        co_await prefs.disable(false);
    }
    // Without an onboarding field, the mere presence of show_mature_content counts as an answered
    // question, even when its value is off.
    const bool onboarded = hasOnboarding ? serverOnboarded : server.contains(Prefs::showKey);
    // The flag is only ever raised here: an answer that says "not done" does not write false over
    // it.
    if (onboarded)
        co_await localStoreWrite(Prefs::onboardingKey, true);
    // Comes last, once the device holds the applied values. The branch that pushes returns earlier
    // and leaves the mark to pushToServer().
    co_await prefs.clearDirty();
}
