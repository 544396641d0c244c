#pragma once

#include "app/core/models/video.h"
#include "toolkit/async.h"

#include <QDateTime>
#include <QCoro/QCoroTask>

#include <optional>

namespace PaidContentDialog {
inline const QString title = QStringLiteral("محتوای اشتراکی");
inline const QString message = QStringLiteral("این محتوا پولی است و برای تماشای آن باید اشتراک تهیه کنید.");
inline const QString quotaMessage =
    QStringLiteral("سهمیهٔ تماشای تبلیغ امروز شما به پایان رسیده است؛ برای ادامه اشتراک تهیه کنید.");
}

// The subscription dialog for a paid title, offering an ad when one can be
// shown (never on this build). True when the user chose to watch with the
// ad.
QCoro::Task<bool> showPaidContentDialog();

// The check before a title plays, and the marker of a watched pre-roll. One
// instance lives in the service registry for the run.
class AdsGate
{
public:
    static constexpr qint64 prerollMarkerMaxAgeMs = 120 * 1000;

    // True when `video` may play: no subscription offer is needed, or the
    // last known streaming entitlement is true. Otherwise shows the
    // subscription dialog (when a dialog can be shown) and answers false.
    // Checks that start while one runs share its answer. Clears the
    // pre-roll marker, so the playback being launched shows its pre-roll.
    QCoro::Task<bool> check(Video video);

    // The streaming entitlement a playback manifest reports.
    static void noteManifestEntitlement(std::optional<bool> allowed);

    // The player watched a pre-roll just now.
    void markPrerollWatched();
    // True once for a marker at most 120 s old; reading clears it.
    bool consumePrerollWatchedMarker();

private:
    QCoro::Task<bool> runCheck(Video video);

    std::optional<SharedTask<bool>> m_running;
    std::optional<QDateTime> m_prerollWatchedAt;
};
