#pragma once

#include <QString>
#include <exception>
#include <optional>

// What the failure's button does.
enum class PlaybackFailureAction { retry, login, subscription, goBack };

// The user-facing result of a failed playback start.
struct PlaybackFailure
{
    QString message;
    PlaybackFailureAction action = PlaybackFailureAction::retry;
    std::optional<QString> actionLabel;   // the action's default when absent or empty
    std::optional<QString> errorCode;     // the server code behind a subscription failure

    // The failure for a server error code and an HTTP status. Codes compare
    // exactly; the first matching rule wins; then 401, then 403, then the
    // generic retry failure.
    static PlaybackFailure fromCode(const std::optional<QString> &code, std::optional<int> status);

    // The failure for any error raised while starting playback: the app's own
    // precondition failures (std::logic_error) by their message, HTTP failures
    // by the server's code, message and status, then by time-outs and lost
    // connections; anything else is the generic retry failure.
    static PlaybackFailure fromError(std::exception_ptr error);

    // `actionLabel` when non-empty, else the action's default text.
    QString buttonLabel() const;

    // Does what the failure's action asks, outside the failure view: opens
    // the sign-in page by name (not again when it is the current page),
    // pushes the plans page, or shows the message titled "خطا".
    void runAction() const;

    bool operator==(const PlaybackFailure &) const = default;
};

// "تلاش مجدد", "ورود به حساب", "خرید اشتراک", "بازگشت".
QString playbackFailureDefaultLabel(PlaybackFailureAction action);
