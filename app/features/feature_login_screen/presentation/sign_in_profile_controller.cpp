/*
 * Collects the name and avatar of a user who has just signed in, sends them as a login request and
 * stores the answer as the local session. A route delivers the sign-in parameters, the name fields
 * are prefilled from them, and load may then replace those values with a legacy profile. submit
 * copies the form and parameters into locals before it waits, writes the secure and local keys one
 * after another, marks the set-up complete and navigates last. Once the login has been answered
 * and the page is still there, the storing runs to its end even if the page closes, and only the
 * final status and navigation depend on it.
 */
#include "app/features/feature_login_screen/presentation/sign_in_profile_controller.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/services/api_failover_service.h"
#include "app/core/services/local_store.h"
#include "app/core/services/mature_content_navigation.h"
#include "app/core/services/profile_setup_guard.h"
#include "app/core/services/secure_storage_service.h"
#include "app/core/services/seams_session.h"
#include "app/core/services/store_access_gate_headers.h"
#include "app/core/services/stored_keys.h"
#include "app/core/services/user_info_service.h"
#include "app/core/utils/utils.h"
#include "app/core/widgets/app_dialogs.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_login_screen/domain/otp_use_case.h"
#include "platform/debug_log.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QPointer>
#include <QRegularExpression>

namespace {
// A missing key and a value without a text form both give an empty string, so callers need no
// separate check.
QString textOf(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (!value.isValid())
        return QString();
    return JsonValue::textForm(value).value_or(QString());
}

QVariantMap userProfileRecord(const QString &fullName, const QString &identity, const QString &lastName,
                              const QString &pic, const QString &method)
{
    return QVariantMap{{QStringLiteral("full_name"), fullName},
                       {QStringLiteral("user_auth"), identity},
                       {QStringLiteral("last_name"), lastName},
                       {QStringLiteral("pic"), pic},
                       {QStringLiteral("sign_in_method"), method}};
}

// An empty stored token is replaced by the word "none", so the login request never carries an
// empty one.
QString storedNotificationToken()
{
    const QString token = localStoreAsText(QStringLiteral("user_noti"));
    return token.isEmpty() ? QStringLiteral("none") : token;
}
} // namespace

SignInProfileController::SignInProfileController(QObject *parent) : PageController(parent) {}

void SignInProfileController::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

void SignInProfileController::setFamilyName(const QString &familyName)
{
    if (m_familyName == familyName)
        return;
    m_familyName = familyName;
    Q_EMIT familyNameChanged();
}

void SignInProfileController::setLoadStatus(PageStatus status)
{
    if (m_loadStatus == status)
        return;
    m_loadStatus = status;
    Q_EMIT loadStatusChanged();
}

void SignInProfileController::setSubmitStatus(PageStatus status)
{
    if (m_submitStatus == status)
        return;
    m_submitStatus = status;
    Q_EMIT submitStatusChanged();
}

void SignInProfileController::setPictureUrl(const QString &url)
{
    if (m_pictureUrl == url)
        return;
    m_pictureUrl = url;
    Q_EMIT pictureUrlChanged();
}

void SignInProfileController::setPickedPicture(const QString &path)
{
    if (m_pickedPicture == path)
        return;
    m_pickedPicture = path;
    Q_EMIT pickedPictureChanged();
}

QString SignInProfileController::contact() const
{
    return m_signInParams.phone.isEmpty() ? m_signInParams.identity : m_signInParams.phone;
}

void SignInProfileController::setSignInParams(const SignInParams &params)
{
    // Signals without comparing, unlike the other setters, because contact is derived from these
    // parameters and has to be read again.
    m_signInParams = params;
    Q_EMIT signInParamsChanged();
}

void SignInProfileController::onRoute(const RouteEntry &route)
{
    // The arguments may arrive as the typed struct or as a plain map. With neither, the parameters
    // stay as they were and loading still goes ahead.
    if (route.arguments.metaType() == QMetaType::fromType<SignInParams>())
        setSignInParams(route.arguments.value<SignInParams>());
    else if (route.arguments.typeId() == QMetaType::QVariantMap)
        setSignInParams(SignInParams::fromMap(route.arguments.toMap()));
    else
        logWarning(QStringLiteral("[SignInProfile] the route carries no sign-in arguments"));
    // Done before load so that the name is visible while a legacy request is still running.
    prefillName();
    startDetached(load(), QStringLiteral("[SignInProfile] load"));
}

void SignInProfileController::prefillName()
{
    const QString display = m_signInParams.displayName.trimmed();
    if (display.isEmpty())
        return;
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = display.split(blanks, Qt::SkipEmptyParts);
    // "A B  C" gives the name "A" and the family name "B C", with runs of blanks reduced to one. A
    // single word sets only the name and leaves the family name alone; an empty display name
    // changes neither.
    if (words.size() >= 2) {
        setName(words.first());
        setFamilyName(words.mid(1).join(QLatin1Char(' ')));
    } else {
        setName(display);
    }
}

QString SignInProfileController::fullName() const
{
    const QString first = m_name.trimmed();
    const QString last = m_familyName.trimmed();
    if (last.isEmpty())
        return first;
    if (first.isEmpty())
        return last;
    return first + QLatin1Char(' ') + last;
}

QString SignInProfileController::signInMethod() const
{
    // Google is tested first and so wins if both flags are set; with neither flag the method is
    // the phone number.
    if (m_signInParams.useGoogle)
        return QStringLiteral("google");
    if (m_signInParams.useApple)
        return QStringLiteral("apple");
    return QStringLiteral("phone_number");
}

QCoro::Task<> SignInProfileController::load()
{
    QPointer<SignInProfileController> self(this);
    setLoadStatus(PageStatus::loading);
    // This branch makes no request: the display name is all it has to show.
    if (useV2Api()) {
        prefillName();
        setLoadStatus(PageStatus::success);
        co_return;
    }
    LegacySignInProfile *legacy = findSeam<LegacySignInProfile>();
    // Without a registered legacy service the prefilled form is good enough, so this counts as
    // success and not as an error.
    if (!legacy) {
        setLoadStatus(PageStatus::success);
        co_return;
    }
    const QString identity = m_signInParams.identity;
    const DataState<QVariantList> answer = co_await legacy->getProfile(identity);
    if (!self)
        co_return;
    if (answer.isFailed()) {
        MySnackBar::showMessage(QStringLiteral("Error"), answer.error().value_or(QString()));
        setLoadStatus(PageStatus::error);
        co_return;
    }
    const QVariantList profiles = answer.data().value_or(QVariantList());
    // An account without profiles keeps the prefilled name.
    if (profiles.isEmpty()) {
        setLoadStatus(PageStatus::success);
        co_return;
    }
    const QVariantMap first = profiles.first().toMap();
    // The first profile is applied before the page is checked again, so it takes effect even if
    // the user leaves; only the form fields need the page.
    co_await legacy->applyFromProfile(first);
    if (!self)
        co_return;
    // These overwrite the prefilled values, and a key the profile lacks empties its field.
    setName(textOf(first, QStringLiteral("full_name")));
    setFamilyName(textOf(first, QStringLiteral("last_name")));
    setPictureUrl(textOf(first, QStringLiteral("pic")));
    setLoadStatus(PageStatus::success);
}

// Each of the three waits may end without a value, for instance when nothing is chosen, and then
// the earlier picture stays. The page is tested after each one, since a dialog can stay open
// longer than the page lives.
QCoro::Task<> SignInProfileController::pickAvatar()
{
    QPointer<SignInProfileController> self(this);
    const std::optional<QString> source = co_await ImageSourceChooser::show();
    if (!self || !source)
        co_return;
    // The desktop has no camera source: both choices open the picture files.
    const std::optional<QString> picked = co_await pickImageFile();
    if (!self || !picked)
        co_return;
    const QString file = *picked;
    const std::optional<QString> compressed = co_await Utils::compressImage(file);
    if (!self || !compressed)
        co_return;
    setPickedPicture(*compressed);
}

QCoro::Task<> SignInProfileController::submit()
{
    QPointer<SignInProfileController> self(this);
    if (m_submitStatus == PageStatus::loading)
        co_return;
    // Blanks are no name: they would send an empty full name and leave the
    // server's default profile name in place.
    if (m_name.trimmed().isEmpty()) {
        MySnackBar::showTitled(nameTitle, nameMissingText);
        co_return;
    }
    // Set before the first wait, so a second submit stops at the loading test above.
    setSubmitStatus(PageStatus::loading);

    // A copy, because the code after the login also runs when the controller is gone; from there
    // on it must use these locals and not members.
    const SignInParams signIn = m_signInParams;
    const QString method = signInMethod();
    UserLoginParams params;
    params.fullName = fullName();
    params.userAuth = signIn.identity;
    params.googleId = signIn.googleId;
    params.googleToken = signIn.googleToken.value_or(QString());
    params.signInMethod = method;
    // A new random tag of 20 characters goes with each attempt; the tag stored afterwards is the
    // one from the answer.
    params.userTag = randomAlphanumeric(20);
    if (!m_pickedPicture.isEmpty())
        params.profilePic = m_pickedPicture;
    params.notificationToken = storedNotificationToken();
    const QString familyName = m_familyName.trimmed();

    OTPUseCase *useCase = locator().find<OTPUseCase>();
    if (!useCase) {
        MySnackBar::showTitled(submitFailedTitle, submitFailedFallback);
        setSubmitStatus(PageStatus::error);
        co_return;
    }
    const DataState<UserLoginModel> answer = co_await useCase->login(params);
    // Last test of the page before storing starts. Below it no member may be touched until self is
    // tested again, so that a closed page cannot leave the session half written.
    if (!self)
        co_return;
    if (answer.isFailed()) {
        const QString message = answer.error().value_or(QString());
        MySnackBar::showTitled(submitFailedTitle, message.isEmpty() ? submitFailedFallback : message);
        setSubmitStatus(PageStatus::error);
        co_return;
    }

    const UserLoginModel user = *answer.data();
    // Without an access token the secure entries stay untouched, while the local keys below are
    // still written.
    if (user.hasAccessToken()) {
        auto &secure = locator().get<SecureStorageService>();
        co_await secure.saveAccessToken(*user.accessToken);
        const QString userTag = user.userTag.value_or(QString());
        co_await secure.writeSecure(SecureStorageService::userTagFallback, SecureStorageService::userTagKey,
                                    userTag);
        co_await secure.writeSecure(SecureStorageService::userAuthFallback, SecureStorageService::userAuthKey,
                                    signIn.identity);
    }
    const QString userTag = user.userTag.value_or(QString());
    // An answer without a status is stored as "free".
    const QString status = user.userStatus.value_or(QStringLiteral("free"));
    const QString storedName = user.fullName.value_or(QString());
    // A missing expiry or download limit becomes an invalid QVariant, which is passed on in place
    // of a value instead of skipping the write.
    const QVariant expiry = user.timeOutPremium ? QVariant(*user.timeOutPremium) : QVariant();
    const QVariant downloadMax = user.downloadMax ? QVariant(*user.downloadMax) : QVariant();
    // An absent or empty identity in the answer falls back to the one used to sign in.
    const QString userAuth = user.userAuth && !user.userAuth->isEmpty() ? *user.userAuth : signIn.identity;
    co_await localStoreWrite(StoredKeys::userTag, userTag);
    co_await localStoreWrite(StoredKeys::userStatus, status);
    co_await localStoreWrite(StoredKeys::fullName, storedName);
    co_await storePremiumExpiry(expiry);
    co_await localStoreWrite(StoredKeys::downloadMax, downloadMax);
    co_await localStoreWrite(StoredKeys::userAuth, userAuth);
    // The signed-in flags follow the account keys, so code that sees them set finds those keys
    // already written.
    co_await localStoreWrite(StoredKeys::userLogined, true);
    co_await localStoreWrite(StoredKeys::logined, true);
    // This record holds the name as the user typed it, whereas the separate full name key holds
    // the one from the answer.
    const QVariantMap profile =
        userProfileRecord(params.fullName, signIn.identity, familyName, user.pic.value_or(QString()), method);
    co_await localStoreWrite(StoredKeys::userProfile, profile);

    if (signIn.useGoogle) {
        co_await saveAccountSignInMethod(QStringLiteral("google"));
    } else {
        co_await saveAccountSignInMethod(method);
        const QString phone = signIn.phone.trimmed();
        if (!phone.isEmpty()) {
            // Has to come before the robot-user flag is read below, because this mark may concern
            // that same flag.
            if (DemoPhoneMark *demo = findSeam<DemoPhoneMark>())
                co_await demo->markRobotUserForDemoPhone(phone);
        }
    }
    // Waits until the session keys are stored; marking the set-up complete earlier could leave a
    // finished set-up with missing keys if the run is interrupted.
    co_await ProfileSetupGuard::complete();
    if (localStoreFlag(StoreAccessKeys::robotUser)) {
        // A failed channel switch is only logged, so it cannot keep a signed-in user from moving
        // on.
        try {
            co_await locator().get<ApiFailoverService>().applyAppChannel(true);
        } catch (...) {
            logWarning(QStringLiteral("[SignInProfile] channel sync failed: ")
                       + describeException(std::current_exception()));
        }
    }
    // If the page is already gone, the session stays stored but no navigation is started from
    // here.
    if (!self)
        co_return;
    setSubmitStatus(PageStatus::success);
    MatureContentNavigation::afterSignInCompleted();
}

// Starts the coroutine detached, so that QML can call it without handling a task.
void SignInProfileController::startPickAvatar()
{
    startDetached(pickAvatar(), QStringLiteral("[SignInProfile] avatar"));
}

void SignInProfileController::startSubmit() { startDetached(submit(), QStringLiteral("[SignInProfile] submit")); }
