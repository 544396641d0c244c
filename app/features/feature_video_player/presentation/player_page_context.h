#pragma once

#include "app/features/feature_video_player/presentation/playback_content.h"
#include "app/features/feature_video_player/presentation/playback_marks.h"
#include "app/features/feature_video_player/presentation/player_page_engine.h"
#include "app/features/feature_video_player/presentation/player_satellites.h"

#include <memory>

class DictionaryDataBaseHelper;
class VideoPlayerUseCase;

// What the parts of one player page share: what plays, what the engine is
// busy with, how far the media got, the engine itself, the controllers
// around the page and the services the page reports to. The page's core
// owns it; each part holds a reference.
struct PlayerPageContext
{
    PlaybackContent content;
    PlaybackFlags flags;
    PlaybackMarks marks;
    PlayerPageEngine engine;
    PlayerSatellites satellites;
    std::shared_ptr<VideoPlayerUseCase> useCase;
    std::shared_ptr<DictionaryDataBaseHelper> records;

    // The engine's duration in ms (0 without an engine).
    qint64 engineDurationMs() const { return engine.existing() ? engine.existing()->duration() : 0; }
};
