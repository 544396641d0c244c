/*
 * Counts app opens and video plays, decides whether to ask for a store rating, shows the dialog
 * and records the answer. init and recordVideoPlay fill the counters; maybeShow then loads the
 * settings, runs decide on them and hands over to showAndHandle, which passes the user's answer to
 * handleOutcome. What those two write to the store (showings, last showing, rated flag) is what
 * the next decide reads. The install time has to be on record before decide can answer show.
 * m_isShowing and m_suppressionDepth are shared by the show path and beginSuppression, and are
 * checked again after each stretch of waiting that could change them.
 */
#include "app/core/review/review_prompt_service.h"

#include "app/core/security/external_link_opener.h"
#include "app/core/services/store_access_gate_headers.h"
#include "app/core/utils/utils.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"
#include "platform/json_value.h"


namespace {
// Ages are divided down to whole hours, so a part hour does not count: 23 h 59 min is 23, still
// short of one day's 24.
constexpr qint64 hourMs = 3600 * 1000;

// The remote configuration document kept as JSON text, decoded; an invalid
// value when it does not decode.
QVariant decodeDocument(const QString &text)
{
    return JsonValue::decode(text.toUtf8()).value_or(QVariant());
}

bool isMap(const QVariant &value) { return value.typeId() == QMetaType::QVariantMap; }

// The prompt never covers the player, sign-in or splash screens.
bool isBlockedRoute()
{
    try {
        const QString name = Router::instance().currentRoute();
        return name.startsWith(QLatin1String("/video")) || name.startsWith(QLatin1String("/Player"))
               || name.contains(QLatin1String("Player")) || name.startsWith(QLatin1String("/login"))
               || name.contains(QLatin1String("splash"));
    } catch (...) {
        // A route that cannot be read does not hold the prompt back.
        return false;
    }
}

// No context at all means there is no screen to lose, so the answer is false. A context that was
// given but is null, as a QPointer becomes when its object is destroyed, counts as gone.
bool isGone(const std::optional<QPointer<QObject>> &context) { return context && context->isNull(); }
} // namespace

// The settings are taken by value so that the coroutine owns them while it waits. The presenter is
// a reference and has to outlive the wait.
QCoro::Task<ReviewPromptOutcome> showReviewPromptDialog(DialogPresenter &presenter, ReviewPromptConfig settings)
{
    const QVariantMap properties{
        {QStringLiteral("title"), settings.title},
        {QStringLiteral("message"), settings.message},
        {QStringLiteral("positiveLabel"), settings.positive_label},
        {QStringLiteral("negativeLabel"), settings.negative_label},
        {QStringLiteral("feedbackLabel"), settings.feedback_label},
        {QStringLiteral("feedbackEnabled"), settings.feedback_enabled},
    };
    const QVariant answer = co_await presenter.showDialog(ReviewPromptDialog::dialogName, properties);
    // An invalid or unknown answer matches none of the names below and ends as dismissed.
    const QString chosen = answer.toString();
    if (chosen == QLatin1String("positive"))
        co_return ReviewPromptOutcome::positive;
    if (chosen == QLatin1String("negative"))
        co_return ReviewPromptOutcome::negative;
    // With feedback switched off this answer falls through to dismissed, so it neither counts as a
    // decline nor opens the support page.
    if (chosen == QLatin1String("feedback") && settings.feedback_enabled)
        co_return ReviewPromptOutcome::feedback;
    co_return ReviewPromptOutcome::dismissed;
}

ReviewPromptService::ReviewPromptService()
    : ReviewPromptService(Environment{
          [] { return appReleasePlatformParam(); },
          [] { return isStoreBuild(); },
          [](QString url) { return openExternalDownloadUrl(std::move(url), true); },
      })
{
}

ReviewPromptService::ReviewPromptService(Environment environment) : m_environment(std::move(environment)) {}


// Writes once: a stored value below 1 counts as missing, and later calls leave the first time in
// place.
QCoro::Task<> ReviewPromptService::recordInstallTime()
{
    if (m_store.readInt(ReviewPromptKeys::installAt) < 1)
        co_await m_store.write(ReviewPromptKeys::installAt, Clock::instance().nowMs());
}

QCoro::Task<> ReviewPromptService::init()
{
    // Holds a share of the service in the coroutine frame, so that it outlives the suspensions
    // below. The pointer is null when no shared_ptr owns the service; the caller must then keep it
    // alive.
    const auto keepAlive = weak_from_this().lock();
    try {
        co_await recordInstallTime();
        if (!m_appOpenCounted) {
            // Set before the write is awaited, so a second init in the meantime does not count the
            // same run twice. A failed increment is not tried again in this run.
            m_appOpenCounted = true;
            co_await m_store.increment(ReviewPromptKeys::appOpenCount);
        }
    } catch (...) {
    }
}

QCoro::Task<> ReviewPromptService::recordVideoPlay()
{
    const auto keepAlive = weak_from_this().lock();
    try {
        co_await recordInstallTime();
        co_await m_store.increment(ReviewPromptKeys::videoPlayCount);
    } catch (...) {
    }
}

// Looks in two stored maps first, then in the configuration document. The first non-empty map wins
// outright: sources are not merged, and keys it lacks take their defaults.
ReviewPromptConfig ReviewPromptService::loadConfig() const
{
    for (const QString &key : {ReviewPromptKeys::remote, ReviewPromptKeys::bucket}) {
        const std::optional<QVariantMap> settings = m_store.readMap(key);
        if (settings && !settings->isEmpty())
            return ReviewPromptConfig::fromMap(*settings);
    }

    QVariant document = m_store.read(ReviewPromptKeys::config);
    if (document.typeId() == QMetaType::QString)
        document = decodeDocument(document.toString());
    if (isMap(document)) {
        const QVariantMap root = document.toMap();
        QList<QVariantMap> scopes;
        // Settings nested under the config key are tried before those at the root of the document.
        if (isMap(root.value(ReviewPromptKeys::config)))
            scopes << root.value(ReviewPromptKeys::config).toMap();
        scopes << root;
        for (const QVariantMap &scope : std::as_const(scopes)) {
            for (const char *key : {"reviewPrompt", "review_prompt", "review"}) {
                const QVariant value = scope.value(QLatin1String(key));
                if (!value.isValid() || value.isNull())
                    continue;
                if (isMap(value))
                    return ReviewPromptConfig::fromMap(value.toMap());
                // A value that is present but not a map ends the search in this scope: with
                // "reviewPrompt" set to true, a "review" map beside it is not used. The next scope
                // is still tried.
                break;
            }
        }
    }
    // The defaults have enabled set to false, so decide answers disabled.
    return ReviewPromptConfig();
}

// The first rule that fails gives the answer, so a change of order changes which reason is
// reported. The result is also kept for lastDecision.
ReviewPromptDecision ReviewPromptService::decide(const ReviewPromptConfig &config)
{
    const auto evaluate = [&]() {
        if (!config.enabled)
            return ReviewPromptDecision::disabled;
        const QString platform = m_environment.platform();
        if (!config.allowsPlatform(platform))
            return ReviewPromptDecision::unsupportedPlatform;
        if (config.only_store_build && !m_environment.isStoreBuild())
            return ReviewPromptDecision::storeBuildOnly;
        if (m_store.readFlag(ReviewPromptKeys::rated))
            return ReviewPromptDecision::alreadyRated;
        const qint64 installAt = m_store.readInt(ReviewPromptKeys::installAt);
        if (installAt < 1)
            return ReviewPromptDecision::tooSoonAfterInstall;
        const qint64 now = Clock::instance().nowMs();
        // A minimum of 1 day needs 24 whole hours. A clock set back by an hour or more gives a
        // negative age, which is too soon even with a minimum of 0.
        if ((now - installAt) / hourMs < qint64(config.min_days_after_install) * 24)
            return ReviewPromptDecision::tooSoonAfterInstall;
        const qint64 count = m_store.readInt(config.metric == ReviewPromptMetric::videoPlay
                                                 ? ReviewPromptKeys::videoPlayCount
                                                 : ReviewPromptKeys::appOpenCount);
        const qint64 shown = m_store.readInt(ReviewPromptKeys::shownCount);
        // A max_prompts of 0 sets no limit here; the repeat rule below still applies.
        if (config.max_prompts >= 1 && shown >= config.max_prompts)
            return ReviewPromptDecision::maxPromptsReached;
        // Without a repeat interval one showing is the limit, however high max_prompts is.
        if (config.repeat_every <= 0 && shown >= 1)
            return ReviewPromptDecision::maxPromptsReached;
        // Each showing moves the threshold up by repeat_every. With trigger_count 5 and
        // repeat_every 10 the prompt is due at counts 5, 15 and 25.
        if (count < config.trigger_count + (config.repeat_every >= 1 ? config.repeat_every : 0) * shown)
            return ReviewPromptDecision::belowThreshold;
        const qint64 lastShownAt = m_store.readInt(ReviewPromptKeys::lastShownAt);
        // Skipped when nothing was shown yet or the cooldown is 0. The default of 14 days asks for
        // 336 whole hours.
        if (lastShownAt >= 1 && config.cooldown_days > 0
            && (now - lastShownAt) / hourMs < qint64(config.cooldown_days) * 24)
            return ReviewPromptDecision::cooldown;
        // Without a link the positive button would have nothing to open.
        if (config.resolveStoreUrl(platform).isEmpty())
            return ReviewPromptDecision::noStoreUrl;
        return ReviewPromptDecision::show;
    };
    m_lastDecision = evaluate();
    return m_lastDecision;
}

QCoro::Task<bool> ReviewPromptService::maybeShow(std::optional<QPointer<QObject>> context)
{
    // Returns before decide runs, so lastDecision still tells the result of an earlier call.
    if (m_isShowing || m_suppressionDepth >= 1)
        co_return false;
    const auto keepAlive = weak_from_this().lock();
    try {
        const ReviewPromptConfig config = loadConfig();
        if (decide(config) != ReviewPromptDecision::show)
            co_return false;
        // Awaited inside the try, so an exception from showAndHandle ends here as false.
        co_return co_await showAndHandle(config, std::move(context));
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<bool> ReviewPromptService::showAndHandle(ReviewPromptConfig config,
                                                     std::optional<QPointer<QObject>> context)
{
    // The overlay is the context of a dialog; without one nothing can show.
    if (!findSeam<DialogPresenter>() || isGone(context))
        co_return false;
    if (isBlockedRoute())
        co_return false;
    bool dialogOpen = false;
    try {
        // If the question itself fails, dialogOpen stays false and the prompt goes on.
        dialogOpen = findSeam<DialogPresenter>()->isDialogOrSheetOpen();
    } catch (...) {
    }
    if (dialogOpen)
        co_return false;

    // One prompt at a time from here on: the counts below are on disk only
    // after a later event-loop turn, and a second call meanwhile must not
    // show a second prompt.
    m_isShowing = true;
    // Counted before the dialog opens, so an attempt called off below still uses up a showing and
    // starts the cooldown.
    co_await m_store.increment(ReviewPromptKeys::shownCount);
    co_await m_store.write(ReviewPromptKeys::lastShownAt, Clock::instance().nowMs());
    // The writes above suspend, and meanwhile the presenter or the asking screen may have gone or
    // a hold may have begun. All three are therefore looked at afresh.
    DialogPresenter *presenter = locator().find<DialogPresenter>();
    if (!presenter || isGone(context) || m_suppressionDepth >= 1) {
        m_isShowing = false;
        co_return false;
    }

    try {
        const ReviewPromptOutcome outcome = co_await showReviewPromptDialog(*presenter, config);
        co_await handleOutcome(outcome, config);
    } catch (...) {
        m_isShowing = false;
        co_return false;
    }
    // Cleared only after the answer is handled, so no second prompt starts while the store link is
    // being opened. A dismissed dialog also returns true.
    m_isShowing = false;
    co_return true;
}

void ReviewPromptService::beginSuppression()
{
    // Raised before anything else, so that a showAndHandle still waiting on its writes sees the
    // hold and gives up. Holds nest: each needs its own endSuppression.
    ++m_suppressionDepth;
    if (!m_isShowing)
        return;
    try {
        DialogPresenter *presenter = locator().find<DialogPresenter>();
        if (presenter && presenter->isDialogOrSheetOpen())
            presenter->closeTopDialog();
    } catch (...) {
    }
}

void ReviewPromptService::endSuppression()
{
    if (m_suppressionDepth > 0)
        --m_suppressionDepth;
}

QCoro::Task<> ReviewPromptService::handleOutcome(ReviewPromptOutcome outcome, ReviewPromptConfig config)
{
    const auto keepAlive = weak_from_this().lock();
    switch (outcome) {
    case ReviewPromptOutcome::positive:
        try {
            const QString url = config.resolveStoreUrl(m_environment.platform());
            // The rated flag ends all later prompts, so it is written only once the link was
            // really opened. A failed opening leaves the user eligible under the other rules.
            if (!url.isEmpty() && co_await m_environment.openLink(url)) {
                co_await m_store.write(ReviewPromptKeys::rated, true);
                co_await m_store.write(ReviewPromptKeys::storeOpenedAt, Clock::instance().nowMs());
            }
        } catch (...) {
        }
        break;
    case ReviewPromptOutcome::negative:
        // decide does not read this count; what holds the next prompt back is the showing recorded
        // earlier.
        co_await m_store.increment(ReviewPromptKeys::declinedCount);
        break;
    case ReviewPromptOutcome::feedback:
        // Feedback counts as a decline too, and is written first so that a failed push does not
        // lose it.
        co_await m_store.increment(ReviewPromptKeys::declinedCount);
        try {
            Router::instance().push(QStringLiteral("SupportPage"), QStringLiteral("SupportPage"));
        } catch (...) {
        }
        break;
    case ReviewPromptOutcome::dismissed:
        // Nothing to write: the showing was already counted before the dialog opened.
        break;
    }
}

void ReviewPromptCounting::start()
{
    try {
        // Runs on without holding up the start. The catch covers getting hold of the service and
        // launching the task; init swallows its own failures.
        startDetached(locator().get<ReviewPromptService>().init(), QStringLiteral("ReviewPromptService.init"));
    } catch (...) {
        logWarning(QStringLiteral("[Review] start-up counting skipped: ") + describeException(std::current_exception()));
    }
}
