/*
 * Loads the account's viewing profiles, avatars and profile limit into one registered controller,
 * and offers the profile in use to QML and to other services. Registering the controller starts
 * the first load. A load takes a new generation number, awaits the limit, the avatars and the
 * profiles in that order, and applies its answers only while its number is the newest. The active
 * profile is set at the end of a load, when the stored id is in the list, or by selectProfile. The
 * coroutines hold the controller through a QPointer, since it may be destroyed during a wait.
 */
#include "app/features/feature_profile/presentation/profile_session_controller.h"

#include "app/core/api/v2_profiles_service.h"
#include "app/core/api/v2_session.h"
#include "app/core/models/fallback_session_profile.h"
#include "app/core/services/app_startup.h"
#include "app/core/services/global_controllers.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_profile.h"
#include "app/core/services/seams_session.h"
#include "app/core/services/stored_keys.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

#include <QPointer>

namespace {
QVariantMap profileFields(const V2Profile &profile)
{
    // "isKids" is derived: type "kids" gives true, any other text false. A missing avatar id or
    // URL becomes an empty string, so all the keys are present.
    return QVariantMap{{QStringLiteral("id"), profile.id},
                       {QStringLiteral("name"), profile.name},
                       {QStringLiteral("type"), profile.type},
                       {QStringLiteral("maturityLevel"), profile.maturityLevel},
                       {QStringLiteral("isLocked"), profile.isLocked},
                       {QStringLiteral("isKids"), profile.type == QLatin1String("kids")},
                       {QStringLiteral("avatarId"), profile.avatarId.value_or(QString())},
                       {QStringLiteral("avatarUrl"), profile.avatarUrl.value_or(QString())}};
}

QHash<QString, V2ProfileAvatar> avatarMap(const QList<V2ProfileAvatar> &avatars)
{
    QHash<QString, V2ProfileAvatar> byId;
    // When two avatars share an id, the later one replaces the earlier.
    for (const V2ProfileAvatar &avatar : avatars)
        byId.insert(avatar.id, avatar);
    return byId;
}

std::optional<V2Profile> profileWithId(const QList<V2Profile> &profiles, const QString &id)
{
    for (const V2Profile &profile : profiles) {
        if (profile.id == id)
            return profile;
    }
    return std::nullopt;
}

class SessionActiveProfile : public ActiveProfileSource
{
public:
    std::optional<V2Profile> activeProfile() const override
    {
        // Only looks the controller up. Before it is registered the answer is "no profile", and
        // asking starts no load.
        if (const auto *session = ControllerRegistry::instance().find<ProfileSessionController>())
            return session->active();
        return std::nullopt;
    }
    // Listeners need an object to connect to, so unlike activeProfile() this registers the
    // controller when it is missing, which may start a load.
    QObject *changes() const override { return ProfileSessionController::create(nullptr, nullptr); }
};
} // namespace

void registerActiveProfileSource(ServiceRegistry &registry)
{
    registry.put<ActiveProfileSource>(std::make_shared<SessionActiveProfile>());
}

// The profile is taken by value: the coroutine keeps its own copy across both writes, whatever
// happens to the caller's.
QCoro::Task<> rememberSelectedProfile(V2Profile profile)
{
    co_await localStoreWrite(StoredKeys::v2ProfileLocked, profile.isLocked);
    co_await localStoreWrite(StoredKeys::v2ProfileType, profile.type);
}

ProfileSessionController::ProfileSessionController(QObject *parent) : QObject(parent)
{
    // canAddProfile compares the list's count with the limit, so a change of either must announce
    // it. One profile with limit 1 gives false; when the limit becomes 3 it gives true.
    connect(&m_profiles, &ProfileListModel::countChanged, this, &ProfileSessionController::canAddProfileChanged);
    connect(this, &ProfileSessionController::maxProfilesChanged, this,
            &ProfileSessionController::canAddProfileChanged);
}

ProfileSessionController *ProfileSessionController::create(QQmlEngine *, QJSEngine *)
{
    ensureAppControllers();
    return qmlSharedSingleton(ensureRegistered());
}

ProfileSessionController *ProfileSessionController::ensureRegistered()
{
    ControllerRegistry &controllers = ControllerRegistry::instance();
    if (auto *existing = controllers.find<ProfileSessionController>())
        return existing;
    auto *controller = controllers.put(new ProfileSessionController(nullptr), true);
    // Started only after the controller is in the registry, so code reached from the load finds
    // this one instead of making a second.
    controller->startInitialLoad();
    return controller;
}

void ProfileSessionController::startInitialLoad()
{
    const SessionPresence *session = locator().find<SessionPresence>();
    // Without a session nothing is loaded and `loading` stays false; a later reload() has to fetch
    // the profiles.
    if (!session || !session->hasSession())
        return;
    AppStartup *startup = locator().find<AppStartup>();
    if (!startup || !startup->isRunning()) {
        reload();
        return;
    }
    // The pointer is a parameter, not a capture: parameters live in the coroutine's frame, while
    // captures would vanish with the temporary lambda at the end of this statement.
    [](QPointer<ProfileSessionController> self) -> QCoro::Task<> {
        try {
            co_await locator().get<AppStartup>().ensure();
        } catch (...) {
            // The body logs its own failures; the load tries anyway.
        }
        if (self)
            co_await self->loadProfiles();
    }(this);
}

QVariant ProfileSessionController::activeProfile() const
{
    return m_activeProfile ? QVariant(profileFields(*m_activeProfile)) : QVariant();
}

void ProfileSessionController::reload()
{
    // The coroutine starts at once, so the error text and the limit are already reset when
    // reload() returns.
    [](QPointer<ProfileSessionController> self) -> QCoro::Task<> {
        if (self)
            co_await self->loadProfiles();
    }(this);
}

QCoro::Task<> ProfileSessionController::loadProfiles()
{
    QPointer<ProfileSessionController> self(this);
    // If load 1 is still waiting when load 2 starts, the counter is 2 and load 1's isLatest()
    // turns false for good. The check tests `self` first, so a destroyed controller is never read.
    const quint64 generation = ++m_loadGeneration;
    const auto isLatest = [&self, generation] { return self && self->m_loadGeneration == generation; };
    setLoading(true);
    setErrorText(QString());
    // Until the server answers, the limit is back at 1, the same value a failed or late limit call
    // leaves.
    setMaxProfiles(1);

    QList<V2Profile> loaded;
    bool lastTryFailed = false;
    bool unexpected = false;
    // The inner handlers absorb failures of the single requests; the outer one catches what is
    // left, such as an exception from the service lookup. With both profile tries used up, the
    // capped waits and the pause add up to 6000 + 8000 + 12000 + 400 + 12000 = 38400 ms.
    try {
        V2ProfilesService &service = locator().get<V2ProfilesService>();

        int max = 1;
        try {
            max = co_await withTimeout(service.fetchMaxProfiles(), limitCapMs);
        } catch (...) {
            max = 1;
        }
        // Each wait is followed by this check before members are touched. A load that was merely
        // overtaken runs on, but skips its writes.
        if (!self)
            co_return;
        if (isLatest())
            setMaxProfiles(max);

        QList<V2ProfileAvatar> avatars;
        try {
            avatars = co_await withTimeout(service.fetchAvatars(), avatarsCapMs);
        } catch (...) {
            // Missing avatars do not stop the load: the profiles are then fetched with an empty
            // map.
            avatars.clear();
        }
        if (!self)
            co_return;
        if (isLatest())
            m_avatars.setItems(avatars);
        const QHash<QString, V2ProfileAvatar> byId = avatarMap(avatars);

        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                loaded = co_await withTimeout(service.fetchProfiles(byId), profilesCapMs);
                // Clears the mark of a failed first try, so that an empty list from the second
                // counts as an answer and not as a failure.
                lastTryFailed = false;
                break;
            } catch (...) {
                lastTryFailed = true;
                logWarning(QStringLiteral("[Profiles] profile list try %1 failed: ").arg(attempt + 1)
                           + describeException(std::current_exception()));
            }
            if (!self)
                co_return;
            // Only the first failure is followed by a pause. It stands outside the handler because
            // C++ allows no co_await inside a catch block.
            if (attempt == 0)
                co_await Clock::instance().delay(retryPauseMs);
            if (!self)
                co_return;
        }
        if (!self)
            co_return;
    } catch (...) {
        unexpected = true;
        logWarning(QStringLiteral("[Profiles] load failed: ") + describeException(std::current_exception()));
    }

    // An older load that ends after a newer one started changes nothing.
    if (!isLatest())
        co_return;

    bool fromServer = !unexpected;
    // An empty list takes the fallback profile too, if there is one. Without a fallback, the error
    // text is set only after a failure; a plain empty answer leaves it null.
    if (unexpected || loaded.isEmpty()) {
        fromServer = false;
        if (const std::optional<V2Profile> placeholder = fallbackSessionProfile()) {
            loaded = {*placeholder};
            setErrorText(slowConnectionText);
        } else if (unexpected || lastTryFailed) {
            setErrorText(loadFailedText);
        }
    }
    // After an unexpected failure with nothing to show, the previous list stays. Two failed tries
    // without a fallback empty it instead.
    if (!(unexpected && loaded.isEmpty()))
        m_profiles.setItems(loaded);

    const QString storedId = localStoreText(StoredKeys::v2ProfileId);
    if (!storedId.isEmpty()) {
        // Looks in the list now shown, which may be the one kept from an earlier load. Without a
        // match the active profile stays as it was.
        if (const std::optional<V2Profile> match = profileWithId(m_profiles.items(), storedId)) {
            setActive(match);
            // A placeholder must not overwrite the stored lock flag and type, so only a profile
            // from the server is remembered.
            if (fromServer)
                co_await rememberSelectedProfile(*match);
        }
    }
    // Checked again because a newer load may have begun during the write above; `loading` then
    // belongs to that one.
    if (isLatest())
        setLoading(false);
}

QCoro::Task<bool> ProfileSessionController::selectProfile(V2Profile profile)
{
    QPointer<ProfileSessionController> self(this);
    // The session comes first: if it throws, neither the stored flags nor the active profile
    // change, and the caller gets the exception. The result is therefore true whenever there is
    // one.
    co_await locator().get<V2Session>().selectProfile(profile.id);
    co_await rememberSelectedProfile(profile);
    if (self)
        setActive(profile);
    co_return true;
}

void ProfileSessionController::setLoading(bool loading)
{
    if (m_loading == loading)
        return;
    m_loading = loading;
    Q_EMIT loadingChanged();
}

void ProfileSessionController::setErrorText(const QString &text)
{
    // Qt's == treats a null and an empty string as equal, so nullness is compared separately; a
    // null text means "no message".
    if (m_errorText == text && m_errorText.isNull() == text.isNull())
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void ProfileSessionController::setMaxProfiles(int max)
{
    if (m_maxProfiles == max)
        return;
    m_maxProfiles = max;
    Q_EMIT maxProfilesChanged();
}

void ProfileSessionController::setActive(const std::optional<V2Profile> &profile)
{
    if (m_activeProfile == profile)
        return;
    m_activeProfile = profile;
    Q_EMIT activeProfileChanged();
}
