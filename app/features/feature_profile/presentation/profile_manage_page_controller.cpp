/*
 * Turns a tap on a row of the shared profile list into a navigation, a dialog or a server call. A
 * row is resolved to a profile once, at the tap, and the coroutines then work on that copy. Lock,
 * unlock and delete follow one path: ask in a dialog, call V2ProfilesService, then have the
 * session reload its list, from which the new state comes, since nothing here edits the list
 * itself. Failures of these calls end in a log line and a snack bar.
 */
#include "app/features/feature_profile/presentation/profile_manage_page_controller.h"

#include "app/core/api/v2_profiles_service.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/seams_messages.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_profile/presentation/profile_create_page_controller.h"
#include "app/features/feature_profile/presentation/profile_session_controller.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

namespace {
// An invalid and a null variant both count as no answer; an empty string is still an answer.
bool isAnswer(const QVariant &answer) { return answer.isValid() && !answer.isNull(); }

QVariantMap pinDialogProperties(const QString &prompt) { return QVariantMap{{QStringLiteral("title"), prompt}}; }

QVariantMap deleteDialogProperties(const QString &name) { return QVariantMap{{QStringLiteral("profileName"), name}}; }
} // namespace

ProfileManagePageController::ProfileManagePageController(QObject *parent)
    : PageController(parent), m_session(ProfileSessionController::ensureRegistered())
{
}

std::optional<V2Profile> ProfileManagePageController::profileAt(int row) const
{
    // Gives none both when the session is gone and when the row is out of range, so callers need
    // one check only.
    return m_session ? m_session->profiles()->at(row) : std::nullopt;
}

void ProfileManagePageController::edit(int row)
{
    if (const std::optional<V2Profile> profile = profileAt(row))
        Router::instance().toNamed(AppRoutes::profileCreate, ProfileCreatePageController::editArguments(*profile));
}

// Without arguments there is no profile to edit, so the page opens for a new one.
void ProfileManagePageController::add() { Router::instance().toNamed(AppRoutes::profileCreate); }

void ProfileManagePageController::toggleLock(int row)
{
    // Passes the profile and not the row: if a reload moves the rows while the dialog is open, the
    // action still hits the profile that was tapped.
    if (const std::optional<V2Profile> profile = profileAt(row))
        _toggleLock(*profile);
}

void ProfileManagePageController::confirmDelete(int row)
{
    if (const std::optional<V2Profile> profile = profileAt(row))
        _confirmDelete(*profile);
}

void ProfileManagePageController::saveChanges() { _saveChanges(); }

void ProfileManagePageController::back()
{
    // Only the top page may go back. Without the id check a second tap, after this page has left,
    // would pop the page below it.
    if (!_saving && Router::instance().currentRouteId() == route().id)
        Router::instance().back();
}

QCoro::Task<> ProfileManagePageController::_saveChanges()
{
    // A second tap during a running reload is dropped, so one save gives one message and one step
    // back.
    if (_saving)
        co_return;
    // The controller can be destroyed while the reload is awaited; the guard and the page id are
    // taken before that, as members can't be read afterwards.
    QPointer<ProfileManagePageController> self(this);
    const int pageId = route().id;
    setSaving(true);
    try {
        // There is nothing left to send here, as each action has already made its own server call;
        // saving means fetching the list again.
        if (m_session)
            co_await m_session->loadProfiles();
        // The user has left the page in the meantime, so neither a message nor a step back is due.
        if (!self || !Router::instance().contains(pageId))
            co_return;
        // Still in the stack but covered by another page, this one stays where it is and only the
        // message is shown; going back would close the covering page.
        if (Router::instance().currentRouteId() == pageId)
            Router::instance().back();
        MySnackBar::showMessage(successTitle, savedText);
    } catch (...) {
        MySnackBar::showMessage(errorTitle, saveFailedText);
    }
    if (self)
        self->setSaving(false);
}

QCoro::Task<std::optional<QString>> ProfileManagePageController::_askPin(QString prompt)
{
    // Without a registered presenter the question can't be asked, which counts as the dialog being
    // left, so callers stop without a server call.
    DialogPresenter *dialogs = findSeam<DialogPresenter>();
    if (!dialogs)
        co_return std::nullopt;
    const QVariantMap properties = pinDialogProperties(prompt);
    const QVariant answer = co_await dialogs->showDialog(pinDialog, properties);
    if (!isAnswer(answer))
        co_return std::nullopt;
    co_return answer.toString();
}

QCoro::Task<> ProfileManagePageController::_toggleLock(V2Profile profile)
{
    // Copied before the first wait: the rest of the coroutine uses this guard and its own profile
    // copy, never a member, and so can finish after the page is gone.
    QPointer<ProfileSessionController> session = m_session;
    if (!profile.isLocked) {
        const std::optional<QString> pin = co_await _askPin(newPinPrompt);
        // A new PIN must have exactly four characters: "123" ends here without a request or a
        // message, as does a closed dialog.
        if (!pin || pin->size() != 4)
            co_return;
        const QString chosen = *pin;
        try {
            co_await locator().get<V2ProfilesService>().setPin(profile.id, chosen);
            if (session)
                co_await session->loadProfiles();
        } catch (...) {
            logWarning(QStringLiteral("[Profiles] lock: ") + describeException(std::current_exception()));
            MySnackBar::showMessage(errorTitle, lockFailedText);
        }
        co_return;
    }
    // For unlocking, the length is not checked here; the typed text goes to the server, which
    // decides whether it matches.
    const std::optional<QString> pin = co_await _askPin(currentPinPrompt);
    if (!pin)
        co_return;
    const QString current = *pin;
    try {
        co_await locator().get<V2ProfilesService>().removePin(profile.id, current);
        if (session)
            co_await session->loadProfiles();
    } catch (...) {
        logWarning(QStringLiteral("[Profiles] unlock: ") + describeException(std::current_exception()));
        MySnackBar::showMessage(errorTitle, unlockFailedText);
    }
}

QCoro::Task<> ProfileManagePageController::_confirmDelete(V2Profile profile)
{
    QPointer<ProfileSessionController> session = m_session;
    DialogPresenter *dialogs = findSeam<DialogPresenter>();
    if (!dialogs)
        co_return;
    const QVariantMap properties = deleteDialogProperties(profile.name);
    const QVariant answer = co_await dialogs->showDialog(deleteDialog, properties);
    // Deletes only on a real boolean true. The type check matters because toBool alone would also
    // accept a string such as "yes" or a non-zero number.
    if (!(answer.typeId() == QMetaType::Bool && answer.toBool()))
        co_return;
    try {
        co_await locator().get<V2ProfilesService>().deleteProfile(profile.id);
        // The delete has been sent even if the session is gone by now; only the refresh of the
        // list is skipped.
        if (session)
            co_await session->loadProfiles();
    } catch (...) {
        logWarning(QStringLiteral("[Profiles] delete: ") + describeException(std::current_exception()));
        MySnackBar::showMessage(errorTitle, deleteFailedText);
    }
}

void ProfileManagePageController::setSaving(bool saving)
{
    // Signals only a real change, so QML bindings on saving are not run again for nothing.
    if (_saving == saving)
        return;
    _saving = saving;
    Q_EMIT savingChanged();
}
