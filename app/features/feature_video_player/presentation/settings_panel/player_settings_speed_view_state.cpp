/*
 * Shows the playback speed held by the settings and passes a new one on, first to the settings,
 * then to the engine and the on-screen feedback.
 */
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_speed_view_state.h"

#include "app/core/widgets/premium_subscription_dialog.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_kit.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "toolkit/async.h"

PlayerSettingsSpeedViewState::PlayerSettingsSpeedViewState(QObject *parent)
    : PlayerSettingsPageState(settingsChanges, parent)
{
}

void PlayerSettingsSpeedViewState::rebuild()
{
    const VideoSettingsController *s = settings();
    m_speed = s ? s->playbackSpeed : 1.0;
    Q_EMIT changed();
}

void PlayerSettingsSpeedViewState::choose(double speed)
{
    VideoSettingsController *s = settings();
    // A refused speed ends here, before the engine or the feedback is touched.
    if (!s || !s->setPlaybackSpeed(speed))
        return;
    // The rate is read back from the settings, since the setter may have adjusted the requested
    // value. Without an engine the speed is still stored and shown.
    if (PlayerEngine *engine = host()->engine())
        startDetached(engine->setRate(s->playbackSpeed), QStringLiteral("playback rate"));
    host()->showSettingsHud(QStringLiteral("سرعت: ") + speedLabel(s->playbackSpeed), PlayerHudType::speed);
}

void PlayerSettingsSpeedViewState::offerPremium()
{
    startDetached(showPremiumSubscriptionDialog(PremiumSubscriptionDialog::defaultTitle,
                                                QStringLiteral("سرعت ۳x مخصوص کاربران دارای اشتراک ویژه است.")),
                  QStringLiteral("premium offer"));
}
