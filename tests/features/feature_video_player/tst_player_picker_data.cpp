/*
 * Tests the data behind the player's pickers, panels and prompts, without any drawing. Many tests
 * call free functions that turn settings, seasons or window sizes into labels, values and
 * measures; the others build a player controller or a whole page over a fake engine and follow a
 * choice through to the engine's recorded calls. Prompts that act when left alone run on the fake
 * clock. Services such as messages and the watch party are replaced per test, ahead of the player
 * that uses them.
 */
#include "app/core/services/local_store.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_watch_party.h"
#include "app/features/feature_video_player/data/repository/video_player_repository.h"
#include "app/features/feature_video_player/presentation/feature_new_video_player.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_overlay_controller.h"
#include "app/features/feature_video_player/presentation/player_picker_data.h"
#include "app/features/feature_video_player/presentation/player_registry.h"
#include "app/features/feature_video_player/presentation/player_route_arguments.h"
#include "app/features/feature_video_player/presentation/player_session_controller.h"
#include "app/features/feature_video_player/presentation/player_skip_controller.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"
#include "toolkit/controller_registry.h"
#include "tests/support/player_test_doubles.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {
// A party this viewer joined as a guest without control rights.
class GuestParty : public WatchPartyPlayback
{
public:
    // The fixed answers describe one situation: a party is running, this viewer is in it as a
    // guest, and guests may not control playback. The last two answers together are what makes the
    // player refuse a seek; the rest are calls it can make with no effect.
    std::optional<QVariantMap> partyArguments() override { return std::nullopt; }
    bool isInWatchPartyPlayback(const QVariantMap &) override { return true; }
    bool isWatchPartyInlinePlayback() override { return false; }
    bool isPartyInProgress() override { return true; }
    bool hasActivePartySession() override { return true; }
    void setPlaybackPartyId(QString) override {}
    void attachWatchPartySync(PlayerEngine *) override {}
    void detachWatchPartySync() override {}
    void markPlaybackReady() override {}
    // A coroutine that ends at once, so a caller awaiting it goes straight on.
    QCoro::Task<> onWatchPartyPlayerOpened(QObject *) override { co_return; }
    bool isGuestSession() override { return true; }
    bool guestControlsEnabled() override { return false; }
};

// The last field is false for every track, so the tests' tracks differ in id, title and language
// only.
PlayerTrack track(const QString &id, const QString &title, const QString &language)
{
    return PlayerTrack{id, title, language, false};
}

// Reads one role from every row of a model, in row order. The role is found by its name; a name
// the model does not have yields key 0, which is Qt::DisplayRole, so a misspelt role shows up as
// wrong texts and not as an error.
QStringList column(const QAbstractItemModel &model, const QByteArray &role)
{
    QStringList out;
    const int key = model.roleNames().key(role);
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data(key).toString();
    return out;
}

// Builds a season whose episodes are all blank, so their names must come from numbering. The
// episode list is set even for a count of 0, unlike in a default Eposiod, which the entries test
// uses for its empty season.
Eposiod season(const QString &title, int episodes)
{
    Eposiod s;
    s.title = title;
    QList<EpisoidsData> list;
    for (int k = 0; k < episodes; ++k)
        list.append(EpisoidsData{});
    s.episoids = list;
    return s;
}
} // namespace

// Lets the expected entry lists be stored in a QTest column.
Q_DECLARE_METATYPE(QList<_EpisodeEntry>)

// What the pickers, the episodes panel and the prompts show, and what the
// prompts do when left alone.
class TestPlayerPickerData : public QObject
{
    Q_OBJECT

    std::unique_ptr<FakeClock> m_clock;

private Q_SLOTS:
    void init()
    {
        startPlayerTestWorld();
        m_clock = std::make_unique<FakeClock>();
        // Any player or page a test builds gets its engine from this factory, which is why the
        // tests can cast the engine to FakePlayerEngine. No player is made here; each test builds
        // the one it needs.
        locator().put<PlayerEngineFactory>(std::make_shared<FakeEngineFactory>());
    }
    void cleanup()
    {
        ControllerRegistry::instance().clear();
        m_clock.reset();
    }

    // A badge is the label's first five characters: "1080p" just fits and "English" becomes
    // "Engli". Labels that name a default get none: Auto, the Persian word for default with or
    // without its zero-width non-joiner, and Fit to Screen, where the spaces around the text are
    // ignored. A blank label gives an empty badge too.
    void badge_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("badge");
        QTest::newRow("1080p") << "1080p" << "1080p";
        QTest::newRow("Auto") << "Auto" << "";
        QTest::newRow("English") << "English" << "Engli";
        QTest::newRow("default") << "پیشفرض" << "";
        QTest::newRow("default with its non-joiner") << "پیش‌فرض" << "";
        QTest::newRow("fit to screen") << " Fit to Screen " << "";
        QTest::newRow("blank") << "  " << "";
        QTest::newRow("4K") << "4K" << "4K";
    }
    void badge()
    {
        QFETCH(QString, label);
        QFETCH(QString, badge);
        QCOMPARE(pickerBadge(label), badge);
    }

    // Without a label of its own, the quality is the name of the link that
    // plays, the episode's first.
    void qualityLabel()
    {
        NewPageVideoPlayerController film(std::make_shared<VideoPlayerUseCase>(nullptr), QVariantMap{});
        // Read before anything is changed, so this is the starting label; the next check clears it
        // and finds no playing link to name, which gives Auto again.
        QCOMPARE(qualityPickerLabel(film.stream()), QStringLiteral("Auto"));
        film.stream().setQualityLabel(QString());
        QCOMPARE(qualityPickerLabel(film.stream()), QStringLiteral("Auto"));
        EpisoidsData episode;
        episode.quality_1080 = QStringLiteral("https://cdn.test/e1080.m3u8");
        episode.quality_4320 = QStringLiteral("https://cdn.test/e4320.m3u8");
        NewPageVideoPlayerController series(std::make_shared<VideoPlayerUseCase>(nullptr),
                                            QVariantMap{{PlayerArgs::episoids, QVariant::fromValue(QList<EpisoidsData>{episode})}});
        PlayerQualityTarget &player = series.stream();
        player.setQualityLabel(QString());
        // The label is found by comparing the playing address with the episode's links. The 4320
        // link matches and is called 4K; the address set next matches none of them and falls back
        // to Auto.
        player.setStreamUrl(*episode.quality_4320);
        QCOMPARE(qualityPickerLabel(player), QStringLiteral("4K"));
        player.setStreamUrl(QStringLiteral("https://cdn.test/other.m3u8"));
        QCOMPARE(qualityPickerLabel(player), QStringLiteral("Auto"));
        // A label of its own wins even though the address still matches no link.
        player.setQualityLabel(QStringLiteral("720p"));
        QCOMPARE(qualityPickerLabel(player), QStringLiteral("720p"));
        // The hint under the name belongs to the Auto row alone; a fixed quality has no second
        // line.
        QCOMPARE(qualityPickerOptions({"Auto", "720p"}).first().secondary, QStringLiteral("بهترین کیفیت بر اساس اتصال"));
        QCOMPARE(qualityPickerOptions({"Auto", "720p"}).last().secondary, QString());
    }

    // The rows run off, then the tracks in their own order, then the external file. A track is
    // named by its title, else its language, else a general word, and the language moves to the
    // second line only if the title took the first: track 2 shows "en" once, not twice.
    void subtitleOptions()
    {
        VideoSettingsController settings;
        settings.subtitleTracks = {track("1", "Persian", "fa"), track("2", "", "en"), track("3", "", "")};
        settings.externalSubtitleName = QStringLiteral("film.srt");
        const QList<PlayerQuickPickerOption> options = subtitlePickerOptions(settings);
        QCOMPARE(options, (QList<PlayerQuickPickerOption>{{"__off__", "خاموش", ""},
                                                          {"track:1", "Persian", "fa"},
                                                          {"track:2", "en", ""},
                                                          {"track:3", "زیرنویس", ""},
                                                          {"__external__", "film.srt", "فایل خارجی"}}));
        settings.audioTracks = {track("a1", "", "fa")};
        // Audio has no off row, and its values are the bare track ids without the "track:" prefix
        // the subtitles use.
        QCOMPARE(audioPickerOptions(settings), (QList<PlayerQuickPickerOption>{{"a1", "fa", ""}}));
        QCOMPARE(audioPickerLabel(settings), QStringLiteral("پیش‌فرض"));
        // The label comes from the selected track, not from the list: the listed a1 has no title,
        // yet the button reads English.
        settings.currentAudioTrack = track("a1", "English", "en");
        QCOMPARE(audioPickerLabel(settings), QStringLiteral("English"));
        QCOMPARE(audioPickerValue(settings), std::optional<QString>(QStringLiteral("a1")));
    }

    // The order of precedence: switched off beats everything, then a current track that is still
    // listed, then an external file, and otherwise no value. The second row has both a listed
    // track and a file, and the track wins.
    void subtitleValue_data()
    {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("external");
        QTest::addColumn<QString>("value");
        QTest::newRow("off") << false << "1" << true << "__off__";
        QTest::newRow("listed track") << true << "1" << true << "track:1";
        QTest::newRow("unlisted, file") << true << "9" << true << "__external__";
        QTest::newRow("unlisted, no file") << true << "9" << false << "";
        QTest::newRow("none") << true << "" << false << "";
    }
    void subtitleValue()
    {
        QFETCH(bool, enabled);
        QFETCH(QString, current);
        QFETCH(bool, external);
        QFETCH(QString, value);
        VideoSettingsController settings;
        settings.subtitleEnabled = enabled;
        settings.subtitleTracks = {track("1", "Persian", "fa")};
        // An empty id leaves the current track unset, which is a different case from a track that
        // is set but no longer listed.
        if (!current.isEmpty())
            settings.currentSubtitleTrack = track(current, QString(), QString());
        if (external)
            settings.externalSubtitlePath = QStringLiteral("/tmp/film.srt");
        const std::optional<QString> selected = subtitlePickerValue(settings);
        QCOMPARE(selected.value_or(QString()), value);
        // value_or() alone could not tell a missing value from an empty string, so the presence is
        // checked as well.
        QCOMPARE(selected.has_value(), !value.isEmpty());
    }

    // The picker is centred on the button and 8 above it, with the bottom measured from the
    // screen's lower edge: on the 300 screen left is 150 - 130 = 20 and bottom is 800 - 700 + 8 =
    // 108. At the right edge 1265 - 130 = 1135 is cut to 1280 - 260 - 12 = 1008.
    void geometry_data()
    {
        QTest::addColumn<QSizeF>("screen");
        QTest::addColumn<QRectF>("button");
        QTest::addColumn<double>("left");
        QTest::addColumn<double>("bottom");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("maxHeight");
        QTest::newRow("300 wide") << QSizeF(300, 800) << QRectF(130, 700, 40, 40) << 20.0 << 108.0 << 260.0 << 320.0;
        // The width does not go below 160 although the screen has just 150; the left margin of 12
        // is kept and the picker runs over on the right.
        QTest::newRow("150 wide") << QSizeF(150, 800) << QRectF(100, 700, 40, 40) << 12.0 << 108.0 << 160.0 << 320.0;
        // The bottom at 788 leaves 12 of the 800, less than the 16 kept free at the top, so the
        // height is held at 1 and does not turn negative. In the next row 800 - 508 - 16 = 276
        // remains.
        QTest::newRow("near the top") << QSizeF(1280, 800) << QRectF(600, 20, 40, 40) << 490.0 << 788.0 << 260.0 << 1.0;
        QTest::newRow("right edge") << QSizeF(1280, 800) << QRectF(1250, 300, 30, 30) << 1008.0 << 508.0 << 260.0 << 276.0;
    }
    void geometry()
    {
        QFETCH(QSizeF, screen);
        QFETCH(QRectF, button);
        QFETCH(double, left);
        QFETCH(double, bottom);
        QFETCH(double, width);
        QFETCH(double, maxHeight);
        const PickerGeometry g = pickerGeometry(screen, button);
        QCOMPARE(g.left, left);
        QCOMPARE(g.bottom, bottom);
        QCOMPARE(g.width, width);
        QCOMPARE(g.maxHeight, maxHeight);
    }

    // The panel is one flat list in which a header carries the season's episode count and index
    // -1, and an episode carries 0 and its index. That index runs on across the seasons while the
    // shown number starts again: in the last row the third season's first episode is number 1 but
    // index 1, following index 0 in the first season.
    void episodeEntries_data()
    {
        QTest::addColumn<QList<Eposiod>>("seasons");
        QTest::addColumn<QList<_EpisodeEntry>>("entries");
        // A season titled with a space counts as untitled. When it is the only one, it gets the
        // general word for episodes instead of a number.
        QTest::newRow("one untitled season")
            << QList<Eposiod>{season(" ", 2)}
            << QList<_EpisodeEntry>{{true, "قسمت‌ها", 2, -1}, {false, "قسمت 1", 0, 0}, {false, "قسمت 2", 0, 1}};
        // Titles are shown without the spaces around them, and a title replaces the numbered name
        // altogether.
        Eposiod titled = season("فصل اول", 1);
        (*titled.episoids)[0].title = QStringLiteral(" آغاز ");
        QTest::newRow("titled") << QList<Eposiod>{titled}
                                << QList<_EpisodeEntry>{{true, "فصل اول", 1, -1}, {false, "آغاز", 0, 0}};
        // A season without an episode list still gets its header, with a count of 0, and still
        // uses up its number, so the one after it is the third.
        Eposiod empty;
        QTest::newRow("three untitled seasons")
            << QList<Eposiod>{season("", 1), empty, season("", 3)}
            << QList<_EpisodeEntry>{{true, "فصل 1", 1, -1}, {false, "قسمت 1", 0, 0}, {true, "فصل 2", 0, -1},
                                    {true, "فصل 3", 3, -1},  {false, "قسمت 1", 0, 1}, {false, "قسمت 2", 0, 2},
                                    {false, "قسمت 3", 0, 3}};
    }
    void episodeEntries()
    {
        QFETCH(QList<Eposiod>, seasons);
        QFETCH(QList<_EpisodeEntry>, entries);
        QCOMPARE(episodePanelEntries(seasons), entries);
    }

    // A subtitle choice: off, a listed track, or nothing for an unknown
    // value or a track no longer listed.
    void subtitleChoice_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("current");
        // Switching off keeps track 1 as the current track; only the enabled flag changes.
        QTest::newRow("off") << "__off__" << false << "1";
        QTest::newRow("listed track") << "track:2" << true << "2";
        QTest::newRow("unlisted track") << "track:9" << true << "1";
        // "2" is the id of a listed track, but without the "track:" prefix it is not taken as a
        // choice.
        QTest::newRow("other value") << "2" << true << "1";
    }
    void subtitleChoice()
    {
        QFETCH(QString, value);
        QFETCH(bool, enabled);
        QFETCH(QString, current);
        VideoSettingsController settings;
        settings.subtitleTracks = {track("1", "Persian", "fa"), track("2", "", "en")};
        // Track 1 is chosen first, so a row that should change nothing has a selection to keep.
        settings.selectSubtitleTrack(settings.subtitleTracks.first());
        // No overlay is passed, so the choice has to work without a feedback panel.
        chooseSubtitle(settings, nullptr, value);
        QCOMPARE(settings.subtitleEnabled, enabled);
        QCOMPARE(settings.currentSubtitleTrack->id, current);
    }

    // An audio choice selects the listed track and names it in the feedback
    // panel; an id no longer listed does nothing.
    void audioChoice()
    {
        PlayerOverlayController *overlay = registerPlayerControllers().overlay;
        VideoSettingsController settings;
        settings.audioTracks = {track("a1", "", "fa"), track("a2", "", "")};
        // The return value tells whether the id was found. The checks after it make sure that a
        // failed choice neither shows the panel nor selects a track.
        QVERIFY(!chooseAudio(settings, overlay, QStringLiteral("a9")));
        QCOMPARE(overlay->hudType(), PlayerHudType::none);
        QVERIFY(!settings.currentAudioTrack);
        QVERIFY(chooseAudio(settings, overlay, QStringLiteral("a1")));
        QCOMPARE(settings.currentAudioTrack->id, QStringLiteral("a1"));
        QCOMPARE(overlay->hudType(), PlayerHudType::audio);
        // Neither track has a title, so the panel names a1 by its language; a2 has no language
        // either and gets the general word for an audio track.
        QCOMPARE(overlay->hudLabel(), QStringLiteral("صدا: fa"));
        QVERIFY(chooseAudio(settings, overlay, QStringLiteral("a2")));
        QCOMPARE(overlay->hudLabel(), QStringLiteral("صدا: ترک صوتی"));
    }

    // The side panel's width by window width, and the split of a window
    // taller than wide.
    void sidePanelWidths_data()
    {
        // From 600 up the width depends on the window alone: 300, then 340 by 800, then 380 from
        // 1100. Below 600 the settings take 52 % and the episodes 46 %: at 500 that is 260 and
        // 230. At 599 the settings' 311.48 is cut to 300, while the episodes' 275.54 stays as it
        // is. At 300 the shares of 156 and 138 are raised to the least widths of 200 and 180.
        QTest::addColumn<int>("panel");
        QTest::addColumn<double>("windowWidth");
        QTest::addColumn<double>("width");
        QTest::newRow("settings 1200") << int(PlayerSidePanel::settings) << 1200.0 << 380.0;
        QTest::newRow("episodes 1100") << int(PlayerSidePanel::episodes) << 1100.0 << 380.0;
        QTest::newRow("episodes 1099") << int(PlayerSidePanel::episodes) << 1099.0 << 340.0;
        QTest::newRow("settings 800") << int(PlayerSidePanel::settings) << 800.0 << 340.0;
        QTest::newRow("episodes 700") << int(PlayerSidePanel::episodes) << 700.0 << 300.0;
        QTest::newRow("settings 600") << int(PlayerSidePanel::settings) << 600.0 << 300.0;
        QTest::newRow("settings 500") << int(PlayerSidePanel::settings) << 500.0 << 260.0;
        QTest::newRow("episodes 500") << int(PlayerSidePanel::episodes) << 500.0 << 230.0;
        QTest::newRow("settings 599 capped") << int(PlayerSidePanel::settings) << 599.0 << 300.0;
        QTest::newRow("episodes 599 capped") << int(PlayerSidePanel::episodes) << 599.0 << 275.54;
        QTest::newRow("settings 300") << int(PlayerSidePanel::settings) << 300.0 << 200.0;
        QTest::newRow("episodes 300") << int(PlayerSidePanel::episodes) << 300.0 << 180.0;
        QTest::newRow("none") << int(PlayerSidePanel::none) << 1200.0 << 0.0;
    }
    void sidePanelWidths()
    {
        QFETCH(int, panel);
        QFETCH(double, windowWidth);
        QFETCH(double, width);
        // The panel travels as an int, so the enum needs no meta-type of its own, and is cast back
        // here.
        QCOMPARE(sidePanelWidth(PlayerSidePanel(panel), windowWidth), width);
    }
    void portraitSplit_data()
    {
        // Here b is the upper bound for the picture's height, the window's height less 200 but at
        // least 120, and v is the height chosen. Where b falls below the lower bound of 220, b
        // wins. The panel gets what is left of the available height: 900 - 309 = 591.
        QTest::addColumn<QSizeF>("window");
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("video");
        QTest::addColumn<double>("panel");
        // b = 700, v = clamp(309, 220, 700).
        QTest::newRow("400x900") << QSizeF(400, 900) << 900.0 << 309.0 << 591.0;
        // b = 120 (H - 200 is below it): the picture keeps 120.
        QTest::newRow("300x250") << QSizeF(300, 250) << 250.0 << 120.0 << 130.0;
        // Wide picture in a tall window: b = 1100, lower bound 220 wins.
        QTest::newRow("200x1300") << QSizeF(200, 1300) << 1300.0 << 220.0 << 1080.0;
        // Less room than the picture wants: the panel gets nothing.
        QTest::newRow("little room") << QSizeF(400, 900) << 200.0 << 200.0 << 0.0;
    }
    void portraitSplit()
    {
        QFETCH(QSizeF, window);
        QFETCH(double, available);
        QFETCH(double, video);
        QFETCH(double, panel);
        // The leading colons are needed: inside the class the plain name means this test slot,
        // which hides the free function.
        const PortraitSplit split = ::portraitSplit(window, available);
        QCOMPARE(split.videoHeight, video);
        QCOMPARE(split.panelHeight, panel);
    }

    // The skip chip seeks to the end of the window shown (the recap wins
    // where both are) and does not come back for the same markers; a party
    // guest without control rights only hears the notice.
    void skipChip_data()
    {
        // The markers are in seconds and the seeks in milliseconds. At 40 only the intro, 10 to
        // 95, is running, so the skip goes to 95000; at 5 only the recap, 0 to 30, is, so it goes
        // to 30000.
        QTest::addColumn<bool>("guest");
        QTest::addColumn<qint64>("at");
        QTest::addColumn<QStringList>("calls");
        QTest::addColumn<bool>("chipAfter");
        QTest::newRow("intro") << false << qint64(40) << QStringList{"seek 95000"} << false;
        QTest::newRow("recap") << false << qint64(5) << QStringList{"seek 30000"} << false;
        QTest::newRow("party guest") << true << qint64(40) << QStringList{} << true;
    }
    void skipChip()
    {
        QFETCH(bool, guest);
        QFETCH(qint64, at);
        QFETCH(QStringList, calls);
        QFETCH(bool, chipAfter);
        // The recording double is kept so that the number of notices can be counted later.
        auto messages = putSeam<UserMessages>(std::make_shared<RecordedMessages>());
        // Put in place before the controllers and the player are made, so that they find the party
        // from the start.
        if (guest)
            putSeam<WatchPartyPlayback>(std::make_shared<GuestParty>());
        const PlayerSatellites satellites = registerPlayerControllers();
        PlayerSkipController *skip = satellites.skip;
        NewPageVideoPlayerController player(std::make_shared<VideoPlayerUseCase>(nullptr), QVariantMap{}, satellites);
        auto *engine = qobject_cast<FakePlayerEngine *>(player.player());
        engine->reportDurationMs(3600000);
        skip->setMarkers(SkipMarker{10, 95}, SkipMarker{0, 30});
        skip->updateSkipChips(at);
        // Makes sure there is a chip to act on; otherwise the empty call list of the guest row
        // would prove nothing.
        QVERIFY(skip->showSkipIntro() || skip->showSkipRecap());
        player.skipIntroOrRecap();
        QTRY_COMPARE(engine->calls(), calls);
        QCOMPARE(skip->showSkipIntro() || skip->showSkipRecap(), chipAfter);
        QCOMPARE(messages->shown.size(), guest ? 1 : 0);
        // The same position is reported again, still inside the window. After a skip the chip must
        // stay away, while for the guest, who skipped nothing, it must still be there.
        skip->updateSkipChips(at);
        QCOMPARE(skip->showSkipIntro() || skip->showSkipRecap(), chipAfter);
    }

    // 10 down to 1, then the prompt closes; nothing plays.
    void nextEpisodeCountdown()
    {
        // Counting begins with construction; there is no call to start it.
        NextEpisodeCountdown countdown;
        QSignalSpy dismissed(&countdown, &NextEpisodeCountdown::dismiss);
        QCOMPARE(countdown.countdown(), 10);
        QList<int> shown;
        for (int i = 0; i < 9; ++i) {
            m_clock->advance(1000);
            shown << countdown.countdown();
        }
        QCOMPARE(shown, (QList<int>{9, 8, 7, 6, 5, 4, 3, 2, 1}));
        QCOMPARE(dismissed.count(), 0);
        // The tenth second closes the prompt at the point where the number would reach 0.
        m_clock->advance(1000);
        QCOMPARE(dismissed.count(), 1);
        // Further time must not send the signal again, since a listener would then close a prompt
        // that is already gone.
        m_clock->advance(5000);
        QCOMPARE(dismissed.count(), 1);
    }

    // The top bar's line under the title names what is known of the two.
    void episodeLine_data()
    {
        // The two parts are joined by a dot only when both are known, and an empty line results
        // when neither is.
        QTest::addColumn<int>("season");
        QTest::addColumn<int>("episode");
        QTest::addColumn<QString>("line");
        // -1: the manifest does not give the number.
        QTest::newRow("both") << 2 << 5 << QStringLiteral("فصل 2 · قسمت 5");
        QTest::newRow("season only") << 3 << -1 << QStringLiteral("فصل 3");
        QTest::newRow("episode only") << -1 << 7 << QStringLiteral("قسمت 7");
        QTest::newRow("neither") << -1 << -1 << QString();
        QTest::newRow("zero is a number") << 0 << 1 << QStringLiteral("فصل 0 · قسمت 1");
    }
    void episodeLine()
    {
        QFETCH(int, season);
        QFETCH(int, episode);
        QFETCH(QString, line);
        // Tests for below zero and not for zero, because season 0 is a real number and has to be
        // shown.
        const auto given = [](int n) { return n < 0 ? std::nullopt : std::optional<qint64>(n); };
        QCOMPARE(episodeLineText(given(season), given(episode)), line);
    }

    // A page's pickers follow the engine and what plays: the title's links
    // are the qualities, a new track list resets the subtitle and audio
    // choices, the engine's selection becomes the chosen values, and a
    // choice acts on the engine.
    void pagePickersFollowTheEngine()
    {
        // Only two of the links are filled in, so the quality list must leave out the others; it
        // runs from the higher to the lower.
        Video film;
        film.tag = QStringLiteral("film-1");
        film.quality_720 = QStringLiteral("https://cdn.test/720.mp4");
        film.quality_360 = QStringLiteral("https://cdn.test/360.mp4");
        FeatureNewVideoPlayerState page;
        page.start({{PlayerArgs::data, QVariant::fromValue(film)}});
        PlayerQuickPickers *pickers = page.pickers();
        QVERIFY(pickers);
        auto *engine = qobject_cast<FakePlayerEngine *>(page.engine());
        QVERIFY(engine);
        const auto mode = QAbstractItemModelTester::FailureReportingMode::QtTest;
        // The testers are attached before the lists change, so they also check that each model
        // announces its row changes correctly while the engine reports new tracks.
        QAbstractItemModelTester qualities(pickers->qualityOptions(), mode);
        QAbstractItemModelTester subtitles(pickers->subtitleOptions(), mode);
        QAbstractItemModelTester audio(pickers->audioOptions(), mode);
        // The qualities may arrive after start() returns, hence the wait.
        QTRY_COMPARE(column(*pickers->qualityOptions(), "label"), (QStringList{"720p", "360p"}));
        QCOMPARE(column(*pickers->subtitleOptions(), "value"), QStringList{"__off__"});
        QCOMPARE(pickers->audioOptions()->count(), 0);

        QSignalSpy changed(pickers, &PlayerQuickPickers::changed);
        // The first list holds the audio tracks and the second the subtitles.
        engine->reportTrackLists({track("a1", "", "fa"), track("a2", "", "en")}, {track("1", "Persian", "fa")});
        QCOMPARE(column(*pickers->subtitleOptions(), "value"), (QStringList{"__off__", "track:1"}));
        QCOMPARE(column(*pickers->audioOptions(), "label"), (QStringList{"fa", "en"}));
        // A new track list leaves the subtitle choice without a value, which is not the same as
        // off: no row is marked until the engine reports its selection.
        QVERIFY(!pickers->subtitleValue().isValid());
        PlayerSelectedTracks selected;
        selected.audio = track("a2", "", "en");
        selected.subtitle = track("1", "Persian", "fa");
        engine->reportSelection(selected);
        QCOMPARE(pickers->subtitleValue(), QVariant(QStringLiteral("track:1")));
        QCOMPARE(pickers->audioValue(), QVariant(QStringLiteral("a2")));
        QCOMPARE(pickers->audioLabel(), QStringLiteral("en"));
        QVERIFY(changed.count() > 0);

        // Forgets the calls made while the page was starting, so the "sid no" found below comes
        // from this choice.
        engine->clearRecords();
        pickers->chooseSubtitle(QStringLiteral("__off__"));
        QCOMPARE(pickers->subtitleValue(), QVariant(QStringLiteral("__off__")));
        QVERIFY(engine->calls().contains(QStringLiteral("sid no")));
        // Shuts the page down while the fixture's controllers and clock are still there; cleanup()
        // removes them afterwards.
        page.dispose();
    }

    // A resume card left alone for 5 s counts as dismissed for the title.
    void resumeCard()
    {
        // The input is in seconds, and the hours are always present and padded, unlike in the
        // player's own time text: 45 s reads 00:00:45.
        QCOMPARE(resumePositionText(3725), QStringLiteral("01:02:05"));
        QCOMPARE(resumePositionText(45), QStringLiteral("00:00:45"));
        Video film;
        film.tag = QStringLiteral("film-7");
        NewPageVideoPlayerController player(std::make_shared<VideoPlayerUseCase>(nullptr),
                                            QVariantMap{{PlayerArgs::data, QVariant::fromValue(film)}});
        ResumeCardTimer timer;
        // The timer only reports that the time is up; it is the player that records the dismissal,
        // under a key made from the title's tag. Without this connection nothing would be stored.
        connect(&timer, &ResumeCardTimer::timedOut, &player, &NewPageVideoPlayerController::hideResumeButton);
        m_clock->advance(4999);
        // One millisecond short of the 5 s there must be no entry at all, not merely a false one.
        QVERIFY(!localStoreRead(QStringLiteral("resume_dismissed_film-7")).isValid());
        m_clock->advance(1);
        QTRY_COMPARE(localStoreRead(QStringLiteral("resume_dismissed_film-7")), QVariant(true));
    }

    // An empty catalogue leaves the panel closed with a notice; opening it
    // closes the settings panel and stops the auto-next countdown.
    void episodesPanelToggle()
    {
        auto messages = putSeam<UserMessages>(std::make_shared<RecordedMessages>());
        const PlayerSatellites satellites = registerPlayerControllers();
        // No seasons are given, so there is nothing to open. Both players in this test share the
        // same controllers.
        NewPageVideoPlayerController empty(std::make_shared<VideoPlayerUseCase>(nullptr), QVariantMap{}, satellites);
        runTask(empty.toggleEpisodePanel());
        QCOMPARE(messages->shown, QStringList{QStringLiteral("قسمت‌ها: لیست قسمت‌های این سریال در دسترس نیست.")});
        QVERIFY(!empty.episodePanelOpen());

        NewPageVideoPlayerController player(
            std::make_shared<VideoPlayerUseCase>(nullptr),
            QVariantMap{{PlayerArgs::sessions, QVariant::fromValue(QList<Eposiod>{season(QString(), 2)})}}, satellites);
        // Opened first so that there is a panel for the episodes to close.
        player.openSettingsPanel(PlayerSettingsRoute::subtitleTools);
        QCOMPARE(player.settingsOpenCount(), 1);
        PlayerSessionController *session = satellites.session;
        bool played = false;
        // The callback stands for playing the next episode. The clock then runs on for 10 s to
        // show that the countdown was really stopped and not just hidden.
        session->startAutoNextCountdown([&played] { played = true; });
        runTask(player.toggleEpisodePanel());
        QVERIFY(player.episodePanelOpen());
        QVERIFY(!player.settingsPanelOpen());
        QVERIFY(!session->autoNextVisible());
        m_clock->advance(10000);
        QVERIFY(!played);
        // Back closes the open panel and reports that it was handled; the second call finds
        // nothing open and returns false, leaving the step back to the caller.
        QVERIFY(player.handleBack());
        QVERIFY(!player.episodePanelOpen());
        QVERIFY(!player.handleBack());
    }

    // A party guest without control rights only hears that the host decides.
    void resumeUnderThePartyLock()
    {
        auto messages = putSeam<UserMessages>(std::make_shared<RecordedMessages>());
        // The party has to be in place before the player is built and asked to resume.
        putSeam<WatchPartyPlayback>(std::make_shared<GuestParty>());
        NewPageVideoPlayerController player(std::make_shared<VideoPlayerUseCase>(nullptr), QVariantMap{});
        auto *engine = qobject_cast<FakePlayerEngine *>(player.player());
        engine->reportDurationMs(3600000);
        player.resumePrompt().setResumeAt(600);
        player.resumePrompt().show();
        player.resumePlayback();
        // Lets a seek that was started by mistake reach the engine before the call list is
        // checked.
        QCoreApplication::processEvents();
        QCOMPARE(messages->shown, QStringList{QStringLiteral("تماشای گروهی: فقط میزبان می‌تواند موقعیت پخش را تغییر دهد.")});
        QVERIFY(engine->calls().isEmpty());
        // The prompt stays up after the refusal, so the offer to resume is not lost.
        QVERIFY(player.showResumeButtonValue());
    }
};

QTEST_GUILESS_MAIN(TestPlayerPickerData)
#include "tst_player_picker_data.moc"
