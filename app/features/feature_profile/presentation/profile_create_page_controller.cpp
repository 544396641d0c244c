/*
 * Drives one form that either creates a profile or edits an existing one. onRoute fills the fields
 * from the route's argument, and whether m_editing was set there later decides in _submit between
 * update and create. The avatar list depends on the chosen type and is requested again at each
 * choice, with a counter to tell the latest request apart. Both coroutines can outlive the page,
 * so they check a guard pointer before touching it after an await.
 */
#include "app/features/feature_profile/presentation/profile_create_page_controller.h"

#include "app/core/api/v2_profiles_service.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/core/utils/persian_to_english_formatter.h"
#include "app/features/feature_profile/presentation/profile_session_controller.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QPointer>

#include <stdexcept>

namespace {
const QString kProfileArgument = QStringLiteral("profile");

QString typeOf(bool kids) { return kids ? QStringLiteral("kids") : QStringLiteral("adult"); }
} // namespace

ProfileCreatePageController::ProfileCreatePageController(QObject *parent) : PageController(parent) {}

QVariantMap ProfileCreatePageController::editArguments(const V2Profile &profile)
{
    // The profile travels as its JSON map under the key that onRoute reads back with
    // V2Profile::fromJson; both sides have to keep that form.
    return QVariantMap{{kProfileArgument, profile.toJson()}};
}

void ProfileCreatePageController::onRoute(const RouteEntry &route)
{
    const QVariantMap arguments = route.arguments.toMap();
    // Without a profile map m_editing stays unset and the form creates a new profile.
    if (arguments.value(kProfileArgument).typeId() == QMetaType::QVariantMap) {
        const V2Profile profile = V2Profile::fromJson(arguments.value(kProfileArgument).toMap());
        m_editing = profile;
        setName(profile.name);
        m_selectedAvatarId = profile.avatarId;
        m_isKids = profile.type == QLatin1String("kids");
        m_pinEnabled = profile.isLocked;
        // The signals follow once all three members are set, so a handler of one already reads the
        // new values of the others.
        Q_EMIT isKidsChanged();
        Q_EMIT pinEnabledChanged();
        Q_EMIT selectedAvatarChanged();
    }
    Q_EMIT routeRead();
    // Has to come after the fields are filled: the request uses m_isKids, and a default avatar is
    // picked only if none is selected.
    _loadAvatars();
}

void ProfileCreatePageController::setName(const QString &name)
{
    const QString capped = name.left(nameLimit);
    if (m_name == capped) {
        if (capped != name)
            Q_EMIT nameChanged(); // the view shows the cut text again
        return;
    }
    m_name = capped;
    Q_EMIT nameChanged();
}

void ProfileCreatePageController::setPin(const QString &pin)
{
    // Non-digits go first, then the cut to four: "12a345" becomes "12345" and then "1234".
    const QString digits = PersianToEnglishFormatter::digitsOnly(pin).left(4);
    if (m_pin == digits) {
        // With "1234" held and "12345" typed the value does not change, but the view still shows
        // the extra digit; the signal makes it read the held text again.
        if (digits != pin)
            Q_EMIT pinChanged();
        return;
    }
    m_pin = digits;
    Q_EMIT pinChanged();
}

void ProfileCreatePageController::setPinEnabled(bool enabled)
{
    if (m_pinEnabled == enabled)
        return;
    m_pinEnabled = enabled;
    Q_EMIT pinEnabledChanged();
}

QString ProfileCreatePageController::selectedAvatarUrl() const
{
    if (!m_selectedAvatarId)
        return QString();
    // The selected id may have no match, for instance before the list has arrived; the URL is then
    // empty although an avatar is selected.
    for (const V2ProfileAvatar &avatar : m_avatars.items()) {
        if (avatar.id == *m_selectedAvatarId)
            return imageUrlOf(avatar.imageUrl);
    }
    return QString();
}

void ProfileCreatePageController::chooseType(bool kids)
{
    if (m_isKids != kids) {
        m_isKids = kids;
        Q_EMIT isKidsChanged();
    }
    // Runs even when the type stays the same, so choosing it again also repeats a load that
    // failed.
    _loadAvatars();
}

void ProfileCreatePageController::selectAvatar(const QString &id)
{
    m_selectedAvatarId = id;
    Q_EMIT selectedAvatarChanged();
}

void ProfileCreatePageController::submit() { _submit(); }

void ProfileCreatePageController::cancel()
{
    // Ignored while a save is running, which closes the page itself on success, and once the page
    // has left the router.
    if (!m_saving && isShown(route().id))
        Router::instance().back();
}

bool ProfileCreatePageController::isShown(int pageId) const
{
    // Id 0 counts as no page, without asking the router.
    return pageId != 0 && Router::instance().contains(pageId);
}

QCoro::Task<> ProfileCreatePageController::_loadAvatars()
{
    QPointer<ProfileCreatePageController> self(this);
    // Only the answer to the latest request counts: a slow answer for the
    // type chosen before must not replace the list of the type chosen now.
    const quint64 generation = ++m_avatarGeneration;
    const std::optional<QString> type = typeOf(m_isKids);
    try {
        V2ProfilesService &service = locator().get<V2ProfilesService>();
        const QList<V2ProfileAvatar> avatars = co_await service.fetchAvatars(type);
        // If the kids request has number 5 and the adult one number 6, the late kids answer
        // compares 5 with 6 and is dropped. `self` is tested first because the counter is a member
        // of the page.
        if (!self || generation != self->m_avatarGeneration)
            co_return;
        m_avatars.setItems(avatars);
        setLoadingAvatars(false);
        // Only an empty selection gets the first avatar; the edited profile's avatar or the user's
        // own pick is kept.
        if (!m_selectedAvatarId && !avatars.isEmpty())
            m_selectedAvatarId = avatars.first().id;
        // Sent even if the id is unchanged, because selectedAvatarUrl also depends on the list
        // that has just been replaced.
        Q_EMIT selectedAvatarChanged();
    } catch (...) {
        logWarning(QStringLiteral("[Profiles] avatars: ") + describeException(std::current_exception()));
        // A failed older request must not end the loading state that a newer one still needs.
        if (self && generation == self->m_avatarGeneration)
            self->setLoadingAvatars(false);
    }
}

QCoro::Task<> ProfileCreatePageController::_submit()
{
    // Blocks a second save while one is running, which could otherwise create the profile twice.
    if (m_saving)
        co_return;
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        MySnackBar::showMessage(errorTitle, blankNameText);
        co_return;
    }
    QPointer<ProfileCreatePageController> self(this);
    // The page id and the form values below are copied before the first await: later typing cannot
    // mix into a running save, and the members are out of reach if the page is destroyed
    // meanwhile.
    const int pageId = route().id;
    setSaving(true);
    const QString pin = m_pin.trimmed();
    const bool lock = m_pinEnabled;
    const QString type = typeOf(m_isKids);
    const std::optional<QString> avatarId = m_selectedAvatarId;
    const std::optional<V2Profile> editing = m_editing;
    // The length matters only for a new profile with a lock, since updateProfile is not given a
    // PIN. "123" is refused here before any request is sent.
    if (!editing && lock && pin.size() != 4) {
        MySnackBar::showMessage(errorTitle, pinLengthText);
        // This return skips the reset at the end, so the flag is cleared here; otherwise the next
        // submit would be ignored.
        setSaving(false);
        co_return;
    }
    ProfileSessionController *session = ProfileSessionController::ensureRegistered();
    QPointer<ProfileSessionController> sessionGuard(session);
    try {
        V2ProfilesService &service = locator().get<V2ProfilesService>();
        if (editing) {
            co_await service.updateProfile(editing->id, name, type, avatarId);
        } else {
            // The PIN is set in a step of its own, so a failure there can
            // take the new profile back instead of leaving it unlocked.
            const V2Profile created = co_await service.createProfile(name, type, avatarId, false, QString());
            if (lock) {
                // C++ does not allow co_await inside a catch handler. The handler only records the
                // failure, and the deletion runs after it.
                bool pinSet = true;
                try {
                    co_await service.setPin(created.id, pin);
                } catch (...) {
                    pinSet = false;
                    logWarning(QStringLiteral("[Profiles] PIN of the new profile: ")
                               + describeException(std::current_exception()));
                }
                if (!pinSet) {
                    try {
                        co_await service.deleteProfile(created.id);
                    } catch (...) {
                        logWarning(QStringLiteral("[Profiles] removing the unlocked new profile failed: ")
                                   + describeException(std::current_exception()));
                    }
                    // The list shows what the server now holds, the unlocked
                    // profile included when it could not be removed.
                    if (sessionGuard)
                        co_await sessionGuard->loadProfiles();
                    // Leads to the outer handler, which shows the failure message; the step back
                    // is skipped, so the form stays open for another try.
                    throw std::runtime_error("the PIN of the new profile was not set");
                }
            }
        }
        // The list is loaded before the page closes, so the page below does not come back with the
        // old entries.
        if (sessionGuard)
            co_await sessionGuard->loadProfiles();
        // back() acts on the current route, so it is called only while this page is on top. If the
        // user has moved on during the save, another page would be closed instead.
        if (self && isShown(pageId) && Router::instance().currentRouteId() == pageId)
            Router::instance().back();
    } catch (...) {
        logWarning(QStringLiteral("[Profiles] saving the profile failed: ")
                   + describeException(std::current_exception()));
        MySnackBar::showMessage(errorTitle, saveFailedText);
    }
    if (self)
        self->setSaving(false);
}

void ProfileCreatePageController::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

void ProfileCreatePageController::setLoadingAvatars(bool loading)
{
    if (m_loadingAvatars == loading)
        return;
    m_loadingAvatars = loading;
    Q_EMIT loadingAvatarsChanged();
}
