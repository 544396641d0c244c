/*
 * Passes sign-in calls through to the repository and builds the objects behind them. The
 * forwarding methods are no coroutines themselves: they return the repository's task as it is.
 * Registration runs from the bottom up, because the repository needs the AuthService and the use
 * case needs the repository.
 */
#include "app/features/feature_login_screen/domain/otp_use_case.h"

#include "app/core/services/profile_setup_guard.h"
#include "app/features/feature_login_screen/data/data_source/auth_service.h"
#include "app/features/feature_login_screen/google/google_sign_in_macos_oauth.h"
#include "toolkit/service_registry.h"

OTPUseCase::OTPUseCase(std::shared_ptr<OTPRepository> repository) : m_repository(std::move(repository)) {}

QCoro::Task<DataState<OTPModel>> OTPUseCase::sendCode(QString phone) { return m_repository->sendCode(phone); }

QCoro::Task<DataState<OTPModel>> OTPUseCase::verifyCode(QString code, QString phone)
{
    return m_repository->verifyCode(code, phone);
}

QCoro::Task<DataState<UserLoginModel>> OTPUseCase::login(UserLoginParams params)
{
    return m_repository->login(params);
}

QCoro::Task<DataState<RequestDeviceModel>> OTPUseCase::checkDeviceStatus(CheckDeviceStatusParams params)
{
    return m_repository->checkDeviceStatus(params);
}

void registerSignInRow(ServiceRegistry &registry)
{
    auto auth = std::make_shared<AuthService>();
    registry.put<AuthService>(auth);
    auto repository = std::make_shared<OTPRepsitoryImpl>(auth);
    registry.put<OTPRepository>(repository);
    registry.put<OTPUseCase>(std::make_shared<OTPUseCase>(repository));
    registerProfileSetupGuard(registry);
    // GoogleSignInMacosOAuth looks this entry up and casts it to GoogleSignInRedirectStep; another
    // type here would leave it without a wait.
    registry.put<GoogleSignInRedirect>(std::make_shared<GoogleSignInRedirectStep>());
}
