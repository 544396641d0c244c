/*
 * Collects four digits, has the server check them and then either reports to the page that opened
 * this one or moves on into the app. The route arguments decide which: arguments writes them,
 * onRoute reads them back under the same keys. While a check runs, the verifying flag blocks the
 * keypad, so the digits on screen stay those being checked. The answer travels through the
 * registered ProfilePinOutcomes under the page id, which must be stored before the page closes.
 */
#include "app/features/feature_profile/presentation/profile_pin_page_controller.h"

#include "app/core/api/v2_profiles_service.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/mature_content_navigation.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/core/services/seams_session.h"
#include "app/core/utils/persian_to_english_formatter.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QPointer>

#include <stdexcept>

namespace {
const QString kPinProfileArgument = QStringLiteral("profile");
const QString kContinueArgument = QStringLiteral("continueToApp");

class StartupPinPage : public ProfilePinPage
{
public:
    void open(QVariantMap profile) override { ProfilePinPageController::openForStartup(V2Profile::fromJson(profile)); }
};
} // namespace

ProfilePinPageController::ProfilePinPageController(QObject *parent) : PageController(parent) {}

QVariantMap ProfilePinPageController::arguments(const V2Profile &profile, bool continueToApp)
{
    return QVariantMap{{kPinProfileArgument, profile.toJson()}, {kContinueArgument, continueToApp}};
}

int ProfilePinPageController::push(const V2Profile &profile)
{
    Router &router = Router::instance();
    router.push(screen, screen, arguments(profile, false));
    // Read straight after the push, while the new page is still the current one; the outcome is
    // later stored under this id.
    return router.currentRouteId();
}

void ProfilePinPageController::openForStartup(const V2Profile &profile)
{
    // Leaves this page alone in the stack, which is why changeProfile can't count on a page to go
    // back to.
    Router::instance().pushAndRemoveAll(screen, screen, arguments(profile, true));
}

void ProfilePinPageController::onRoute(const RouteEntry &route)
{
    const QVariantMap arguments = route.arguments.toMap();
    m_profile = V2Profile::fromJson(arguments.value(kPinProfileArgument).toMap());
    m_continueToApp = arguments.value(kContinueArgument).toBool();
    Q_EMIT routeRead();
}

void ProfilePinPageController::_onDigit(const QString &digit)
{
    const QString ascii = PersianToEnglishFormatter::digitsOnly(digit);
    // Input must come down to exactly one digit: "۵" becomes "5" and is taken, while an input of
    // two digits or none is dropped.
    if (ascii.size() != 1 || m_verifying || m_pin.size() >= pinLength)
        return;
    setPin(m_pin + ascii);
    // With "123" entered, a 4 makes the length 4 and starts the check; filled has already been
    // announced as 4 by then.
    if (m_pin.size() == pinLength)
        _verify();
}

void ProfilePinPageController::_onBackspace()
{
    if (m_verifying || m_pin.isEmpty())
        return;
    setPin(m_pin.left(m_pin.size() - 1));
}

void ProfilePinPageController::changeProfile()
{
    // Once the page has left the stack, a late tap must not pop another page.
    if (!isShown())
        return;
    Router &router = Router::instance();
    // Over the choose page the depth is at least 2 and going back reveals it; at start-up it is 1,
    // so the choose page replaces the whole stack.
    if (router.depth() > 1)
        router.back();
    else
        router.offAll(AppRoutes::profileChoose);
}

void ProfilePinPageController::forgotPin() { MySnackBar::showMessage(forgotPinTitle, forgotPinText, AlertMode::info); }

bool ProfilePinPageController::isShown() const { return Router::instance().contains(route().id); }

QCoro::Task<> ProfilePinPageController::_verify()
{
    if (m_pin.size() != pinLength)
        co_return;
    // Everything needed after the request is copied first, since the controller may be destroyed
    // while the answer is awaited.
    QPointer<ProfilePinPageController> self(this);
    const int pageId = route().id;
    const QString profileId = m_profile.id;
    const QString pin = m_pin;
    const bool continueToApp = m_continueToApp;
    setVerifying(true);
    setError(QString());
    try {
        V2ProfilesService &service = locator().get<V2ProfilesService>();
        const std::optional<QString> token = co_await service.verifyPin(profileId, pin);
        // A PIN is accepted only with the token that opens the profile's
        // requests; an answer without one opens nothing.
        if (!token || token->isEmpty())
            throw std::runtime_error("the PIN answer carries no token");
        // The page was left during the check, so a late success must neither navigate nor leave an
        // outcome.
        if (!self || !Router::instance().contains(pageId))
            co_return;
        if (continueToApp) {
            co_await MatureContentNavigation::afterProfileSelected();
        } else {
            // Stored before changeProfile closes the page, so the opener finds it there. A page
            // left without success stores nothing, and take then gives false.
            if (ProfilePinOutcomes *outcomes = locator().find<ProfilePinOutcomes>())
                outcomes->put(pageId, true);
            changeProfile();
        }
    } catch (...) {
        logWarning(QStringLiteral("[ProfilePin] check failed: ") + describeException(std::current_exception()));
        if (self) {
            // The digits have to go as well: with four still in place, _onDigit would ignore the
            // next key. The error stays up while the user types again, until the next check clears
            // it.
            setError(wrongPinText);
            setPin(QString());
        }
    }
    // Released only after the navigation, and tested again because that may have destroyed the
    // controller.
    if (self)
        setVerifying(false);
}

void ProfilePinPageController::setPin(const QString &pin)
{
    if (m_pin == pin)
        return;
    m_pin = pin;
    Q_EMIT pinChanged();
}

void ProfilePinPageController::setVerifying(bool verifying)
{
    if (m_verifying == verifying)
        return;
    m_verifying = verifying;
    Q_EMIT verifyingChanged();
}

void ProfilePinPageController::setError(const QString &error)
{
    if (m_error == error)
        return;
    m_error = error;
    Q_EMIT errorChanged();
}

void registerProfilePinPage(ServiceRegistry &registry)
{
    registry.put<ProfilePinOutcomes>(std::make_shared<ProfilePinOutcomes>());
    // Registered under the interface, so start-up code can open the page without knowing this
    // controller.
    registry.put<ProfilePinPage>(std::make_shared<StartupPinPage>());
}
