/*
 * Loads the plan catalogue and returns it as a DataState. A call goes from the use case to the
 * repository, which asks at each call which server generation is in use and takes that path alone.
 * Exceptions caught on either path are logged and turned into DataFailed, so callers check the
 * result's state.
 */
#include "app/features/feature_plans/data/plan_data_layer.h"

#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"
#include "app/core/api/v2_plans_service.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/secure_api_service.h"
#include "app/core/utils/utils.h"

QCoro::Task<HttpResponse> PlanApiProvider::getPlans()
{
    QVariantMap query;
    query.insert(QStringLiteral("version"), appBuildNumber());
    SecureApiService &legacy = locator().get<SecureApiService>();
    const HttpResponse response = co_await legacy.get(QStringLiteral("plan.php"), query);
    co_return response;
}

PlanRepositoryImpl::PlanRepositoryImpl(std::shared_ptr<PlanApiProvider> provider) : m_provider(std::move(provider)) {}

QCoro::Task<DataState<PlanModel>> PlanRepositoryImpl::getPlans(bool bustCache)
{
    // Both exits of this block return, so a v2 failure does not fall through to the legacy script.
    if (useV2Api()) {
        try {
            V2PlansService &plans = locator().get<V2PlansService>();
            const PlanModel model = co_await plans.fetchPlans(bustCache);
            co_return DataSuccess<PlanModel>{model};
        } catch (...) {
            logWarning(QStringLiteral("[Plans] catalogue failed: ") + describeException(std::current_exception()));
            co_return DataFailed(failureMessage);
        }
    }
    try {
        const HttpResponse response = co_await m_provider->getPlans();
        // A 200 whose body is a list or plain text counts as a failure too, and is not logged. The
        // legacy path does not use bustCache.
        if (response.statusCode != 200 || JsonValue::kindOf(response.data) != JsonValue::Kind::Map)
            co_return DataFailed(failureMessage);
        co_return DataSuccess<PlanModel>{PlanModel::fromJson(response.data.toMap())};
    } catch (...) {
        logWarning(QStringLiteral("[Plans] legacy catalogue failed: ") + describeException(std::current_exception()));
    }
    co_return DataFailed(failureMessage);
}

PlanUseCase::PlanUseCase(std::shared_ptr<PlanRepository> repository) : m_repository(std::move(repository)) {}

QCoro::Task<DataState<PlanModel>> PlanUseCase::getPlans(bool bustCache)
{
    // Hands on the repository's own task, adding no coroutine frame here.
    return m_repository->getPlans(bustCache);
}

void registerPlanDataLayer(ServiceRegistry &registry)
{
    auto provider = std::make_shared<PlanApiProvider>();
    registry.put<PlanApiProvider>(provider);
    // The repository shares the provider registered above, and the use case shares this
    // repository.
    auto repository = std::make_shared<PlanRepositoryImpl>(provider);
    registry.put<PlanRepository>(repository);
    registry.put<PlanUseCase>(std::make_shared<PlanUseCase>(repository));
}
