#pragma once

#include "app/core/review/local_review_prompt_store.h"
#include "app/core/review/review_prompt_config.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_startup.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// The review dialog: shows it through `presenter` with the settings' texts
// and gives the button pressed, or dismissed.
QCoro::Task<ReviewPromptOutcome> showReviewPromptDialog(DialogPresenter &presenter, ReviewPromptConfig settings);

namespace ReviewPromptDialog {
// The QML type the dialog presenter shows.
inline const QString dialogName = QStringLiteral("ReviewPromptDialog");
}

// Asks for a store rating when the settings allow it: counts app opens and
// video plays, decides by an ordered list of rules, refuses to show over the
// player, sign-in and splash screens or over another dialog, and can be held
// off while the player is open. On this build the platform is "macos", which
// the store link rule never serves, so the prompt is never shown; the
// mechanism is complete all the same.
class ReviewPromptService : public std::enable_shared_from_this<ReviewPromptService>
{
public:
    // What the service asks of the rest of the app.
    struct Environment
    {
        // The release platform ("macos").
        std::function<QString()> platform;
        std::function<bool()> isStoreBuild;
        // Opens a store link; true when it was opened.
        std::function<QCoro::Task<bool>(QString)> openLink;
    };

    // The app's own platform, store-build test and link opener.
    ReviewPromptService();
    explicit ReviewPromptService(Environment environment);

    // Records the install time when missing; once per run, adds an app open.
    // Never fails.
    QCoro::Task<> init();
    // Records the install time when missing and adds a video play. Never
    // fails.
    QCoro::Task<> recordVideoPlay();
    // True when the dialog was shown and answered; false in every other case.
    // `context`, when given, is the asking screen: once it is gone, nothing
    // is shown.
    QCoro::Task<bool> maybeShow(std::optional<QPointer<QObject>> context = std::nullopt);
    // Holds the prompt off; a dialog on screen is closed (answered dismissed).
    void beginSuppression();
    // Ends one hold; never below 0.
    void endSuppression();

    ReviewPromptConfig loadConfig() const;
    ReviewPromptDecision decide(const ReviewPromptConfig &config);
    QCoro::Task<> handleOutcome(ReviewPromptOutcome outcome, ReviewPromptConfig config);

    bool appOpenCounted() const { return m_appOpenCounted; }
    bool isShowing() const { return m_isShowing; }
    int suppressionDepth() const { return m_suppressionDepth; }
    ReviewPromptDecision lastDecision() const { return m_lastDecision; }

private:
    QCoro::Task<> recordInstallTime();
    QCoro::Task<bool> showAndHandle(ReviewPromptConfig config, std::optional<QPointer<QObject>> context);

    LocalReviewPromptStore m_store;
    Environment m_environment;
    bool m_appOpenCounted = false;
    bool m_isShowing = false;
    int m_suppressionDepth = 0;
    ReviewPromptDecision m_lastDecision = ReviewPromptDecision::disabled;
};

// The start-up's review prompt step: ReviewPromptService.init, not awaited.
class ReviewPromptCounting : public ReviewPromptStart
{
public:
    void start() override;
};
