#include "app/channel_names.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/seams.h"
#include "app/core/models/video.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_display_controller.h"
#include "app/features/feature_video_player/presentation/player_overlay_controller.h"
#include "app/features/feature_video_player/presentation/video_player_route_controller.h"
#include "app/features/feature_video_player/presentation/video_surface.h"
#include "platform/media_engine.h"
#include "platform/named_channels.h"
#include "tests/support/client_tap.h"
#include "tests/support/picture_checks.h"
#include "tests/support/player_stage.h"
#include "tests/support/sandbox.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_app.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QAbstractItemModel>
#include <QJSValue>
#include <QJsonArray>
#include <QPointer>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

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
        bool done = false;
        auto launch = [&done]() -> QCoro::Task<> {
            co_await PlaybackLauncher::launch(demoFilm());
            done = true;
        };
        startDetached(launch(), QStringLiteral("launch"));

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
        QVERIFY(languagesOf(engine->tracks().subtitle).contains(QStringLiteral("fa")));
        QVERIFY(m_windowCalls.contains(QStringLiteral("applyPlayerFrame")));
        QVERIFY(!m_windowCalls.contains(QStringLiteral("lockDesktopFrame")));
        QVERIFY(!done);

        // The viewer closes the page.
        QVERIFY(router().back());
        QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(m_app->count(QStringLiteral("/api/playback/stop")), 1, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(m_windowCalls.contains(QStringLiteral("lockDesktopFrame")), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(engine.isNull(), 5000);
        // Every request of the closed page has been answered.
        QTRY_COMPARE_WITH_TIMEOUT(tap->unanswered(), 0, 10000);
        QCOMPARE(tap->sent(QStringLiteral("/api/playback/stop")), 1);
        QCOMPARE(m_app->count(QStringLiteral("/api/playback/stop")), 1);
        QCOMPARE(router().currentRoute(), AppRoutes::home);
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
};

QTEST_MAIN(TestItPlayerPage)
#include "tst_it_player_page.moc"
