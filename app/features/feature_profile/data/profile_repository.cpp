/*
 * Loads the account's profiles from whichever server generation is in use and returns them as one
 * envelope type. A call goes from the use case to the repository, which asks either the v2 service
 * or the legacy provider, whose answer envelopeOf then reads. Exceptions from both roads end in
 * the repository as a DataFailed.
 */
#include "app/features/feature_profile/data/profile_repository.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_profiles_service.h"
#include "app/core/services/secure_api_service.h"
#include "platform/debug_log.h"
#include "platform/http_exception.h"
#include "platform/json_value.h"
#include "toolkit/service_registry.h"

namespace {
QVariantMap profileQuery(const std::optional<QString> &userAuth)
{
    // Without an identity the "user_auth" key is left out altogether, not sent with an empty
    // value.
    QVariantMap query{{QStringLiteral("type"), QStringLiteral("get_profile")}};
    if (userAuth)
        query.insert(QStringLiteral("user_auth"), *userAuth);
    return query;
}

// The legacy answer's body as the envelope; throws for anything unreadable.
ProfileModel envelopeOf(const HttpResponse &response)
{
    // Data the client has already parsed is preferred; the raw body is decoded only when that
    // holds no object.
    std::optional<QVariantMap> object = JsonValue::objectIn(response.data);
    if (!object)
        object = JsonValue::decodeObject(response.body);
    if (!object)
        throw std::runtime_error("profile answer is not an object");
    return ProfileModel::fromJson(*object);
}
} // namespace

QCoro::Task<HttpResponse> ProfileApiProvider::getProfile(std::optional<QString> userAuth)
{
    // A client given to the constructor wins; otherwise the registry is asked at each call, so the
    // service must be registered by then, not when the provider is built.
    SecureApiService &client = m_client ? *m_client : locator().get<SecureApiService>();
    const QVariantMap query = profileQuery(userAuth);
    // The account identity is not written out, only whether one was sent.
    debugLog(QStringLiteral("🧾 [Profile] get_profile (user_auth %1)")
                 .arg(userAuth ? QStringLiteral("given") : QStringLiteral("absent")));
    co_return co_await client.get(QStringLiteral("user_managing.php"), query);
}

QCoro::Task<DataState<ProfileModel>> ProfileRepositoryImpl::getProfile(std::optional<QString> userAuth)
{
    if (useV2Api()) {
        try {
            // The lookup sits inside the try, so an exception from it becomes a DataFailed just
            // like a failed request.
            V2ProfilesService &service = locator().get<V2ProfilesService>();
            ProfileModel model = co_await service.fetchProfileModel();
            co_return DataSuccess<ProfileModel>{std::move(model)};
        } catch (...) {
            co_return DataFailed(connectionError);
        }
    }
    // Set only when the server answered with a status other than 200. A 500 therefore fails with
    // its own status message, while a 200 whose body envelopeOf rejects leaves this empty and ends
    // as connectionError.
    std::optional<QString> statusFailure;
    try {
        const HttpResponse response = co_await m_provider->getProfile(userAuth);
        if (response.statusCode == 200)
            co_return DataSuccess<ProfileModel>{envelopeOf(response)};
        statusFailure = response.statusMessage;
    } catch (const HttpException &error) {
        // A refused status names itself; a 200 the client could not read
        // is a failure on the way like any other.
        if (error.kind() == HttpErrorKind::badResponse && error.response() && error.response()->statusCode != 200)
            statusFailure = error.response()->statusMessage;
    } catch (...) {
    }
    co_return DataFailed(statusFailure.value_or(connectionError));
}

QCoro::Task<DataState<ProfileModel>> ProfileUsecase::getProfile(std::optional<QString> userAuth)
{
    co_return co_await m_repository->getProfile(userAuth);
}
