/*
 * Lets the user choose whether mature content is shown and which birth year backs that choice,
 * once during onboarding and later in the settings. Both controllers follow the same path: check
 * the year, save the preference locally, push it to the server, then reload the home content if
 * something is registered for that. The local save comes first and a failed push does not undo it.
 * A saving flag turns away further requests while one runs, and is released at the end only if the
 * controller still exists.
 */
#include "app/features/feature_mature_content/presentation/mature_content_controllers.h"

#include "app/core/utils/persian_digits.h"
#include "app/core/services/seams_home.h"
#include "app/core/utils/store_access_gate_navigation.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/core/services/mature_content_preferences_service.h"
#include "app/core/services/mature_content_sync_service.h"
#include "app/core/services/global_controllers.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QPointer>

using Prefs = MatureContentPreferencesService;

// Lists the years from newest to oldest, both ends included, which makes 83 entries. With a
// current year of 1404 the list runs from 1386 down to 1304.
QVariantList MatureContentRules::yearOptions()
{
    const int newest = Prefs::currentJalaliYear() - 18;
    QVariantList years;
    for (int year = newest; year >= newest - 82; --year)
        years.append(year);
    return years;
}

bool MatureContentRules::isEligibleBirthYear(int year) { return Prefs::isEligibleBirthYear(year); }

QString MatureContentRules::persianDigits(const QString &text) { return toPersianDigits(text); }

MatureContentOnboardingController::MatureContentOnboardingController(QObject *parent) : PageController(parent)
{
    // Signals are connected straight to a signal: whether the user can continue depends on these
    // three values, so a change in one of them makes bindings read it again.
    connect(this, &MatureContentOnboardingController::wantsMatureChanged, this,
            &MatureContentOnboardingController::canContinueChanged);
    connect(this, &MatureContentOnboardingController::birthYearValidChanged, this,
            &MatureContentOnboardingController::canContinueChanged);
    connect(this, &MatureContentOnboardingController::savingChanged, this,
            &MatureContentOnboardingController::canContinueChanged);
}

// Zero stands for no stored year; the save path likewise treats zero and below as nothing
// selected.
int MatureContentOnboardingController::storedBirthYear() const { return Prefs().birthYear().value_or(0); }

void MatureContentOnboardingController::setWantsMature(bool wants)
{
    if (m_wantsMature == wants)
        return;
    m_wantsMature = wants;
    // Reset before wantsMatureChanged goes out, so its listeners don't see the validity of a
    // section that is no longer wanted.
    if (!wants)
        reportValidity(false);
    Q_EMIT wantsMatureChanged();
}

void MatureContentOnboardingController::reportValidity(bool valid)
{
    if (m_birthYearValid == valid)
        return;
    m_birthYearValid = valid;
    Q_EMIT birthYearValidChanged();
}

void MatureContentOnboardingController::continueToHome(bool sectionValid, int selectedYear)
{
    // The returned task is dropped. A QCoro task starts at once and continues without its handle,
    // so the coroutine has to catch its own exceptions.
    _onContinue(sectionValid, selectedYear);
}

QCoro::Task<> MatureContentOnboardingController::_onContinue(bool sectionValid, int selectedYear)
{
    if (m_saving)
        co_return;
    QPointer<MatureContentOnboardingController> self(this);
    setSaving(true);
    // Copied before the first wait, so a switch changed during the save does not alter what is
    // being saved.
    const bool wants = m_wantsMature;
    // Stays empty when mature content is not wanted; the choice is then saved without a year, and
    // the section's validity is not looked at.
    std::optional<int> year;
    if (wants) {
        if (!sectionValid || selectedYear <= 0) {
            MySnackBar::showTitled(sectionInvalidText, QString());
            setSaving(false);
            co_return;
        }
        year = selectedYear;
    }
    try {
        Prefs prefs;
        co_await prefs.saveOnboardingChoice(year, wants);
        MatureContentSyncService sync;
        // A failed push is only logged here: the choice is already stored locally, and onboarding
        // still leads to home.
        if (!co_await sync.pushToServer())
            logWarning(QStringLiteral("[MatureContent] onboarding saved locally; server sync failed"));
        // Runs before the lookup below, so whatever it sets up is in place when the home reload is
        // searched for.
        ensureAppControllers();
        if (HomeContentReload *home = findSeam<HomeContentReload>())
            co_await home->reloadAfterMatureChange();
        locator().get<StoreAccessGateNavigation>().goHome(true, std::nullopt);
        MySnackBar::showTitled(savedText, QString());
    } catch (...) {
        logWarning(QStringLiteral("[MatureContent] onboarding save failed: ")
                   + describeException(std::current_exception()));
        MySnackBar::showTitled(failedText, QString());
    }
    // Going home can destroy this page, so the flag is released only if the controller is still
    // there.
    if (self)
        self->setSaving(false);
}

void MatureContentOnboardingController::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

MatureContentSettingsController::MatureContentSettingsController(QObject *parent) : PageController(parent)
{
    m_showMature = Prefs().showMatureContent();
    // Must follow the line above, because needsBirthYear reads m_showMature. If the content is
    // shown but no year is stored, the page starts out invalid.
    m_birthYearValid = !needsBirthYear();
    // Connected after the initial values are set; the three signals share one type, which lets a
    // single loop forward them to stateChanged.
    for (auto signal : {&MatureContentSettingsController::showMatureChanged,
                        &MatureContentSettingsController::birthYearValidChanged,
                        &MatureContentSettingsController::savingChanged})
        connect(this, signal, this, &MatureContentSettingsController::stateChanged);
}

bool MatureContentSettingsController::needsBirthYear() const { return m_showMature && !Prefs().birthYear(); }

int MatureContentSettingsController::storedBirthYear() const { return Prefs().birthYear().value_or(0); }

void MatureContentSettingsController::reportValidity(bool valid) { setBirthYearValid(valid); }

void MatureContentSettingsController::switchChanged(bool on) { _onSwitchChanged(on); }

void MatureContentSettingsController::save(bool sectionValid, int selectedYear)
{
    _saveEnable(sectionValid, selectedYear);
}

QCoro::Task<> MatureContentSettingsController::_onSwitchChanged(bool on)
{
    if (m_saving)
        co_return;
    // Switching on changes only what the page shows, because a birth year may still be needed;
    // storing waits for save. Switching off needs no year and is applied at once.
    if (on) {
        setShowMature(true);
        setBirthYearValid(!needsBirthYear());
        co_return;
    }
    QPointer<MatureContentSettingsController> self(this);
    // Taken before the wait, so that closeIfShown can later tell whether this same page is still
    // in front.
    const int pageId = route().id;
    setShowMature(false);
    setSaving(true);
    try {
        const bool applied = co_await applyPreference(false, false, 0);
        if (applied && self)
            self->closeIfShown(pageId);
    } catch (...) {
        logWarning(QStringLiteral("[MatureContent] settings: ") + describeException(std::current_exception()));
    }
    if (self)
        self->setSaving(false);
}

QCoro::Task<> MatureContentSettingsController::_saveEnable(bool sectionValid, int selectedYear)
{
    // There is something to save only while the switch is on, since switching off has already
    // applied itself.
    if (m_saving || !m_showMature)
        co_return;
    QPointer<MatureContentSettingsController> self(this);
    const int pageId = route().id;
    setSaving(true);
    try {
        const bool applied = co_await applyPreference(true, sectionValid, selectedYear);
        if (applied && self)
            self->closeIfShown(pageId);
    } catch (...) {
        logWarning(QStringLiteral("[MatureContent] settings: ") + describeException(std::current_exception()));
    }
    if (self)
        self->setSaving(false);
}

// Answers false when the year is missing or refused, which keeps the page open for correction.
// True means the preference was applied locally, even if the push to the server failed.
QCoro::Task<bool> MatureContentSettingsController::applyPreference(bool enabled, bool sectionValid, int selectedYear)
{
    Prefs prefs;
    if (enabled) {
        // A stored year takes precedence: if one exists, selectedYear and sectionValid are
        // ignored, and a selection of 0 is no obstacle.
        std::optional<int> year = prefs.birthYear();
        if (needsBirthYear()) {
            if (!sectionValid || selectedYear <= 0) {
                MySnackBar::showTitled(needsYearText, QString());
                co_return false;
            }
            year = selectedYear;
        }
        if (!co_await prefs.setShowMature(true, year)) {
            MySnackBar::showTitled(invalidYearText, QString());
            co_return false;
        }
    } else {
        co_await prefs.setShowMature(false);
    }
    MatureContentSyncService sync;
    // The outcome picks the message: a failed push shows only the sync warning, a successful one
    // shows the shown or hidden text after the home content has reloaded.
    const bool pushed = co_await sync.pushToServer();
    if (!pushed)
        MySnackBar::showTitled(syncFailedText, QString());
    ensureAppControllers();
    if (HomeContentReload *home = findSeam<HomeContentReload>())
        co_await home->reloadAfterMatureChange();
    if (pushed)
        MySnackBar::showTitled(enabled ? shownText : hiddenText, QString());
    co_return true;
}

void MatureContentSettingsController::closeIfShown(int pageId)
{
    Router &router = Router::instance();
    // Going back acts on the current page, so it is done only if this page is still on the stack
    // and in front. Otherwise a page opened during the save would be closed instead.
    if (router.contains(pageId) && router.currentRouteId() == pageId)
        router.back();
}

void MatureContentSettingsController::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    Q_EMIT savingChanged();
}

void MatureContentSettingsController::setShowMature(bool show)
{
    if (m_showMature == show)
        return;
    m_showMature = show;
    Q_EMIT showMatureChanged();
}

void MatureContentSettingsController::setBirthYearValid(bool valid)
{
    if (m_birthYearValid == valid)
        return;
    m_birthYearValid = valid;
    Q_EMIT birthYearValidChanged();
}
