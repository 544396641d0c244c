/*
 * Shows the qualities of the playback and switches the stream to the chosen one. The labels come
 * from the panel's arguments, the current one from the core's stream. choose() starts the switch
 * without waiting, and chooseQuality() carries it through and closes the panel only if the quality
 * changed.
 */
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_quality_view_state.h"

#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_picker_data.h"
#include "toolkit/async.h"

#include <QPointer>

PlayerSettingsQualityViewState::PlayerSettingsQualityViewState(QObject *parent)
    : PlayerSettingsPageState(playbackChanges, parent)
{
}

void PlayerSettingsQualityViewState::rebuild()
{
    QStringList labels = host() ? host()->args().qualities : QStringList();
    if (labels.isEmpty())
        labels << QStringLiteral("Auto");
    NewPageVideoPlayerController *core = host() ? host()->player() : nullptr;
    const QString current = core ? qualityPickerLabel(core->stream()) : QStringLiteral("Auto");
    QList<PlayerSettingsChoice> choices;
    for (const PlayerQuickPickerOption &option : qualityPickerOptions(labels)) {
        PlayerSettingsChoice choice;
        choice.value = option.value;
        choice.label = option.label;
        choice.subtitle = option.secondary;
        choices << choice;
    }
    markSelected(choices, current);
    m_options.setChoices(choices);
    Q_EMIT changed();
}

void PlayerSettingsQualityViewState::choose(const QString &label)
{
    startDetached(chooseQuality(label), QStringLiteral("quality change"));
}

// The label is taken by value because a reference could dangle once the coroutine is suspended.
QCoro::Task<bool> PlayerSettingsQualityViewState::chooseQuality(QString label)
{
    // The panel may be destroyed during the switch, so it is held by a QPointer and tested again
    // after the await. Nothing of this page is used past that point either.
    QPointer<PlayerSettingsHostState> panel = host();
    NewPageVideoPlayerController *core = panel ? panel->player() : nullptr;
    if (!core)
        co_return false;
    QPointer<PlayerQualityTarget> target = &core->stream();
    const bool changed = co_await switchQuality(label, target, panel->engine(), panel->overlay());
    if (changed && panel)
        panel->_closeAll();
    co_return changed;
}
