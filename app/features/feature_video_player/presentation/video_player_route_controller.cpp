/*
 * Turns a player route into an open player page, and starts such routes from elsewhere in the app.
 * The launcher checks sign-in and the ads gate, pushes the route and waits until it has ended. The
 * route's page then finds the title, starts playback if the newer service is in use, and replaces
 * itself with the player screen. Failures go two ways: some stay on the page as an error with a
 * button, others close the page and run their action. Each await is followed by a test that the
 * page still exists, and loadFinished is emitted on each way out that passes it.
 */
#include "app/features/feature_video_player/presentation/video_player_route_controller.h"

#include "app/core/ads/ads_gate.h"
#include "app/features/feature_video_player/domain/subtitle_spam_filter.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_playback_service.h"
#include "app/core/resources/data_state.h"
#include "app/core/review/review_prompt_service.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_title.h"
#include "app/core/services/seams_watch_party.h"
#include "app/core/services/stored_keys.h"
#include "app/core/services/user_info_service.h"
#include "app/core/utils/record_json.h"
#include "app/features/feature_video_player/presentation/player_route_arguments.h"
#include "platform/debug_log.h"
#include "platform/media_engine.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QPointer>
#include <QTimer>

VideoPlayerRouteController::VideoPlayerRouteController(QObject *parent) : PageController(parent) {}

QString VideoPlayerRouteController::message() const
{
    // The fallback text serves while no failure is stored, for example after a retry has cleared
    // it.
    return failure ? failure->message : QStringLiteral("خطا در بارگذاری فیلم");
}

QString VideoPlayerRouteController::buttonLabel() const
{
    return failure ? failure->buttonLabel() : QStringLiteral("تلاش مجدد");
}

void VideoPlayerRouteController::onRoute(const RouteEntry &)
{
    // The subtitle filter list is brought up to date beside the playback
    // start; nothing waits for it.
    if (SubtitleSpamFilterRegistry *filters = locator().find<SubtitleSpamFilterRegistry>())
        startDetached(filters->ensureSynced(), QStringLiteral("subtitle filter sync"));
    // The load starts on the next turn of the event loop: a local playback or
    // a refusal moves on from this page at once, and the stack view that is
    // still building this page refuses to replace or leave it until it has
    // finished (the page would stay on its loading view).
    QTimer::singleShot(0, this, [this] { startDetached(_loadVideoFromUrl(), QStringLiteral("player route")); });
}

// Tells whether the page is anywhere on the stack, not whether it is on top.
bool VideoPlayerRouteController::isMounted() const { return Router::instance().contains(route().id); }

void VideoPlayerRouteController::setError(PlaybackFailure next)
{
    status = Status::error;
    failure = std::move(next);
    Q_EMIT stateChanged();
}

// Closes the page before the action runs, so that what the action opens is not placed over a dead
// loading page. The failure is taken by value and thus outlives the page it came from.
void VideoPlayerRouteController::closeAndPresent(PlaybackFailure next)
{
    if (isMounted()) {
        auto &router = Router::instance();
        // back() removes the top page, so it is called only when that is this one and another lies
        // beneath. Otherwise the page stays and just the action runs.
        if (router.currentRouteId() == route().id && router.depth() > 1)
            router.back();
    }
    next.runAction();
}

QCoro::Task<> VideoPlayerRouteController::_loadVideoFromUrl()
{
    QPointer<VideoPlayerRouteController> self(this);
    const QVariantMap params = route().params;
    const QVariant incoming = route().arguments;
    // Arguments that are not a map count as none; the title is then looked up by its tag.
    const QVariantMap in = incoming.typeId() == QMetaType::QVariantMap ? incoming.toMap() : QVariantMap();
    try {
        const bool local = parseRouteBool(params.value(PlayerRouteParams::local, QStringLiteral("false")).toString());
        // Local playback needs no profile session; without one, other playback ends here with the
        // login action.
        if (!local && !hasProfileSession()) {
            closeAndPresent(PlaybackFailure{QStringLiteral("برای تماشا باید وارد حساب کاربری شوید."),
                                            PlaybackFailureAction::login, std::nullopt, std::nullopt});
            Q_EMIT loadFinished();
            co_return;
        }
        if (local) {
            const std::optional<Video> given = videoArgument(in.value(PlayerArgs::data));
            // Nothing is fetched for a local playback, so the record has to come with the route.
            // The throw lands in the outer catch, which closes the page.
            if (!given)
                throw JsonTypeError(QStringLiteral("a local playback without its title record"));
            video = given;
            _openPlayerPage();
            Q_EMIT loadFinished();
            co_return;
        }
        const QString tag = params.value(PlayerRouteParams::tag).toString();
        // The tag is the key for the title lookup. This failure stays on the page, with a button
        // that goes back.
        if (tag.isEmpty()) {
            setError(PlaybackFailure{QStringLiteral("نام فیلم در URL یافت نشد"), PlaybackFailureAction::goBack,
                                     std::nullopt, std::nullopt});
            Q_EMIT loadFinished();
            co_return;
        }
        std::optional<Video> given = videoArgument(in.value(PlayerArgs::data));
        const QList<EpisoidsData> episodeList = episodesArgument(in.value(PlayerArgs::episoids));
        const int index = in.value(PlayerArgs::edpisoidIndex, 0).toInt();
        // A title handed over by the caller saves the request; a bare URL has only the tag.
        if (!given) {
            TitleLoadByTag *loader = findSeam<TitleLoadByTag>();
            std::optional<Video> loaded;
            if (loader) {
                const DataState<Video> answer = co_await loader->getVideoDetail(tag, localStoreText(StoredKeys::userTag));
                if (!self)
                    co_return;
                loaded = answer.data();
            }
            // A missing loader and an answer without data end alike, in an error that offers a
            // retry.
            if (!loaded) {
                setError(PlaybackFailure{QStringLiteral("خطا در بارگذاری اطلاعات فیلم"), PlaybackFailureAction::retry,
                                         std::nullopt, std::nullopt});
                Q_EMIT loadFinished();
                co_return;
            }
            given = loaded;
        }
        video = given;
        // A title without an id skips the playback start and opens the player with no manifest
        // from here.
        if (useV2Api() && video->id) {
            // Missing and null entries both become an empty string.
            const auto text = [&in](const QString &key) {
                const QVariant v = in.value(key);
                return v.isValid() && !v.isNull() ? v.toString() : QString();
            };
            // The start works on a shared copy; what it changes there reaches the video member
            // only through the copy back after success.
            auto shared = std::make_shared<Video>(*video);
            try {
                manifest = co_await startPlaybackForVideo(shared, text(PlayerArgs::playbackContentId),
                                                          text(PlayerArgs::playbackContentType), index, episodeList);
            } catch (...) {
                // Handled here so that the log names this step; the page then closes just as in
                // the outer catch.
                const std::exception_ptr error = std::current_exception();
                debugLog(QStringLiteral("❌ [VideoPlayerRoute] prepareV2Stream error: ") + describeException(error));
                if (!self)
                    co_return;
                closeAndPresent(PlaybackFailure::fromError(error));
                Q_EMIT loadFinished();
                co_return;
            }
            if (!self)
                co_return;
            video = *shared;
        }
        _openPlayerPage();
        Q_EMIT loadFinished();
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        debugLog(QStringLiteral("❌ [VideoPlayerRoute] _loadVideoFromUrl top-level error: ") + describeException(error));
        if (!self)
            co_return;
        closeAndPresent(PlaybackFailure::fromError(error));
        Q_EMIT loadFinished();
    }
}

void VideoPlayerRouteController::_openPlayerPage()
{
    // An engine that fails to start is only logged, and the player page is opened all the same.
    try {
        ensurePlayerEngineInitialized();
    } catch (...) {
        debugLog(QStringLiteral("🎬 [Playback] media engine unavailable: ") + describeException(std::current_exception()));
    }
    const QVariantMap arguments = normalisePlayerRouteArguments(route().params, route().arguments, video, manifest);
    if (isExactlyTrue(arguments.value(PlayerArgs::watchParty))) {
        // The party id is handed over before the route is replaced, so it is in place when the
        // player page comes up.
        const QString partyId = arguments.value(PlayerArgs::watchPartyId).toString();
        if (!partyId.isEmpty())
            if (WatchPartyPlayback *party = findSeam<WatchPartyPlayback>())
                party->setPlaybackPartyId(partyId);
    }
    // An older player page leaves the stack with everything above it: two
    // player pages never stand on one stack.
    auto &router = Router::instance();
    // With ids 3, 7 (a player), 8 and this page as 9, the replacement starts at 7. Without an
    // older player it starts at 9, and this page alone gives way.
    int from = route().id;
    for (const RouteEntry &entry : router.stack()) {
        if (entry.screen == playerScreen && entry.id != route().id) {
            from = entry.id;
            break;
        }
    }
    // The route name is kept, so the player screen stands under the same name as the page it
    // replaces.
    router.replaceWithScreen(from, route().name, playerScreen, arguments);
}

void VideoPlayerRouteController::_onFailureAction()
{
    if (!failure)
        return;
    switch (failure->action) {
    case PlaybackFailureAction::retry:
        // Status and failure are reset before the load starts, so the loading view is back by the
        // time a new error can be set.
        status = Status::loading;
        failure.reset();
        Q_EMIT stateChanged();
        startDetached(_loadVideoFromUrl(), QStringLiteral("player route"));
        return;
    case PlaybackFailureAction::goBack:
        goBack();
        return;
    case PlaybackFailureAction::login:
    case PlaybackFailureAction::subscription:
        // These actions lead away from the page, so it is closed first.
        closeAndPresent(*failure);
        return;
    }
}

void VideoPlayerRouteController::goBack()
{
    auto &router = Router::instance();
    if (router.currentRouteId() == route().id && router.depth() > 1)
        router.back();
}

// The arguments are taken by value because they must live in the coroutine's frame across the
// awaits. Sign-in and ads are settled before the review prompt is held back, so those early
// returns have nothing to undo.
QCoro::Task<> PlaybackLauncher::launch(Video video, std::optional<int> episoidIndex,
                                       std::optional<QList<EpisoidsData>> episoidList,
                                       std::optional<QList<Eposiod>> sessions)
{
    try {
        ensurePlayerEngineInitialized();
    } catch (...) {
        debugLog(QStringLiteral("🎬 [Playback] media engine unavailable: ") + describeException(std::current_exception()));
    }
    if (!ensureSignedIn(false))
        co_return;
    // Where no gate is registered, playback goes ahead.
    if (AdsGate *gate = locator().find<AdsGate>()) {
        const bool allowed = co_await gate->check(video);
        if (!allowed)
            co_return;
    }
    std::shared_ptr<ReviewPromptService> review;
    // The shared pointer keeps the service alive for the whole stay on the player, as it is needed
    // again afterwards.
    if (locator().isRegistered<ReviewPromptService>())
        review = locator().getShared<ReviewPromptService>();
    if (review) {
        // Matched by one endSuppression on either way out of the try block below.
        review->beginSuppression();
        startDetached(review->recordVideoPlay(), QStringLiteral("review play count"));
    }

    // A title without a tag gives an empty one here, which the route page answers with its own
    // error.
    const QString name = playerRouteName(video.tag.value_or(QString()), episoidIndex);
    QVariantList episodes;
    for (const EpisoidsData &e : episoidList.value_or(QList<EpisoidsData>()))
        episodes << QVariant::fromValue(e);
    QVariantList seasons;
    for (const Eposiod &s : sessions.value_or(QList<Eposiod>()))
        seasons << QVariant::fromValue(s);
    QVariantMap arguments{
        {PlayerArgs::data, QVariant::fromValue(video)},
        {PlayerArgs::isLocal, false},
        {PlayerArgs::path, QString()},
        {PlayerArgs::customLink, QVariant()},
        {PlayerArgs::episoids, episodes},
        {PlayerArgs::edpisoidIndex, episoidIndex.value_or(0)},
        {PlayerArgs::sessions, seasons},
        {PlayerArgs::additionTitle, QString()},
    };

    try {
        auto &router = Router::instance();
        // When the same route is already on top, a second launch pushes nothing and does not wait.
        const bool duplicate = !router.stack().isEmpty() && router.currentRoute() == name;
        if (!duplicate) {
            // The throw goes to the catch below, which lifts the suppression and passes the error
            // on to the caller.
            if (!router.toNamed(name, arguments, true))
                throw std::runtime_error("no player route");
            // The id is read right after the push, so the wait is for the page just opened.
            co_await router.untilEnded(router.currentRouteId());
        }
    } catch (...) {
        if (review)
            review->endSuppression();
        throw;
    }
    if (review) {
        // Lifted before maybeShow, since the prompt would otherwise still be held back by this
        // launch.
        review->endSuppression();
        co_await review->maybeShow();
    }
}
