#include "app/features/feature_video_player/presentation/settings_panel/player_settings_subtitle_view_state.h"

#include "app/features/feature_video_player/presentation/player_picker_data.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"

PlayerSettingsSubtitleViewState::PlayerSettingsSubtitleViewState(QObject *parent)
    : PlayerSettingsPageState(settingsChanges, parent)
{
}

void PlayerSettingsSubtitleViewState::rebuild()
{
    QList<PlayerSettingsChoice> rows;
    if (const VideoSettingsController *s = settings()) {
        // The picker's choices, with the page's own marks: "خاموش" only while
        // subtitles are off; a track, and the external file, only while they
        // are on.
        const QString current = s->currentSubtitleTrack ? QStringLiteral("track:") + s->currentSubtitleTrack->id
                                                        : QString();
        for (const PlayerQuickPickerOption &option : subtitlePickerOptions(*s)) {
            PlayerSettingsChoice row;
            row.value = option.value;
            row.label = option.label;
            if (option.value == QLatin1String("__off__")) {
                row.selected = !s->subtitleEnabled;
            } else if (option.value == QLatin1String("__external__")) {
                row.subtitle = option.secondary;
                row.selected = s->subtitleEnabled && s->externalSubtitlePath.has_value();
            } else {
                row.selected = s->subtitleEnabled && option.value == current;
            }
            rows << row;
        }
    }
    m_rows.setChoices(rows);
    Q_EMIT changed();
}

void PlayerSettingsSubtitleViewState::choose(const QString &value)
{
    VideoSettingsController *s = settings();
    if (!s)
        return;
    // The external file is in use already: choosing it only closes.
    if (value != QLatin1String("__external__"))
        chooseSubtitle(*s, host()->engine(), value);
    host()->_closeAll();
}
