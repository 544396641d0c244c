#pragma once

#include "app/core/resources/data_state.h"
#include "app/core/models/profile_model.h"
#include "platform/http_response.h"

#include <QString>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class SecureApiService;

// The account's profile on the older interface: GET "user_managing.php"
// with "type" "get_profile".
class ProfileApiProvider
{
public:
    explicit ProfileApiProvider(SecureApiService *client = nullptr) : m_client(client) {}
    QCoro::Task<HttpResponse> getProfile(std::optional<QString> userAuth);

private:
    SecureApiService *m_client;
};

// The account's profiles as the legacy envelope, from either server
// generation. Never throws: every failure is a DataFailed.
class ProfileRepository
{
public:
    virtual ~ProfileRepository() = default;
    virtual QCoro::Task<DataState<ProfileModel>> getProfile(std::optional<QString> userAuth) = 0;
};

class ProfileRepositoryImpl : public ProfileRepository
{
public:
    static inline const QString connectionError = QStringLiteral("error on internet connection");

    explicit ProfileRepositoryImpl(std::shared_ptr<ProfileApiProvider> provider) : m_provider(std::move(provider)) {}
    // v2 (read at every call): the v2 profile list, `userAuth` unused.
    // Legacy: a 200 answer read as the envelope; another status fails with
    // its status message.
    QCoro::Task<DataState<ProfileModel>> getProfile(std::optional<QString> userAuth) override;

private:
    std::shared_ptr<ProfileApiProvider> m_provider;
};

class ProfileUsecase
{
public:
    explicit ProfileUsecase(std::shared_ptr<ProfileRepository> repository) : m_repository(std::move(repository)) {}
    QCoro::Task<DataState<ProfileModel>> getProfile(std::optional<QString> userAuth = std::nullopt);

private:
    std::shared_ptr<ProfileRepository> m_repository;
};

