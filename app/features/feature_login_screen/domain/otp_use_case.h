#pragma once

#include "app/features/feature_login_screen/data/repository/otp_repository.h"

#include <memory>

class ServiceRegistry;

// The sign-in operations as the screens and the session service call them;
// each forwards to the repository and answers its result unchanged.
class OTPUseCase
{
public:
    explicit OTPUseCase(std::shared_ptr<OTPRepository> repository);

    QCoro::Task<DataState<OTPModel>> sendCode(QString phone);
    QCoro::Task<DataState<OTPModel>> verifyCode(QString code, QString phone);
    QCoro::Task<DataState<UserLoginModel>> login(UserLoginParams params);
    QCoro::Task<DataState<RequestDeviceModel>> checkDeviceStatus(CheckDeviceStatusParams params);

private:
    std::shared_ptr<OTPRepository> m_repository;
};

// The sign-in row of the registry: AuthService over the legacy client, the
// repository (under OTPRepository) and the use case, then the first-login
// set-up guard's seams.
void registerSignInRow(ServiceRegistry &registry);
