#include "app/locator.h"

#include "app/notification_service.h"

#include "toolkit/async.h"
#include "platform/debug_log.h"
#include "app/features/feature_ai_assistant/ai_assistant_row.h"
#include "app/features/feature_new_notification/news_row.h"
#include "app/features/feature_detail_page/presentation/detail_page_controller.h"
#include "app/features/feature_downloads/data/downloader_service.h"
#include "app/features/feature_home/presentation/bottom_app_bar_controller.h"
#include "app/features/feature_home/home_row.h"
#include "app/features/feature_zhanner/zhanner_row.h"
#include "app/features/feature_categories/categories_row.h"
#include "app/features/feature_play_list/play_list_row.h"
#include "app/features/feature_movies_series/movies_series_row.h"
#include "app/features/feature_artist/artist_row.h"
#include "app/features/feature_artist/domain/artist_page_use_cases.h"
#include "app/features/feature_artist/presentation/artist_list_controller.h"
#include "app/features/feature_home/presentation/home_page_controller.h"
#include "app/features/feature_home/domain/home_catagory_use_case.h"
#include "app/features/feature_detail_page/domain/video_detail_use_case.h"
#include "app/features/feature_profile/account/feature_profile_controller.h"
#include "app/features/feature_profile/presentation/profile_session_controller.h"
#include "app/features/feature_search/domain/search_use_case.h"
#include "app/features/feature_search/presentation/search_page_controller.h"
#include "app/features/feature_search/search_row.h"
#include "app/features/feature_support/support_row.h"
#include "app/features/feature_watch_party/watch_party_row.h"
#include "app/core/data/records/dictionary_database_helper.h"
#include "app/features/feature_video_player/player_row.h"
#include "app/core/services/seams_session.h"
#include "app/core/services/seams_startup.h"
#include "app/core/services/sign_out_cleanups.h"
#include "app/features/feature_profile/data/profile_repository.h"
#include "app/features/feature_profile/profile_row.h"
#include "app/core/services/user_session_service.h"
#include "app/features/feature_login_screen/domain/otp_use_case.h"
#include "app/features/feature_plans/plans_row.h"
#include "app/features/feature_watch_party/voice/watch_party_voice_row.h"
#include "app/features/feature_credit_purchase/presentation/credit_purchase_controller.h"
#include "app/core/models/user_login_params.h"
#include "platform/key_value_store.h"

namespace {
// The plans' legacy subscription check reads the account through the
// sign-in use case; the AI-token page joins the plans' row.
class SignInAccountLogin : public LegacyAccountLogin
{
public:
    QCoro::Task<DataState<UserLoginModel>> login(UserLoginParams params) override
    {
        return locator().get<OTPUseCase>().login(std::move(params));
    }
};

// The categories tab browses the genres beside the legacy genre pages.
void registerGenresRowWithCategories(ServiceRegistry &registry)
{
    registerLegacyGenresRow(registry);
    registerCategoriesRow(registry);
}

void registerPlansRowWithSignIn(ServiceRegistry &registry)
{
    registerPlansRow(registry);
    registerCreditPurchaseSeams(registry);
    registry.put<LegacyAccountLogin>(std::make_shared<SignInAccountLogin>());
}
} // namespace

void registerFeatureRows(ServiceRegistry &registry, const std::vector<LocatorRow> &rows)
{
    for (const LocatorRow &row : rows) {
        if (row.registerChain)
            row.registerChain(registry);
    }
}

namespace {
// The local tables and, on them, the downloads: the record store, its
// start-up step and the downloader that the set-up's last step builds.
void registerLocalRecordsRow(ServiceRegistry &registry)
{
    registerLocalRecords(registry);
    registerDownloadsRow(registry);
}
} // namespace

const std::vector<LocatorRow> &locatorRows()
{
    // A feature takes its place here with the function that registers its
    // chain.
    static const std::vector<LocatorRow> rows = {
        {1, "Search", &registerSearchRow},
        {2, "Title detail", &registerTitlePageRow},
        {3, "Home", &registerHomeRow},
        {4, "Sign-in", &registerSignInRow},
        {5, "Player reporting", &registerPlayerReportingRow},
        {6, "Play lists", &registerPlayListRow},
        {7, "Legacy genres", &registerGenresRowWithCategories},
        {8, "Artists", &registerArtistsRow},
        {9, "Local records", &registerLocalRecordsRow},
        {10, "Films and series pages", &registerMoviesSeriesRow},
        {11, "Plans", &registerPlansRowWithSignIn},
        {12, "Support", &registerSupportRow},
        {13, "News", &registerNewsRow},
        {14, "Profile", &registerProfileRow},
        {15, "AI assistant", &registerAiAssistantRow},
        {16, "Push notifications", &registerPushRow},
        {17, "Watch party voice", &registerWatchPartyVoiceRow},
        {18, "Watch party", &registerWatchPartyRow},
    };
    return rows;
}

namespace {
// The artists list's controller, shared by the list and the artist page.
GlobalControllerStep artistListControllerStep()
{
    return globalController<ArtistListController, HomeCatagoryUseCase, ArtistPageUseCases>(
        "ArtistListController", true,
        [](std::shared_ptr<HomeCatagoryUseCase>, std::shared_ptr<ArtistPageUseCases> artists) {
            return new ArtistListController(std::move(artists));
        });
}
} // namespace

const std::vector<GlobalControllerStep> &globalControllerSteps()
{
    // In order: BottomAppBarController, ArtistListController, the search
    // page, HomePageController (permanent; from HomeCatagoryUseCase and
    // VideoDetailUseCase) and ProfileSessionController (permanent), with
    // FeatureProfileController (permanent; from ProfileUsecase) before the
    // session. The controllers of parts not in the app yet get their steps
    // when their rows register their services.
    static const std::vector<GlobalControllerStep> steps = {
        globalController<BottomAppBarController>("BottomAppBarController", false,
                                                 [] { return new BottomAppBarController(); }),
        artistListControllerStep(),
        globalController<SearchPageController, SearchUseCase>(
            "SearchPageController", true, [](std::shared_ptr<SearchUseCase> search) {
                auto *controller = new SearchPageController(std::move(search));
                controller->onInit();
                return controller;
            }),
        // The legacy genre list joins its services once the app has it.
        globalController<HomePageController, HomeCatagoryUseCase, VideoDetailUseCase>(
            "HomePageController", true,
            [](std::shared_ptr<HomeCatagoryUseCase> home, std::shared_ptr<VideoDetailUseCase>) {
                auto *controller = new HomePageController(std::move(home));
                controller->onInit();
                return controller;
            }),
        globalController<FeatureProfileController, ProfileUsecase>(
            "FeatureProfileController", true, [](std::shared_ptr<ProfileUsecase> profiles) {
                auto *controller = new FeatureProfileController(std::move(profiles));
                controller->onReady();
                return controller;
            }),
        globalController<ProfileSessionController>("ProfileSessionController", true, [] {
            auto *controller = new ProfileSessionController(nullptr);
            controller->startInitialLoad();
            return controller;
        }),
    };
    return steps;
}

const std::vector<GlobalControllerStep> &setupControllerSteps()
{
    // BottomAppBarController, then the artists list's controller.
    static const std::vector<GlobalControllerStep> steps = {
        globalController<BottomAppBarController>("BottomAppBarController", false,
                                                 [] { return new BottomAppBarController(); }),
        artistListControllerStep(),
    };
    return steps;
}

void runGlobalControllerSteps(const std::vector<GlobalControllerStep> &steps)
{
    for (const GlobalControllerStep &step : steps) {
        if (step.isRegistered() || !step.servicesReady())
            continue;
        try {
            step.buildAndPut();
        } catch (...) {
            logWarning(QStringLiteral("[Locator] %1 not registered: %2")
                           .arg(QLatin1String(step.name), describeException(std::current_exception())));
        }
    }
}

void ensureGlobalControllers() { runGlobalControllerSteps(globalControllerSteps()); }

QCoro::Task<> setupLocator() { return runLocatorSetup(locatorRows()); }

QCoro::Task<> runLocatorSetup(std::vector<LocatorRow> rows)
{
    // The key-value store; the UI binding already exists at this point.
    auto &store = KeyValueStore::instance();
    if (!store.isInitialized() && !store.init())
        logWarning(QStringLiteral("[Locator] key-value store initialisation skipped during set-up: the store works in memory"));

    // The feature rows, in order.
    auto &registry = locator();
    registerFeatureRows(registry, rows);

    // Controllers put by the set-up itself; one whose services are missing
    // is left to ensureGlobalControllers.
    for (const GlobalControllerStep &step : setupControllerSteps()) {
        if (step.servicesReady())
            step.buildAndPut();
    }
    ensureGlobalControllers();

    // The premium state the screens observe, built on its first lookup.
    // The legacy refresh re-reads the account through the sign-in use case.
    registry.putLazy<UserSessionService>([] {
        UserSessionService::LegacyLogin login;
        if (const std::shared_ptr<OTPUseCase> useCase =
                locator().isRegistered<OTPUseCase>() ? locator().getShared<OTPUseCase>() : nullptr)
            login = [useCase](UserLoginParams params) { return useCase->login(params); };
        return std::make_shared<UserSessionService>(login);
    });

    if (RecordDatabase *records = findSeam<RecordDatabase>()) {
        try {
            co_await records->init();
        } catch (...) {
            logWarning(QStringLiteral("[Database] record store unavailable, the app continues without it: ")
                       + describeException(std::current_exception()));
        }
    }

    if (DownloaderSetup *downloader = findSeam<DownloaderSetup>())
        downloader->put();
}
