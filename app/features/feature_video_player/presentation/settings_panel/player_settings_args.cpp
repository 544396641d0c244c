/*
 * Builds the settings pages' arguments from an open player; the quality labels and the tag are
 * copies, so they do not follow later changes of the stream or title.
 */
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_args.h"

#include "app/features/feature_video_player/domain/player_quality_service.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"

PlayerSettingsArgs PlayerSettingsArgs::of(NewPageVideoPlayerController *core)
{
    PlayerSettingsArgs args;
    if (!core)
        return args;
    args.playerController = core;
    args.player = core->hasPlayer() ? core->player() : nullptr;
    for (const QualityOption &option : PlayerQualityService::qualityOptions(core->stream()))
        args.qualities << option.label;
    const Video title = core->content().reportedTitle();
    const QString tag = title.tag.value_or(QString());
    // An empty tag counts as a missing one: common_tag then takes its place, and without that
    // contentTag stays empty.
    args.contentTag = tag.isEmpty() ? title.common_tag.value_or(QString()) : tag;
    return args;
}
