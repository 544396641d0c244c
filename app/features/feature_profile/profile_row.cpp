/*
 * Puts the profile area's services into the registry. The provider, repository and use case form a
 * chain in which each holds the one before it, and the two adapter classes put the mature-content
 * and legacy profile calls behind interfaces. The adapters keep no state: they create their helper
 * or look up the use case at the time of the call.
 */
#include "app/features/feature_profile/profile_row.h"

#include "app/core/services/mature_content_navigation.h"
#include "app/core/services/mature_content_preferences_service.h"
#include "app/core/services/mature_content_sync_service.h"
#include "app/core/services/seams_session.h"
#include "app/core/services/sign_out_cleanups.h"
#include "app/features/feature_profile/account/feature_profile_controller.h"
#include "app/features/feature_profile/data/profile_repository.h"
#include "app/features/feature_profile/presentation/profile_pin_page_controller.h"
#include "app/features/feature_profile/presentation/profile_session_controller.h"
#include "toolkit/service_registry.h"

namespace {
QVariantList recordsOf(const ProfileModel &model)
{
    QVariantList records;
    // A model without data gives an empty list, the same as one with no records.
    if (!model.data)
        return records;
    for (const ProfileModelData &item : *model.data)
        records.append(item.raw);
    return records;
}

class ProfileMaturePull : public MatureContentPull
{
public:
    QCoro::Task<> pullFromServer() override
    {
        // The service is a local of the coroutine, so it lives until the awaited pull has ended.
        // Handing back the inner task without awaiting it would destroy the service first.
        MatureContentSyncService sync;
        co_await sync.pullFromServer();
    }
    bool needsOnboarding() override { return MatureContentNavigation::needsOnboarding(); }
    void openOnboarding() override { MatureContentNavigation::openOnboarding(); }
};

class ProfileLegacyLoad : public LegacySignInProfile
{
public:
    QCoro::Task<DataState<QVariantList>> getProfile(QString userAuth) override
    {
        ProfileUsecase &usecase = locator().get<ProfileUsecase>();
        // The use case takes an optional; here it always holds a value, even when the text is
        // empty.
        const std::optional<QString> identity = userAuth;
        const DataState<ProfileModel> answer = co_await usecase.getProfile(identity);
        // A failure without a text is passed on with an empty one, so it still counts as failed.
        if (answer.isFailed())
            co_return DataFailed(answer.error().value_or(QString()));
        co_return DataSuccess<QVariantList>{recordsOf(*answer.data())};
    }
    QCoro::Task<> applyFromProfile(QVariantMap profile) override
    {
        MatureContentPreferencesService prefs;
        co_await prefs.applyFromProfile(profile);
    }
};
} // namespace

void registerProfileRow(ServiceRegistry &registry)
{
    auto provider = std::make_shared<ProfileApiProvider>();
    // The repository gets the same provider instance that is registered below, not a second one.
    auto repository = std::make_shared<ProfileRepositoryImpl>(provider);
    registry.put<ProfileApiProvider>(provider);
    registry.put<ProfileRepository>(repository);
    registry.put<ProfileUsecase>(std::make_shared<ProfileUsecase>(repository));
    registry.put<MatureContentPreferencesService>(std::make_shared<MatureContentPreferencesService>());
    registry.put<MatureContentPull>(std::make_shared<ProfileMaturePull>());
    registry.put<LegacySignInProfile>(std::make_shared<ProfileLegacyLoad>());
    registerProfilePinPage(registry);
    registerActiveProfileSource(registry);
    registerAccountPageRefresh(registry);
    // The clean-up is optional and added only if the list is already there, so SignOutCleanups has
    // to be registered before this runs for the preferences to be cleared through it.
    if (SignOutCleanups *cleanups = registry.find<SignOutCleanups>())
        cleanups->add(QStringLiteral("mature-content preferences"),
                      [] { return MatureContentPreferencesService().clear(); });
}
