#include "tests/support/player_settings_world.h"

#include "app/core/services/stored_keys.h"
#include "app/features/feature_video_player/presentation/player_route_arguments.h"
#include "platform/key_value_store.h"
#include "tests/support/player_stage.h"
#include "tests/support/player_test_doubles.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

PlayerSettingsWorld::PlayerSettingsWorld(QObject *parent) : QObject(parent)
{
    KeyValueStore &store = KeyValueStore::instance();
    if (!store.isInitialized())
        store.initInMemory();
    locator().put<PlayerEngineFactory>(std::make_shared<FakeEngineFactory>());
    // Registered as the page registers it: a subtitle file loads into it.
    m_settings = ControllerRegistry::instance().putDetached(new VideoSettingsController);
    m_display = new PlayerDisplayController(this);
    m_overlay = new PlayerOverlayController(this);
    PlayerSatellites satellites;
    satellites.settings = m_settings;
    satellites.display = m_display;
    satellites.overlay = m_overlay;
    QVariantMap arguments;
    arguments.insert(PlayerArgs::data, QVariant::fromValue(demoFilm()));
    m_core = new NewPageVideoPlayerController(nullptr, arguments, satellites, this);
    m_settings->attachPlayer(m_core->player());
}

PlayerSettingsWorld::~PlayerSettingsWorld()
{
    delete m_core;
    auto &registry = ControllerRegistry::instance();
    if (m_settings && registry.find<VideoSettingsController>() == m_settings)
        registry.forceDelete<VideoSettingsController>();
}

FakePlayerEngine *PlayerSettingsWorld::engine() const
{
    return m_core ? qobject_cast<FakePlayerEngine *>(m_core->player()) : nullptr;
}

void PlayerSettingsWorld::open(int route)
{
    if (const std::optional<PlayerSettingsRoute> known = playerSettingsRouteOf(route))
        m_core->openSettingsPanel(*known);
}

void PlayerSettingsWorld::reportDemoTracks()
{
    FakePlayerEngine *fake = engine();
    const PlayerTrack persianAudio{QStringLiteral("1"), QStringLiteral("فارسی"), QStringLiteral("fa"), false};
    const PlayerTrack englishAudio{QStringLiteral("2"), QString(), QStringLiteral("en"), false};
    const PlayerTrack persianText{QStringLiteral("1"), QStringLiteral("فارسی"), QStringLiteral("fa"), false};
    const PlayerTrack untitledText{QStringLiteral("2"), QString(), QString(), false};
    fake->reportTrackLists({persianAudio, englishAudio}, {persianText, untitledText});
    PlayerSelectedTracks selected;
    selected.audio = persianAudio;
    selected.subtitle = persianText;
    fake->reportSelection(selected);
}

void PlayerSettingsWorld::offerQualities()
{
    PlaybackManifest manifest;
    manifest.streamUrl = QStringLiteral("http://127.0.0.1:9/master.m3u8");
    manifest.qualities = {QStringLiteral("auto"), QStringLiteral("720p"), QStringLiteral("480p"), QStringLiteral("360p")};
    m_core->applyManifest(manifest);
}

void PlayerSettingsWorld::setPremium(bool premium)
{
    KeyValueStore::instance().write(StoredKeys::isPremium, premium);
}

void PlayerSettingsWorld::recordExternalSubtitle(const QString &name, const QString &path)
{
    m_settings->setExternalSubtitle(name, path);
}
