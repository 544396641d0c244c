#pragma once

#include "platform/http_response.h"
#include "app/core/models/plan_model.h"
#include "app/core/resources/data_state.h"

#include <QCoro/QCoroTask>

#include <memory>

class ServiceRegistry;

// The legacy catalogue script.
class PlanApiProvider
{
public:
    // GET "plan.php" with the single parameter `version` (the build number)
    // through the legacy client.
    QCoro::Task<HttpResponse> getPlans();
};

class PlanRepository
{
public:
    virtual ~PlanRepository() = default;
    virtual QCoro::Task<DataState<PlanModel>> getPlans(bool bustCache) = 0;
};

// The catalogue from the server generation in use: v2 through the registry's
// plans service (cache busting passed on), legacy through the script (status
// 200 read as a catalogue). Every failure is "error on internet".
class PlanRepositoryImpl : public PlanRepository
{
public:
    explicit PlanRepositoryImpl(std::shared_ptr<PlanApiProvider> provider);
    QCoro::Task<DataState<PlanModel>> getPlans(bool bustCache) override;

    static inline const QString failureMessage = QStringLiteral("error on internet");

private:
    std::shared_ptr<PlanApiProvider> m_provider;
};

class PlanUseCase
{
public:
    explicit PlanUseCase(std::shared_ptr<PlanRepository> repository);
    QCoro::Task<DataState<PlanModel>> getPlans(bool bustCache = false);

private:
    std::shared_ptr<PlanRepository> m_repository;
};

// The data layer in the registry: provider, repository (as PlanRepository),
// use case.
void registerPlanDataLayer(ServiceRegistry &registry);
