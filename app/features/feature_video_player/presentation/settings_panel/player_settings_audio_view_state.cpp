/*
 * Turns the audio picker options into rows and hands a pick to chooseAudio(); the page follows the
 * settings controller's changed signal, which runs rebuild() again.
 */
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_audio_view_state.h"

#include "app/features/feature_video_player/presentation/player_picker_data.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"

PlayerSettingsAudioViewState::PlayerSettingsAudioViewState(QObject *parent)
    : PlayerSettingsPageState(settingsChanges, parent)
{
}

void PlayerSettingsAudioViewState::rebuild()
{
    QList<PlayerSettingsChoice> rows;
    if (const VideoSettingsController *s = settings()) {
        for (const PlayerQuickPickerOption &option : audioPickerOptions(*s)) {
            PlayerSettingsChoice row;
            row.value = option.value;
            row.label = option.label;
            rows << row;
        }
        // Without a current track the invalid QVariant leaves every row unmarked. Without settings
        // this block is skipped and the model is emptied.
        markSelected(rows, s->currentAudioTrack ? QVariant(s->currentAudioTrack->id) : QVariant());
    }
    m_rows.setChoices(rows);
    Q_EMIT changed();
}

void PlayerSettingsAudioViewState::choose(const QString &id)
{
    VideoSettingsController *s = settings();
    // Non-null settings also prove that there is a host for the call below.
    if (!s)
        return;
    chooseAudio(*s, nullptr, id);
    host()->_closeAll();
}
