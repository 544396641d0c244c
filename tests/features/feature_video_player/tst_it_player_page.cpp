#include "app/channel_names.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/seams_player.h"
#include "app/core/models/video.h"
#include "app/features/feature_home/domain/home_continue_watching_mapper.h"
#include "app/features/feature_video_player/domain/player_engine_steps.h"
#include "app/features/feature_video_player/domain/player_quality_service.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_display_controller.h"
#include "app/features/feature_video_player/presentation/player_overlay_controller.h"
#include "app/features/feature_video_player/presentation/video_player_route_controller.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "app/features/feature_video_player/presentation/video_surface.h"
#include "app/features/feature_video_player/presentation/custom_video_ad_view_state.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_aspect_view_state.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_audio_view_state.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_report_view_state.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_speed_view_state.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_subtitle_view_state.h"
#include "platform/key_value_store.h"
#include "platform/media_engine.h"
#include "platform/mpv_properties.h"
#include "platform/named_channels.h"
#include "tests/support/client_tap.h"
#include "tests/support/picture_checks.h"
#include "tests/support/player_stage.h"
#include "tests/support/sandbox.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_app.h"
#include "test_paths.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QAbstractItemModel>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <tuple>

namespace {

// A view the app could register for the player: a QML file of the test.
template<typename Seam>
class FileView : public Seam
{
public:
    explicit FileView(QString url) : m_url(std::move(url)) {}
    QString viewType() const override { return m_url; }

private:
    QString m_url;
};

QString writeView(const QTemporaryDir &dir, const QString &name, const QByteArray &qml)
{
    QFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(qml);
    return QUrl::fromLocalFile(file.fileName()).toString();
}

// One cue of a sandbox clip's subtitle, in milliseconds.
struct Cue
{
    qint64 startMs;
    qint64 endMs;
    QString text;
};

// The cues of a clip ("clip" or "long_clip") as the sandbox makes them.
QList<Cue> sandboxCues(const QString &clip)
{
    QFile file(QStringLiteral(LUNAVEO_SOURCE_DIR "/sandbox/data/media.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Cue> cues;
    const QJsonArray list = QJsonDocument::fromJson(file.readAll())[clip]["subtitle"]["cues"].toArray();
    for (const QJsonValue &cue : list)
        cues.append({qRound64(cue["start"].toDouble() * 1000), qRound64(cue["end"].toDouble() * 1000),
                     cue["text"].toString()});
    return cues;
}

// The demo series "sarvnaz-street-house" as its title page hands it to the
// launcher: the series record, its first season's episodes from the v2
// catalogue and the seasons.
Video demoSeriesTitle()
{
    Video series;
    series.id = QStringLiteral("sr_201");
    series.tag = QStringLiteral("sarvnaz-street-house");
    series.common_tag = series.tag;
    series.type = QStringLiteral("session");
    series.title = QStringLiteral("خانهٔ کوچه سروناز");
    series.thumbnail_1x = QStringLiteral("posters/sr_201.jpg");
    return series;
}

QList<Eposiod> demoSeriesSeasons()
{
    Eposiod first;
    first.title = QStringLiteral("فصل اول");
    first.episoids = QList<EpisoidsData>{};
    for (const auto &[id, title] : {std::pair{"ep_201101", "کلید زیر فرش"}, std::pair{"ep_201102", "اتاق بی‌پنجره"},
                                    std::pair{"ep_201103", "نامه‌های زیر شیروانی"}}) {
        EpisoidsData episode = PlayerSeriesCatalog::episodeFromV2({{"id", id}, {"title", title}});
        episode.thumbnailUrl = QStringLiteral("stills/") + id + QStringLiteral(".jpg");
        first.episoids->append(episode);
    }
    return {first};
}

QStringList languagesOf(const QList<PlayerTrack> &tracks)
{
    QStringList out;
    for (const PlayerTrack &track : tracks)
        if (!track.language.isEmpty())
            out << track.language;
    out.sort();
    return out;
}
} // namespace

// A title played end to end against the sandbox with the real media engine:
// the launcher, the route's playback start, the player page drawing the
// stream (in software under the offscreen platform), and the close. The
// route's view and the page are mounted as the app's window mounts them.
class TestItPlayerPage : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxApp> m_app;
    QStringList m_windowCalls;
    std::unique_ptr<PlayerStage> m_stage;
    std::unique_ptr<QTemporaryDir> m_records;

    Router &router() { return Router::instance(); }

    // The demo series opened by its address, as a link or the title page's
    // play button opens it: no episode list is handed over. Answers the
    // page's controller once the stream plays, with the controls held up.
    NewPageVideoPlayerController *openDemoSeries()
    {
        if (!router().toNamed(QStringLiteral("/video/caravanserai-nights")))
            return nullptr;
        if (!QTest::qWaitFor([this] { return m_stage->surface() && m_stage->surface()->engine(); }, 20000))
            return nullptr;
        auto &controllers = ControllerRegistry::instance();
        auto *player = controllers.find<NewPageVideoPlayerController>();
        auto *overlay = controllers.find<PlayerOverlayController>();
        if (!player || !overlay)
            return nullptr;
        overlay->setSeekDragging(true);
        overlay->showControlsBriefly();
        return player;
    }

    // The settings panel of the page's current opening.
    QQuickItem *settingsHost(NewPageVideoPlayerController *player) const
    {
        return findItemNamed(m_stage->page(), QStringLiteral("player-settings-%1").arg(player->settingsOpenCount()));
    }
    template<typename State>
    State *settingsPage(NewPageVideoPlayerController *player) const
    {
        QQuickItem *host = settingsHost(player);
        return findUnderItem<State>(host);
    }
    // The panel opened from the top bar, then the hub's entry of `route`.
    bool openFromTopBar(NewPageVideoPlayerController *player, PlayerSettingsRoute route)
    {
        auto *button = m_stage->page()->findChild<QQuickItem *>(QStringLiteral("settingsButton"));
        if (!button || !button->isVisible() || !QMetaObject::invokeMethod(button, "tapped"))
            return false;
        const QString entry = QStringLiteral("hubEntry-%1").arg(int(route));
        if (!QTest::qWaitFor([&] { return findItemNamed(settingsHost(player), entry); }, 10000))
            return false;
        return QMetaObject::invokeMethod(findItemNamed(settingsHost(player), entry), "tapped");
    }
    // The ad of the start answer shown as the pre-roll would show it: over
    // the film, held paused.
    CustomVideoAdViewState *showStartAd(NewPageVideoPlayerController *player)
    {
        if (!QTest::qWaitFor([player] { return player->content().manifest && player->content().manifest->ad; }, 10000))
            return nullptr;
        PlayerEngine *film = player->player();
        if (!QTest::qWaitFor([film] { return film->playing(); }, 10000))
            return nullptr;
        runTask(film->pause());
        runTask(player->playbackStart().showAd(*player->content().manifest->ad));
        CustomVideoAdViewState *ad = nullptr;
        const bool shown = QTest::qWaitFor([this, &ad] {
            auto *view = m_stage->page()->findChild<QQuickItem *>(QStringLiteral("customVideoAdView"));
            ad = view ? view->findChild<CustomVideoAdViewState *>() : nullptr;
            return ad && ad->engine();
        });
        return shown ? ad : nullptr;
    }
    QStringList adEvents(int base = 0) const
    {
        QStringList events;
        for (const QJsonValue &request : Sandbox::instance().requests(base, QStringLiteral("/api/video-ads/cmp_901/event")))
            events << request["body"]["json"]["event"].toString();
        return events;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(Sandbox::instance().isRunning(), qPrintable(Sandbox::instance().error()));
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    }
    void init()
    {
        m_app = std::make_unique<SandboxApp>();
        m_records = std::make_unique<QTemporaryDir>();
        preparePlayerWorld(*m_app, *m_records);
        m_windowCalls.clear();
        ChannelRegistry::instance().setHandler(HostChannels::window, [this](const QString &method, const QVariant &) {
            m_windowCalls << method;
            return ChannelReply::ofValue();
        });
        QVERIFY(router().offAll(AppRoutes::home));
        m_stage = std::make_unique<PlayerStage>();
    }
    void cleanup()
    {
        m_stage.reset();
        locator().remove<PlayerAdView>();
        locator().remove<PlayerSettingsPanel>();
        ControllerRegistry::instance().clear();
        ChannelRegistry::instance().removeHandler(HostChannels::window);
        router().resetForTest();
        m_app.reset();
        m_records.reset();
    }

    void launchPlaysAndCloseStopsOnce()
    {
        const auto tap = ClientTap::on(locator().get<LunaveoApiClient>().httpClient());
        // Shared with the launch, which goes on should a step fail.
        const auto launch = startTask(PlaybackLauncher::launch(demoFilm()));

        QTRY_VERIFY_WITH_TIMEOUT(m_stage->surface(), 15000);
        QCOMPARE(m_app->count(QStringLiteral("/api/playback/start")), 1);
        VideoSurface *surface = m_stage->surface();
        QTRY_VERIFY_WITH_TIMEOUT(surface->engine(), 5000);
        QPointer<PlayerEngine> engine = surface->engine();
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesDrawn() >= 12, 20000);
        // The picture reaches the window, not only the surface's counter.
        const double lit = litShare(m_stage->window()->grabWindow());
        QVERIFY2(lit > 0.3, qPrintable(QString::number(lit)));
        const qint64 early = engine->position();
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() > early, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(languagesOf(engine->tracks().audio), (QStringList{"en", "fa"}), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(languagesOf(engine->tracks().subtitle).contains(QStringLiteral("fa")), 10000);
        QVERIFY(m_windowCalls.contains(QStringLiteral("applyPlayerFrame")));
        QVERIFY(!m_windowCalls.contains(QStringLiteral("lockDesktopFrame")));
        QVERIFY(!launch->done);

        // The viewer closes the page.
        QVERIFY(router().back());
        QTRY_VERIFY_WITH_TIMEOUT(launch->done, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->count(QStringLiteral("/api/playback/stop")), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_windowCalls.contains(QStringLiteral("lockDesktopFrame")), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(engine.isNull(), 5000);
        // Every request of the closed page has been answered.
        QTRY_COMPARE_WITH_TIMEOUT(tap->unanswered(), 0, 10000);
        QCOMPARE(tap->sent(QStringLiteral("/api/playback/stop")), 1);
        QCOMPARE(m_app->count(QStringLiteral("/api/playback/stop")), 1);
        QCOMPARE(router().currentRoute(), AppRoutes::home);
    }

    // The session's subtitle chosen in the player's picker: the engine's
    // current cue and the overlay show each cue inside its times and nothing
    // between them, on the demo film's clip and on the 70 s one.
    void chosenSubtitleShowsItsCues_data()
    {
        QTest::addColumn<QString>("clip");
        QTest::addColumn<qint64>("playUntilMs");
        QTest::newRow("demo clip") << QStringLiteral("clip") << qint64(5900);
        QTest::newRow("70 s clip") << QStringLiteral("long_clip") << qint64(6000);
    }
    void chosenSubtitleShowsItsCues()
    {
        QFETCH(QString, clip);
        QFETCH(qint64, playUntilMs);
        const QList<Cue> cues = sandboxCues(clip);
        QVERIFY(!cues.isEmpty());
        if (clip == QLatin1String("long_clip"))
            Sandbox::instance().control("POST", "playback/options", {{"clip", "long"}});
        startDetached(PlaybackLauncher::launch(demoFilm()), QStringLiteral("launch"));
        QTRY_VERIFY_WITH_TIMEOUT(m_stage->surface() && m_stage->surface()->engine(), 15000);
        auto *player = ControllerRegistry::instance().find<NewPageVideoPlayerController>();
        auto *settings = ControllerRegistry::instance().find<VideoSettingsController>();
        QVERIFY(player && settings);
        QPointer<PlayerEngine> engine = player->player();
        // The manifest names a WebVTT and an SRT file: both are offered, the
        // WebVTT one first.
        QTRY_COMPARE_WITH_TIMEOUT(player->streamSubtitles().tracks().size(), 2, 10000);
        const PlayerTrack track = player->streamSubtitles().tracks().first();
        QCOMPARE(track.language, QStringLiteral("fa"));
        runTask(engine->pause());

        auto *picker = m_stage->page()->findChild<QQuickItem *>(QStringLiteral("subtitle-picker"));
        auto *overlay = m_stage->page()->findChild<QQuickItem *>(QStringLiteral("subtitleOverlay"));
        QVERIFY(picker && overlay);
        QVERIFY(QMetaObject::invokeMethod(picker, "optionSelected", Q_ARG(QVariant, QStringLiteral("track:") + track.id)));
        QTRY_COMPARE(engine->selectedTracks().subtitle.id, track.id);
        QVERIFY(settings->subtitleEnabled);
        QTRY_COMPARE(picker->property("selected").toString(), QStringLiteral("track:") + track.id);

        // Back to the start: the engine reports the new position first and
        // the line of its frame after it, so the line that stood where it was
        // paused stays until the seek has ended, which it has once the engine
        // and the overlay show the start's (no line).
        runTask(safeSeek(engine, 0));
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() < cues.first().startMs && engine->subtitleText().isEmpty()
                                     && overlay->property("cue").toString().isEmpty(),
                                 10000);
        QList<std::tuple<qint64, QString, QString>> samples;
        // Gone with this function, and its connection with it.
        QObject sampler;
        connect(engine, &PlayerEngine::positionChanged, &sampler, [&] {
            samples.append({engine->position(), engine->subtitleText(), overlay->property("cue").toString()});
        });
        runTask(engine->play());
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() >= playUntilMs || engine->completed(), 20000);
        disconnect(engine, &PlayerEngine::positionChanged, &sampler, nullptr);

        // A position and the text of its frame may arrive an event apart:
        // the cues' edges are left out by a margin.
        constexpr qint64 margin = 150;
        QSet<QString> shown;
        for (const auto &[at, engineText, overlayText] : std::as_const(samples)) {
            std::optional<QString> expected = QString();
            for (const Cue &cue : cues) {
                if (at >= cue.startMs + margin && at <= cue.endMs - margin)
                    expected = cue.text;
                else if (at > cue.startMs - margin && at < cue.endMs + margin)
                    expected.reset();
            }
            if (!expected)
                continue;
            const QString where = QStringLiteral("at %1 ms: ").arg(at);
            QVERIFY2(engineText == *expected, qPrintable(where + engineText));
            QVERIFY2(overlayText == *expected, qPrintable(where + overlayText));
            if (!expected->isEmpty())
                shown.insert(*expected);
        }
        QCOMPARE(shown.size(), cues.size());
    }

    // A file the session names but cannot be had is left out; the chosen
    // track is chosen again when a quality change reopens the stream.
    void chosenSubtitleOutlivesAReopen()
    {
        const QString base = Sandbox::instance().url();
        const QJsonArray files{
            QJsonObject{{"language", "fa"}, {"label", "گمشده"}, {"url", base + "/media/subtitles/missing.fa.vtt"}},
            QJsonObject{{"language", "fa"}, {"label", "فارسی"}, {"url", base + "/media/subtitles/demo.fa.vtt"}}};
        Sandbox::instance().control("POST", "playback/options", {{"extra", QJsonObject{{"subtitles", files}}}});
        startDetached(PlaybackLauncher::launch(demoFilm()), QStringLiteral("launch"));
        QTRY_VERIFY_WITH_TIMEOUT(m_stage->surface() && m_stage->surface()->engine(), 15000);
        auto *player = ControllerRegistry::instance().find<NewPageVideoPlayerController>();
        QVERIFY(player);
        QPointer<PlayerEngine> engine = player->player();
        QSignalSpy loaded(&player->streamSubtitles(), &PlayerStreamSubtitles::tracksLoaded);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 10000);
        QCOMPARE(player->streamSubtitles().tracks().size(), 1);
        const PlayerTrack track = player->streamSubtitles().tracks().first();
        QCOMPARE(track.title, QStringLiteral("فارسی"));
        auto *picker = m_stage->page()->findChild<QQuickItem *>(QStringLiteral("subtitle-picker"));
        QVERIFY(QMetaObject::invokeMethod(picker, "optionSelected", Q_ARG(QVariant, QStringLiteral("track:") + track.id)));
        QTRY_COMPARE(engine->selectedTracks().subtitle.id, track.id);

        auto &quality = locator().get<PlayerQualityService>();
        QVERIFY(runTask(quality.changeQuality(QStringLiteral("144p"), &player->stream(), engine), 60000));
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 2, 10000);
        // The choice is handed to the engine as the tracks load, and it
        // takes it a moment later.
        QTRY_COMPARE(engine->selectedTracks().subtitle.title, QStringLiteral("فارسی"));
        QCOMPARE(engine->selectedTracks().subtitle.id, player->streamSubtitles().tracks().first().id);
        runTask(engine->pause());
        runTask(safeSeek(engine, 1000));
        QTRY_COMPARE_WITH_TIMEOUT(engine->subtitleText(), sandboxCues(QStringLiteral("clip")).first().text, 5000);
    }

    // The demo series from its first episode, as the title page starts it,
    // and the next one by its countdown: each episode reports its progress
    // under its own id and gets its entry in the local history, which
    // continue-watching shows as the series.
    void episodesReportProgressAndKeepTheirHistory()
    {
        Sandbox::instance().control("POST", "playback/options", {{"clip", "long"}});
        const QList<Eposiod> seasons = demoSeriesSeasons();
        const QList<EpisoidsData> flat = *seasons.first().episoids;
        startDetached(PlaybackLauncher::launch(demoSeriesTitle(), 0, flat, seasons), QStringLiteral("launch"));
        QTRY_VERIFY_WITH_TIMEOUT(m_stage->surface() && m_stage->surface()->engine(), 15000);
        auto *player = ControllerRegistry::instance().find<NewPageVideoPlayerController>();
        QVERIFY(player);
        QPointer<PlayerEngine> engine = player->player();
        QTRY_VERIFY_WITH_TIMEOUT(engine->duration() > 60000, 15000);

        const auto progressFor = [this](const QString &contentId) {
            QJsonArray out;
            for (const QJsonValue &request : m_app->requests(QStringLiteral("/api/playback/progress")))
                if (request["body"]["json"]["content_id"].toString() == contentId)
                    out.append(request);
            return out;
        };
        // Watched from 28 s to 40 s (an end counts only after 10 s of a
        // media): the sample at 30 s is due for a report.
        runTask(safeSeek(engine, 28000));
        QTRY_VERIFY_WITH_TIMEOUT(engine->position() >= 40000, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!progressFor(QStringLiteral("ep_201101")).isEmpty(), 5000);
        QCOMPARE(progressFor(QStringLiteral("ep_201101")).first()["body"]["json"]["content_type"].toString(),
                 QStringLiteral("episode"));

        // To the end; the countdown moves on to the second episode.
        runTask(safeSeek(engine, engine->duration() - 1500));
        QTRY_COMPARE_WITH_TIMEOUT(player->episodeIndex(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!player->switchingEpisode() && engine->duration() > 60000, 20000);
        runTask(safeSeek(engine, 28000));
        QTRY_VERIFY_WITH_TIMEOUT(!progressFor(QStringLiteral("ep_201102")).isEmpty(), 15000);

        auto &records = locator().get<DictionaryDataBaseHelper>();
        QVariantList rows;
        for (const QString &tag : {QStringLiteral("ep_201101"), QStringLiteral("ep_201102")}) {
            QList<QVariantMap> found;
            QTRY_VERIFY_WITH_TIMEOUT(
                !(found = runTask(records.getQuery(DictionaryDataBaseHelper::tblHistory, QStringLiteral("tag"), tag)))
                     .isEmpty(),
                5000);
            rows.append(found.first());
        }
        const QList<HomeItemData> cards = HomeContinueWatchingMapper::fromHistory(rows);
        QCOMPARE(cards.size(), 1);
        QCOMPARE(cards.first().tag, std::optional<QString>(QStringLiteral("sarvnaz-street-house")));
        QCOMPARE(cards.first().type, std::optional<QString>(QStringLiteral("session")));
        QCOMPARE(cards.first().title, std::optional<QString>(QStringLiteral("اتاق بی‌پنجره")));
    }

    // A series opened without its episodes offers the episodes button; the
    // button loads the seasons and the panel lists them.
    void seriesWithoutEpisodesOffersThePanel()
    {
        NewPageVideoPlayerController *player = openDemoSeries();
        QVERIFY(player);
        QVERIFY(player->content().episodes.isEmpty());
        auto *button = m_stage->page()->findChild<QQuickItem *>(QStringLiteral("episodesButton"));
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        QVERIFY(QMetaObject::invokeMethod(button, "tapped"));
        QTRY_COMPARE_WITH_TIMEOUT(player->content().episodes.size(), 4, 10000);
        QVERIFY(player->episodePanelOpen());
        QCOMPARE(player->content().seasons.size(), 3);
        auto *slot = m_stage->page()->findChild<QQuickItem *>(QStringLiteral("sidePanelSlot"));
        QVERIFY(slot);
        QTRY_VERIFY(slot->width() > 0);
        auto *scroll = m_stage->page()->findChild<QQuickItem *>(QStringLiteral("episodesScroll"));
        QVERIFY(scroll);
        const auto rows = [scroll] {
            const auto *entries = qobject_cast<QAbstractItemModel *>(scroll->parentItem()->property("entries").value<QObject *>());
            return entries ? entries->rowCount() : -1;
        };
        // Three season headers and four episodes.
        QTRY_COMPARE(rows(), 7);
    }

    // The playing picture's colours follow the display controller: saturation
    // 0 greys it on screen, 1 brings the colours back. Qt's software scene
    // graph (the offscreen run) runs no shaders and keeps the colours.
    void saturationGreysThePlayingPicture()
    {
        QVERIFY(openDemoSeries());
        auto *display = ControllerRegistry::instance().find<PlayerDisplayController>();
        QVERIFY(display);
        VideoSurface *surface = m_stage->surface();
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesDrawn() >= 12, 20000);
        // The picture alone (the controls' text has coloured edges), in a
        // band above where subtitles go.
        auto *overlay = ControllerRegistry::instance().find<PlayerOverlayController>();
        overlay->setSeekDragging(false);
        overlay->hideControls();
        const QRect band(0, m_stage->window()->height() / 5, m_stage->window()->width(), m_stage->window()->height() / 6);
        const auto coloured = [this, band] { return colouredShare(m_stage->window()->grabWindow(), band); };
        QTRY_VERIFY_WITH_TIMEOUT(coloured() > 0.2, 5000);

        display->setSaturation(0);
        if (m_stage->window()->rendererInterface()->shaderType() == QSGRendererInterface::RhiShader) {
            QTRY_VERIFY_WITH_TIMEOUT(coloured() < 0.01, 5000);
        } else {
            const int drawn = surface->framesDrawn();
            QTRY_VERIFY_WITH_TIMEOUT(surface->framesDrawn() > drawn + 2, 5000);
            QVERIFY(coloured() > 0.2);
        }
        display->setSaturation(1);
        QTRY_VERIFY_WITH_TIMEOUT(coloured() > 0.2, 5000);
    }

    // Brightness lifts the picture but not the bars the engine leaves around
    // it (16:9 in 320 × 240: 30 high above and below): they stay black.
    void brightnessLeavesTheBarsBlack()
    {
        m_stage = std::make_unique<PlayerStage>(QSize(320, 240));
        QVERIFY(openDemoSeries());
        if (m_stage->window()->rendererInterface()->shaderType() != QSGRendererInterface::RhiShader)
            QSKIP("the software scene graph runs no shaders; this runs under Xvfb");
        auto *overlay = ControllerRegistry::instance().find<PlayerOverlayController>();
        overlay->setSeekDragging(false);
        overlay->hideControls();
        VideoSurface *surface = m_stage->surface();
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesDrawn() >= 12, 20000);
        auto *display = ControllerRegistry::instance().find<PlayerDisplayController>();
        display->setBrightness(0.5);
        const int drawn = surface->framesDrawn();
        QTRY_VERIFY_WITH_TIMEOUT(surface->framesDrawn() > drawn + 3, 5000);
        const QImage shot = m_stage->window()->grabWindow();
        // The picture's own black (behind its time code) is lifted by 40.
        QVERIFY(litShare(shot.copy(0, 30, 320, 180)) > 0.9);
        QCOMPARE(litShare(shot.copy(0, 0, 320, 24)), 0.0);
        // (The bottom rows hold the progress line.)
        QCOMPARE(litShare(shot.copy(0, 212, 320, 20)), 0.0);
        display->setBrightness(0);
    }

    // The quality picker lists the qualities the playback start answered.
    void qualityPickerListsTheStartsQualities()
    {
        NewPageVideoPlayerController *player = openDemoSeries();
        QVERIFY(player);
        auto *picker = m_stage->page()->findChild<QQuickItem *>(QStringLiteral("quality-picker"));
        QVERIFY(picker);
        const auto labels = [picker] {
            const auto *options = qobject_cast<QAbstractItemModel *>(picker->property("options").value<QObject *>());
            QStringList out;
            if (!options)
                return out;
            const int labelRole = options->roleNames().key("label");
            for (int row = 0; row < options->rowCount(); ++row)
                out << options->index(row, 0).data(labelRole).toString();
            return out;
        };
        QTRY_COMPARE_WITH_TIMEOUT(labels(), (QStringList{"Auto", "360p", "240p", "144p"}), 10000);
    }

    // The top bar names the season and episode of what plays; beside a
    // side panel it is compact and drops the title.
    void topBarShowsTheEpisodeLine()
    {
        NewPageVideoPlayerController *player = openDemoSeries();
        QVERIFY(player);
        auto *line = m_stage->page()->findChild<QQuickItem *>(QStringLiteral("playerEpisodeLine"));
        auto *title = m_stage->page()->findChild<QQuickItem *>(QStringLiteral("playerTitle"));
        QVERIFY(line && title);
        QTRY_COMPARE_WITH_TIMEOUT(line->property("text").toString(), QStringLiteral("فصل 1 · قسمت 1"), 10000);
        QVERIFY(line->isVisible());
        QVERIFY(!title->property("text").toString().isEmpty());
        player->toggleEpisodePanel();
        QTRY_VERIFY(!title->isVisible());
    }

    // The app's settings panel fills the side slot; the top bar's settings
    // button opens it.
    void settingsPanelFillsTheSideSlot()
    {
        QTemporaryDir views;
        const QString url = writeView(views, QStringLiteral("Panel.qml"),
                                      "import QtQuick\nRectangle { objectName: \"testSettingsPanel\"; property var player; color: \"#202020\" }\n");
        locator().put<PlayerSettingsPanel>(std::make_shared<FileView<PlayerSettingsPanel>>(url));
        NewPageVideoPlayerController *player = openDemoSeries();
        QVERIFY(player);
        QVERIFY(!m_stage->page()->findChild<QQuickItem *>(QStringLiteral("testSettingsPanel")));
        player->openSettings();
        QTRY_VERIFY(m_stage->page()->findChild<QQuickItem *>(QStringLiteral("testSettingsPanel")));
        auto *panel = m_stage->page()->findChild<QQuickItem *>(QStringLiteral("testSettingsPanel"));
        QCOMPARE(panel->property("player").value<QObject *>(), player);
        auto *slot = m_stage->page()->findChild<QQuickItem *>(QStringLiteral("sidePanelSlot"));
        QTRY_VERIFY(slot->width() > 0);
        QVERIFY(player->handleBack());
        QTRY_VERIFY(!m_stage->page()->findChild<QQuickItem *>(QStringLiteral("testSettingsPanel")));
    }

    // While a pre-roll ad is set, the app's ad view covers the video area
    // with the ad and the session; its end clears the ad and the title plays.
    void customAdViewHandsBackToTheTitle()
    {
        QTemporaryDir views;
        const QString url = writeView(views, QStringLiteral("Ad.qml"),
                                      "import QtQuick\nItem { objectName: \"testAdView\"; property var adConfig; "
                                      "property string sessionId; signal finished() }\n");
        locator().put<PlayerAdView>(std::make_shared<FileView<PlayerAdView>>(url));
        NewPageVideoPlayerController *player = openDemoSeries();
        QVERIFY(player);
        QTRY_VERIFY_WITH_TIMEOUT(player->content().manifest.has_value(), 10000);
        VideoAdConfig ad;
        ad.videoUrl = QStringLiteral("http://127.0.0.1:9/ad.mp4");
        ad.title = QStringLiteral("آگهی");
        runTask(player->playbackStart().showAd(ad));
        QTRY_VERIFY(m_stage->page()->findChild<QQuickItem *>(QStringLiteral("testAdView")));
        auto *view = m_stage->page()->findChild<QQuickItem *>(QStringLiteral("testAdView"));
        QVariant config = view->property("adConfig");
        if (config.metaType() == QMetaType::fromType<QJSValue>())
            config = config.value<QJSValue>().toVariant();
        QCOMPARE(config.toMap().value(QStringLiteral("video_url")).toString(), *ad.videoUrl);
        QCOMPARE(view->property("sessionId").toString(), player->content().manifest->sessionId);
        QVERIFY(QMetaObject::invokeMethod(view, "finished"));
        QTRY_VERIFY(!m_stage->page()->findChild<QQuickItem *>(QStringLiteral("testAdView")));
        QVERIFY(!player->playbackStart().adConfig());
        QTRY_VERIFY(!player->adShowingValue());
    }

    // The app's panel from the top bar's button: the speed reaches the
    // engine's rate, a subtitle and an audio track the engine's selection,
    // a picture size the engine and the stored display record, and a report
    // the service.
    void settingsPanelChangesThePlayback()
    {
        NewPageVideoPlayerController *player = openDemoSeries();
        QVERIFY(player);
        QPointer<PlayerEngine> engine = player->player();
        QTRY_VERIFY_WITH_TIMEOUT(engine->tracks().audio.size() == 4 && engine->tracks().subtitle.size() > 2, 10000);

        QVERIFY(openFromTopBar(player, PlayerSettingsRoute::speed));
        QTRY_VERIFY(settingsPage<PlayerSettingsSpeedViewState>(player));
        settingsPage<PlayerSettingsSpeedViewState>(player)->choose(1.5);
        QTRY_COMPARE(engine->rate(), 1.5);
        player->closeSettingsPanel();

        QVERIFY(openFromTopBar(player, PlayerSettingsRoute::subtitle));
        QTRY_VERIFY(settingsPage<PlayerSettingsSubtitleViewState>(player));
        const PlayerTrack text = engine->tracks().subtitle.last();
        settingsPage<PlayerSettingsSubtitleViewState>(player)->choose(QStringLiteral("track:") + text.id);
        QTRY_COMPARE_WITH_TIMEOUT(engine->selectedTracks().subtitle.id, text.id, 5000);
        QVERIFY(!player->settingsPanelOpen());

        QVERIFY(openFromTopBar(player, PlayerSettingsRoute::audio));
        QTRY_VERIFY(settingsPage<PlayerSettingsAudioViewState>(player));
        const QString other = engine->selectedTracks().audio.language == QLatin1String("en") ? QStringLiteral("fa")
                                                                                              : QStringLiteral("en");
        QString otherId;
        for (const PlayerTrack &track : engine->tracks().audio)
            if (track.language == other)
                otherId = track.id;
        settingsPage<PlayerSettingsAudioViewState>(player)->choose(otherId);
        QTRY_COMPARE_WITH_TIMEOUT(engine->selectedTracks().audio.language, other, 5000);

        QVERIFY(openFromTopBar(player, PlayerSettingsRoute::aspectRatio));
        QTRY_VERIFY(settingsPage<PlayerSettingsAspectViewState>(player));
        settingsPage<PlayerSettingsAspectViewState>(player)->choose(int(PlayerAspectMode::ratio4x3));
        QCOMPARE(KeyValueStore::container(PlayerDisplayController::containerName).read(QStringLiteral("aspect_mode")).toString(),
                 QStringLiteral("ratio4x3"));
        // The page's picture takes the mode (it writes the engine's scaling).
        QQuickItem *picture = m_stage->page()->findChild<QQuickItem *>(QStringLiteral("videoSurface"))->parentItem();
        QTRY_COMPARE(picture->property("aspectMode").toInt(), int(PlayerAspectMode::ratio4x3));
        // ...and the engine scales the picture to 4:3.
        const auto aspectOverride = [&] {
            return runTask(getMpvProperty(engine.data(), QStringLiteral("video-aspect-override"))).toDouble();
        };
        QTRY_VERIFY2(qAbs(aspectOverride() - 4.0 / 3.0) < 0.01, qPrintable(QString::number(aspectOverride())));
        player->closeSettingsPanel();

        QVERIFY(openFromTopBar(player, PlayerSettingsRoute::report));
        QTRY_VERIFY(settingsPage<PlayerSettingsReportViewState>(player));
        auto *report = settingsPage<PlayerSettingsReportViewState>(player);
        report->toggle(QStringLiteral("buffering"));
        report->_send();
        QTRY_COMPARE_WITH_TIMEOUT(m_app->count(QStringLiteral("/api/playback/report")), 1, 10000);
        QCOMPARE(m_app->requests(QStringLiteral("/api/playback/report")).at(0)["body"]["json"]["category"].toString(),
                 QStringLiteral("other"));
        QTRY_VERIFY(!player->settingsPanelOpen());
    }

    // The server's ad plays in an engine of its own while the film waits
    // paused; its events reach the service in order; its end starts the
    // film.
    void customAdPlaysBeforeTheFilm()
    {
        Sandbox::instance().control(QStringLiteral("POST"), QStringLiteral("playback/options"), QJsonObject{{"ad", "demo"}});
        NewPageVideoPlayerController *player = openDemoSeries();
        QVERIFY(player);
        QPointer<PlayerEngine> film = player->player();
        CustomVideoAdViewState *ad = showStartAd(player);
        QVERIFY(ad);
        auto *adEngine = qobject_cast<MediaEngine *>(ad->engine());
        QVERIFY(adEngine && adEngine != film);
        QCOMPARE(adEngine->options().bufferSizeBytes, 10485760);
        // The ad's view goes with its state soon after it ends.
        QSignalSpy adFinished(ad, &CustomVideoAdViewState::finished);
        QTRY_VERIFY_WITH_TIMEOUT(adEngine->position() > 1000, 10000);
        QVERIFY(!film->playing());
        QTRY_COMPARE_WITH_TIMEOUT(adFinished.size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(adEvents(), (QStringList{"impression", "start", "first_quartile", "midpoint",
                                                           "third_quartile", "complete"}),
                                  5000);
        QTRY_VERIFY_WITH_TIMEOUT(film->playing(), 10000);
        QTRY_VERIFY(!m_stage->page()->findChild<QQuickItem *>(QStringLiteral("customVideoAdView")));
        QVERIFY(!player->adShowingValue());
    }

    // An ad whose video never answers ends after its 4 s guard without a
    // closing event, and its events, addressed to another base, go
    // nowhere. Closing the page while such an ad shows releases both
    // engines.
    void stalledAdEndsAndClosingReleasesBothEngines()
    {
        Sandbox::instance().control(QStringLiteral("POST"), QStringLiteral("playback/options"),
                                    QJsonObject{{"ad", "demo"}, {"ad_switch", QJsonArray{"never_answers", "foreign_events"}}});
        NewPageVideoPlayerController *player = openDemoSeries();
        QVERIFY(player);
        QPointer<PlayerEngine> film = player->player();
        CustomVideoAdViewState *ad = showStartAd(player);
        QVERIFY(ad);
        // Read as it ends: its view and state go soon after.
        auto startedWhenEnded = std::make_shared<std::optional<bool>>();
        connect(ad, &CustomVideoAdViewState::finished, ad, [startedWhenEnded, ad] { *startedWhenEnded = ad->started(); });
        QTRY_VERIFY_WITH_TIMEOUT(startedWhenEnded->has_value(), 8000);
        QVERIFY(!**startedWhenEnded);
        QTRY_VERIFY_WITH_TIMEOUT(film->playing(), 10000);
        QVERIFY(adEvents(0).isEmpty());
        QVERIFY(adEvents(1).isEmpty());

        ad = showStartAd(player);
        QVERIFY(ad);
        QPointer<PlayerEngine> adEngine = ad->engine();
        QVERIFY(router().back());
        QTRY_VERIFY_WITH_TIMEOUT(film.isNull() && adEngine.isNull(), 10000);
    }
};

QTEST_MAIN(TestItPlayerPage)
#include "tst_it_player_page.moc"
