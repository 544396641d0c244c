/*
 * Drives the player's settings panel through its state objects, with no QML loaded, and checks
 * what reaches the settings, the engine, the feedback overlay and the messages. Each test starts
 * from a new world that owns the player core. openAt() opens the panel on that core and builds a
 * host over it, then page() builds a page state on that host, so the calls have to come in that
 * order. The free functions at the top flatten a choices model into lists that one comparison can
 * check, order included. The doubles record calls, so many tests clear the records just before the
 * action they look at.
 */
#include "app/core/widgets/app_dialogs.h"
#include "app/core/widgets/premium_subscription_dialog.h"
#include "app/features/feature_video_player/domain/subtitle_spam_filter.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_aspect_view_state.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_audio_view_state.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_host_state.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_hub_view_state.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_kit.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_performance_view_state.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_playback_speed_control_state.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_quality_view_state.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_speed_view_state.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_subtitle_encoding_view_state.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_subtitle_style_view_state.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_subtitle_view_state.h"
#include "app/core/routes/app_routes.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_dialog_presenter.h"
#include "tests/support/player_settings_world.h"
#include "tests/support/player_test_doubles.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"
#include "toolkit/router.h"
#include "test_paths.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
using R = PlayerSettingsRoute;

// A column of a settings list.
QVariantList column(const PlayerSettingsChoicesModel &model, const char *role)
{
    // The reverse lookup in roleNames() gives 0 for a role name the model doesn't have, and 0 is
    // Qt::DisplayRole. A misspelt role therefore reads the display data instead of failing here.
    QVariantList out;
    const int key = model.roleNames().key(role);
    for (int row = 0; row < model.rowCount(); ++row)
        out << model.index(row, 0).data(key);
    return out;
}

// Reads choices() directly rather than going through the roles, and keeps the row order, so a
// comparison also fails when rows swap places.
QStringList labels(const PlayerSettingsChoicesModel &model)
{
    QStringList out;
    for (const PlayerSettingsChoice &choice : model.choices())
        out << choice.label;
    return out;
}

// Gives the labels of the selected rows in row order. An empty list means that no row is marked,
// which several pages allow; two entries would show a double selection.
QStringList chosen(const PlayerSettingsChoicesModel &model)
{
    QStringList out;
    for (const PlayerSettingsChoice &choice : model.choices())
        if (choice.selected)
            out << choice.label;
    return out;
}

// Builds a track for the fake engine to report. Empty title and language are used on purpose, to
// reach the fallback labels of the subtitle and audio pages.
PlayerTrack panelTrack(const QString &id, const QString &title, const QString &language)
{
    return PlayerTrack{id, title, language, false};
}
} // namespace

// The settings panel over a player page's core with the scriptable engine:
// its page stack, the pages' choices and what a choice does, and the kit's
// arithmetic.
class TestPlayerSettingsPanel : public QObject
{
    Q_OBJECT

    std::unique_ptr<PlayerSettingsWorld> m_world;
    // Works on the core of m_world, so it has to go before that world does; cleanup() keeps this
    // order.
    std::unique_ptr<PlayerSettingsHostState> m_host;
    // The same object that init() registers as UserMessages, kept here so that a test can read
    // what the viewer was told.
    std::shared_ptr<RecordedMessages> m_messages;
    // Stands in for the real dialogs: `shown` records each request with its properties, and
    // `answer` is what the next dialog returns.
    std::shared_ptr<FakeDialogPresenter> m_dialogs;

    // The panel opened at `route` over the world's core.
    PlayerSettingsHostState &openAt(R route)
    {
        // The route goes to the core first because the host is given nothing but the core, and
        // takes its first page from there.
        m_world->core()->openSettingsPanel(route);
        // A second openAt() in one test destroys the previous host. References from the earlier
        // call end here, and pages for the new panel have to be made again with page().
        m_host = std::make_unique<PlayerSettingsHostState>();
        m_host->setPlayer(m_world->core());
        return *m_host;
    }
    // Makes a page state on the current host and hands its ownership to the test. Without an
    // earlier openAt() the page would get a null host.
    template<typename Page>
    std::unique_ptr<Page> page()
    {
        auto state = std::make_unique<Page>();
        state->setHost(m_host.get());
        return state;
    }
    // Asks the core, not the host, since closing the panel is a change in the core and the host
    // object stays alive after it.
    bool panelOpen() const { return m_world->core()->settingsPanelOpen(); }

private Q_SLOTS:
    // Runs before every test function, and before every row of the data-driven ones. The doubles
    // are registered before the world is built, so that whatever the world sets up can already
    // find them.
    void init()
    {
        startPlayerTestWorld();
        m_messages = putSeam<UserMessages>(std::make_shared<RecordedMessages>());
        m_dialogs = putSeam<DialogPresenter>(std::make_shared<FakeDialogPresenter>());
        m_world = std::make_unique<PlayerSettingsWorld>();
    }
    // Takes things down in the reverse order of their use: the host first, then the world whose
    // core it points to. The router is a singleton, so the routes and pages of one test would
    // otherwise reach the next.
    void cleanup()
    {
        m_host.reset();
        m_world.reset();
        Router::instance().resetForTest();
    }

    // The stack: back shows from two pages on; back from the only page
    // closes the panel; a deep page opened alone has no back.
    void pageStack()
    {
        PlayerSettingsHostState &host = openAt(R::hub);
        QCOMPARE(host.title(), QStringLiteral("تنظیمات"));
        QVERIFY(!host.showBack());
        host._push(R::subtitle);
        QVERIFY(host.showBack());
        // Here the route goes in as a plain int, the same form as the out-of-range number pushed
        // further down.
        host._push(int(R::subtitleTools));
        QCOMPARE(host.title(), QStringLiteral("تنظیمات زیرنویس"));
        QVERIFY(host.showBack());
        QCOMPARE(host.pageView(), QStringLiteral("qrc:/Lunaveo/qml/PlayerSettingsSubtitleToolsView.qml"));
        // The stack is hub, subtitle, subtitleTools at this point; two pops lead back to the hub
        // and must not close the panel.
        host._pop();
        host._pop();
        QCOMPARE(host.top(), R::hub);
        QVERIFY(!host.showBack());
        QVERIFY(panelOpen());
        // 99 is no route, so the push is ignored and the stack still holds the hub alone.
        host._push(99);
        QCOMPARE(host.stack().size(), 1);

        // This replaces the host, so `host` above must not be used from here on.
        PlayerSettingsHostState &deep = openAt(R::subtitleStyle);
        QCOMPARE(deep.title(), QStringLiteral("ظاهر زیرنویس"));
        QVERIFY(!deep.showBack());
        deep._pop();
        QVERIFY(!panelOpen());
        // Closing by back leaves the last page on the stack; the stack doesn't become empty.
        QCOMPARE(deep.stack(), QList<R>{R::subtitleStyle});
    }

    void pageAreaHeight_data()
    {
        QTest::addColumn<double>("available");
        QTest::addColumn<double>("area");
        // The area is the available height less 56, but at least 120. For 150 that gives 94, so
        // the lower limit of 120 wins; for 800 it gives 744.
        QTest::newRow("short window keeps 120") << 150.0 << 120.0;
        QTest::newRow("under the header") << 800.0 << 744.0;
    }
    void pageAreaHeight()
    {
        QFETCH(double, available);
        QFETCH(double, area);
        QCOMPARE(PlayerSettingsHostState::pageAreaMaxHeight(available), area);
    }

    void speedLabels_data()
    {
        QTest::addColumn<double>("speed");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("hub");
        // Only the normal speed differs between the two texts: the full label names it, while the
        // hub has the bare "1x". Whole speeds drop their decimals and the others show two.
        QTest::newRow("normal") << 1.0 << "عادی (1x)" << "1x";
        QTest::newRow("1.5") << 1.5 << "1.50x" << "1.50x";
        QTest::newRow("whole") << 2.0 << "2x" << "2x";
        QTest::newRow("half") << 0.5 << "0.50x" << "0.50x";
        // Speeds snap to quarters before they are written: 1.3 / 0.25 is 5.2, which rounds to 5
        // and gives 1.25.
        QTest::newRow("snapped") << 1.3 << "1.25x" << "1.25x";
    }
    void speedLabels()
    {
        QFETCH(double, speed);
        QFETCH(QString, label);
        QFETCH(QString, hub);
        QCOMPARE(speedLabel(speed), label);
        QCOMPARE(speedHubValue(speed), hub);
    }

    // Delays: the short form with a blank before "s", the control's label
    // without one; the minus is U+2212. The slider stops at ±15.
    void delayTexts_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("shortForm");
        QTest::addColumn<QString>("label");
        QTest::addColumn<double>("slider");
        // Zero takes no sign, and no blank even in the short form.
        QTest::newRow("zero") << 0.0 << "0s" << "0s" << 0.0;
        QTest::newRow("later") << 1.5 << "+1.5 s" << "+1.5s" << 1.5;
        QTest::newRow("earlier") << -2.0 << QString(QChar(0x2212)) + "2 s" << QString(QChar(0x2212)) + "2s" << -2.0;
        // Only the slider's value is held at 15; both texts still tell the real delay of 20
        // seconds.
        QTest::newRow("beyond the slider") << 20.0 << "+20 s" << "+20s" << 15.0;
    }
    void delayTexts()
    {
        QFETCH(double, seconds);
        QFETCH(QString, shortForm);
        QFETCH(QString, label);
        QFETCH(double, slider);
        QCOMPARE(formatSubtitleDelayShort(seconds), shortForm);
        QCOMPARE(syncOffsetLabel(seconds), label);
        QCOMPARE(syncSliderValue(seconds), slider);
    }

    // The position slider: a press above or below the track holds at 1 or
    // 0; the label; the preview's line size and place.
    void subtitleStyleArithmetic()
    {
        // The press is measured downwards while the position grows upwards, so a press above the
        // track, with a negative offset, gives 1 and one far below gives 0.
        QCOMPARE(subtitlePositionAt(-30), 1.0);
        QCOMPARE(subtitlePositionAt(400), 0.0);
        QCOMPARE(subtitlePositionAt(74), 0.5);
        QCOMPARE(subtitlePositionLabel(0.5), QStringLiteral("50٪"));
        // Near either end a word replaces the percentage: 0.01 already reads as the bottom and
        // 0.985 as the top, without reaching 0 or 1 exactly.
        QCOMPARE(subtitlePositionLabel(0.01), QStringLiteral("پایین"));
        QCOMPARE(subtitlePositionLabel(0.985), QStringLiteral("بالا"));
        QCOMPARE(subtitlePositionThumbTop(0.25), 90.0);
        // The preview scales the size by 0.55 and holds it between 11 and 16: 26 gives 14.3, 14
        // would give 7.7 and is raised to 11, 40 would give 22 and is lowered to 16.
        QCOMPARE(subtitlePreviewFontSize(26), 14.3);
        QCOMPARE(subtitlePreviewFontSize(14), 11.0);
        QCOMPARE(subtitlePreviewFontSize(40), 16.0);
        QCOMPARE(subtitlePreviewBottomSpace(0.5), 44.0);
    }

    // The speed control reads the premium state at each rebuild: the slider
    // stops at 2x in 7 steps and the 3x chip is locked without premium (a
    // 2.5 handed in shows as 2x); with premium, 3x in 11 steps.
    void speedControl()
    {
        // Set before the control is built, so that its first state is already the one without
        // premium.
        m_world->setPremium(false);
        PlayerSettingsPlaybackSpeedControlState control;
        QSignalSpy chosenSpeeds(&control, &PlayerSettingsPlaybackSpeedControlState::speedChosen);
        QSignalSpy premiumAsked(&control, &PlayerSettingsPlaybackSpeedControlState::premiumRequired);
        control.setSpeed(2.5);
        QCOMPARE(control.top(), 2.0);
        QCOMPARE(control.steps(), 7);
        QCOMPARE(control.shownSpeed(), 2.0);
        QCOMPARE(control.shownLabel(), QStringLiteral("2x"));
        QCOMPARE(labels(*control.chips()), (QStringList{"0.50x", "عادی (1x)", "1.25x", "1.50x", "2x", "3x"}));
        QCOMPARE(column(*control.chips(), "dimmed").last(), QVariant(true));
        // The chips follow the shown speed, not the 2.5 that was handed in, so 2x is marked.
        QCOMPARE(chosen(*control.chips()), QStringList{"2x"});
        // Both ways in are guarded: the locked chip and a slider value above the top each ask for
        // premium and choose nothing.
        control.tapChip(3.0);
        control._apply(2.6);
        QCOMPARE(premiumAsked.count(), 2);
        QCOMPARE(chosenSpeeds.count(), 0);
        // An allowed value is snapped before it is sent, so listeners get 1.25. takeFirst() also
        // removes the record, which leaves the spy empty for the check of the 3x chip below.
        control._apply(1.3);
        QCOMPARE(chosenSpeeds.takeFirst().at(0).toDouble(), 1.25);

        m_world->setPremium(true);
        // The rebuild makes the control read the new premium state. The extra range from 2x to 3x,
        // in quarters, adds four steps: 7 + 4 = 11.
        control.rebuild();
        QCOMPARE(control.top(), 3.0);
        QCOMPARE(control.steps(), 11);
        // The 2.5 set at the start comes back: the limit touched only the shown value, and
        // _apply() sent its choice out without changing the control's own speed.
        QCOMPARE(control.shownSpeed(), 2.5);
        // 2.5 lies between the 2x and 3x chips, so none is marked.
        QVERIFY(chosen(*control.chips()).isEmpty());
        control.tapChip(3.0);
        QCOMPARE(chosenSpeeds.takeFirst().at(0).toDouble(), 3.0);
        QCOMPARE(premiumAsked.count(), 2);
    }

    // A chip group marks the chip of the chosen value, none when no value
    // matches or the highlight is off.
    void chipSelection()
    {
        QList<PlayerSettingsChoice> chips(3);
        for (int i = 0; i < 3; ++i)
            chips[i].value = i;
        markSelected(chips, 1);
        QVERIFY(chips[1].selected && !chips[0].selected && !chips[2].selected);
        // Chip 1 is still marked from the call before, so this also shows that marking clears old
        // marks when nothing matches.
        markSelected(chips, 7);
        QVERIFY(std::none_of(chips.begin(), chips.end(), [](const auto &c) { return c.selected; }));
        // The value 1 does match a chip; it is the false flag alone that keeps it unmarked.
        markSelected(chips, 1, false);
        QVERIFY(std::none_of(chips.begin(), chips.end(), [](const auto &c) { return c.selected; }));
    }

    // The hub's values, and the speed page's choice: settings, engine rate
    // and the feedback panel; the hub follows.
    void hubAndSpeed()
    {
        openAt(R::hub);
        auto hub = page<PlayerSettingsHubViewState>();
        // Each hub row carries its page's route number as its value. The row order matters below,
        // where rows are picked by index: 1 subtitle, 2 audio, 3 speed, 5 picture adjustments.
        QCOMPARE(column(*hub->entries(), "value"),
                 (QVariantList{int(R::quality), int(R::subtitle), int(R::audio), int(R::speed), int(R::aspectRatio),
                               int(R::videoAdjustments), int(R::performance)}));
        QCOMPARE(column(*hub->entries(), "subtitle"),
                 (QVariantList{"Auto", "خاموش", "پیش‌فرض", "1x", "Fit to Screen", "پیش‌فرض", "Auto"}));
        // The hub page isn't made again after the tracks arrive, so these rows show that it
        // updates itself from the player.
        m_world->reportDemoTracks();
        QCOMPARE(hub->entries()->choices().at(1).subtitle, QStringLiteral("فارسی"));
        QCOMPARE(hub->entries()->choices().at(2).subtitle, QStringLiteral("فارسی"));

        auto speed = page<PlayerSettingsSpeedViewState>();
        // Drops the calls made while opening, so that the "rate 1.5" found below comes from the
        // choice.
        m_world->engine()->clearRecords();
        speed->choose(1.5);
        QCOMPARE(m_world->settings()->playbackSpeed, 1.5);
        QVERIFY(m_world->engine()->calls().contains(QStringLiteral("rate 1.5")));
        QCOMPARE(m_world->overlay()->hudType(), PlayerHudType::speed);
        QCOMPARE(m_world->overlay()->hudLabel(), QStringLiteral("سرعت: 1.50x"));
        QCOMPARE(speed->speed(), 1.5);
        QCOMPARE(hub->entries()->choices().at(3).subtitle, QStringLiteral("1.50x"));
        // Back at normal speed the feedback uses the full label with its name, unlike the hub's
        // short "1x". The panel stays open after a speed choice.
        speed->choose(1.0);
        QCOMPARE(m_world->overlay()->hudLabel(), QStringLiteral("سرعت: عادی (1x)"));
        QVERIFY(panelOpen());

        speed->offerPremium();
        // QTRY_COMPARE keeps the event loop running while it waits, so the dialog may appear after
        // offerPremium() has returned.
        QTRY_COMPARE(m_dialogs->shown.size(), 1);
        QCOMPARE(m_dialogs->shown.at(0).dialog, PremiumSubscriptionDialog::dialogName);
        QCOMPARE(m_dialogs->shown.at(0).properties.value(QStringLiteral("message")).toString(),
                 QStringLiteral("سرعت ۳x مخصوص کاربران دارای اشتراک ویژه است."));
    }

    // A title without a quality list offers "Auto" with its hint; a switch
    // that fails leaves the panel open.
    void qualityPage()
    {
        openAt(R::quality);
        auto quality = page<PlayerSettingsQualityViewState>();
        QCOMPARE(labels(*quality->options()), QStringList{"Auto"});
        QCOMPARE(quality->options()->choices().at(0).subtitle, QStringLiteral("بهترین کیفیت بر اساس اتصال"));
        QCOMPARE(chosen(*quality->options()), QStringList{"Auto"});

        PlaybackManifest manifest;
        manifest.streamUrl = QStringLiteral("http://127.0.0.1:9/film.mp4");
        manifest.streamType = QStringLiteral("mp4");
        // The manifest's "auto" is shown as "Auto"; the other names become labels unchanged and in
        // the same order.
        manifest.qualities = {QStringLiteral("auto"), QStringLiteral("720p"), QStringLiteral("360p")};
        m_world->core()->applyManifest(manifest);
        // Opened again so that the new host and page are built over the manifest just applied.
        openAt(R::quality);
        quality = page<PlayerSettingsQualityViewState>();
        QCOMPARE(labels(*quality->options()), (QStringList{"Auto", "720p", "360p"}));
        // 1080p isn't in the manifest's list, so the task ends with false. The overlay then has no
        // feedback to show and the panel stays for another choice.
        QVERIFY(!runTask(quality->chooseQuality(QStringLiteral("1080p"))));
        QVERIFY(panelOpen());
        QCOMPARE(m_world->overlay()->hudType(), PlayerHudType::none);
    }

    // The subtitle page: "خاموش" and the tools alone without tracks; an
    // untitled track is "زیرنویس"; with subtitles off only "خاموش" is
    // chosen; the external file's row comes and goes with the file.
    void subtitleAndAudioPages()
    {
        openAt(R::subtitle);
        auto subtitles = page<PlayerSettingsSubtitleViewState>();
        auto audio = page<PlayerSettingsAudioViewState>();
        QCOMPARE(labels(*subtitles->rows()), QStringList{"خاموش"});
        // Without tracks the off row is listed but not marked. It gets its mark from the setting
        // that turns subtitles off, not from the lack of a track.
        QVERIFY(chosen(*subtitles->rows()).isEmpty());
        QCOMPARE(audio->rows()->count(), 0);

        // a1 and s1 have neither title nor language, so their rows fall back to the generic names.
        m_world->engine()->reportTrackLists({panelTrack("a1", "", "")}, {panelTrack("s1", "", ""), panelTrack("s2", "English", "en")});
        PlayerSelectedTracks selected;
        selected.subtitle = panelTrack("s2", "English", "en");
        selected.audio = panelTrack("a1", "", "");
        m_world->engine()->reportSelection(selected);
        QCOMPARE(labels(*subtitles->rows()), (QStringList{"خاموش", "زیرنویس", "English"}));
        QCOMPARE(chosen(*subtitles->rows()), QStringList{"English"});
        QCOMPARE(labels(*audio->rows()), QStringList{"ترک صوتی"});
        QCOMPARE(chosen(*audio->rows()), QStringList{"ترک صوتی"});

        // The engine still reports s2 as selected; the disabled setting outweighs it and moves the
        // mark to the off row.
        m_world->settings()->setSubtitlesEnabled(false);
        QCOMPARE(chosen(*subtitles->rows()), QStringList{"خاموش"});

        m_world->recordExternalSubtitle(QStringLiteral("film.fa.srt"), QStringLiteral("/tmp/film.fa.srt"));
        QCOMPARE(labels(*subtitles->rows()).last(), QStringLiteral("film.fa.srt"));
        QCOMPARE(subtitles->rows()->choices().last().subtitle, QStringLiteral("فایل خارجی"));
        QVERIFY(m_world->settings()->hasExternalSubtitle());
        m_world->settings()->removeExternalSubtitle();
        // Back to the off row and the two tracks, s1 and s2.
        QCOMPARE(labels(*subtitles->rows()).size(), 3);
        QVERIFY(!m_world->settings()->hasExternalSubtitle());

        // The comparison of the calls below is exact, so the earlier records have to go first.
        m_world->engine()->clearRecords();
        // Subtitle rows are keyed with a "track:" prefix before the track's id, whereas the audio
        // page takes the bare id. The choice also turns subtitles on again, having been off since
        // the step above, and closes the panel.
        subtitles->choose(QStringLiteral("track:s1"));
        QCOMPARE(m_world->engine()->calls(), QStringList{"sid s1"});
        QVERIFY(m_world->settings()->subtitleEnabled);
        QVERIFY(!panelOpen());

        // The subtitle choice closed the panel, so it is opened again to show that the audio
        // choice closes it too.
        openAt(R::audio);
        audio = page<PlayerSettingsAudioViewState>();
        audio->choose(QStringLiteral("a1"));
        QVERIFY(m_world->engine()->calls().contains(QStringLiteral("aid a1")));
        QVERIFY(!panelOpen());
    }

    // Style chips: a stored yellow highlights "زرد"; a size between the
    // chips highlights no size.
    void subtitleStyleChips()
    {
        m_world->settings()->setSubtitleColor(QColor::fromRgba(0xFFFFEB3B));
        m_world->settings()->setSubtitleFontSize(20);
        // The next page reads the record back.
        m_world.reset();
        // The old world is destroyed before this one is built; assigning over it would build the
        // new one while the old still lived. No host exists yet, so nothing holds the old core.
        m_world = std::make_unique<PlayerSettingsWorld>();
        openAt(R::subtitleStyle);
        auto style = page<PlayerSettingsSubtitleStyleViewState>();
        QCOMPARE(chosen(*style->colours()), QStringList{"زرد"});
        // 20 is a valid stored size that has no chip. Choosing 26, which has one, brings the mark
        // back.
        QVERIFY(chosen(*style->sizes()).isEmpty());
        style->chooseSize(26);
        QCOMPARE(chosen(*style->sizes()), QStringList{"خیلی بزرگ"});
    }

    // The encoding page stores the choice and reads a recorded file again
    // with it (here a Windows-1256 file); the page stays open.
    void encodingReadsTheFileAgain()
    {
        // Registered before any encoding is chosen, because reading the subtitle file again needs
        // the filter from the locator.
        locator().put<SubtitleSpamFilter>(std::make_shared<SubtitleSpamFilter>());
        const QString fixture = QStringLiteral(LUNAVEO_FIXTURES_DIR "/subtitles/persian_cp1256.srt");
        m_world->recordExternalSubtitle(QStringLiteral("persian_cp1256.srt"), fixture);
        // Pushes the pages one by one, as a viewer would reach them, so that the last check can
        // tell that the encoding page is still on top.
        PlayerSettingsHostState &host = openAt(R::hub);
        host._push(R::subtitleTools);
        host._push(R::subtitleEncoding);
        auto encodings = page<PlayerSettingsSubtitleEncodingViewState>();
        QCOMPARE(labels(*encodings->rows()), (QStringList{"Auto Detect", "UTF-8", "Windows-1256", "Arabic", "Persian"}));
        QCOMPARE(chosen(*encodings->rows()), QStringList{"Auto Detect"});
        m_world->engine()->clearRecords();
        // runTask() waits for the choice to finish, which includes reading and adding the file;
        // the checks below depend on that.
        runTask(encodings->chooseEncoding(SubtitleEncoding::windows1256));
        QCOMPARE(m_world->settings()->subtitleEncoding, SubtitleEncoding::windows1256);
        QCOMPARE(chosen(*encodings->rows()), QStringList{"Windows-1256"});
        QVERIFY(m_world->engine()->calls().contains(QStringLiteral("sub-add persian_cp1256.srt")));
        // The file read again becomes the current track, and its id finds the text that the engine
        // was given. The Persian sentence is readable only if the bytes were decoded as
        // Windows-1256.
        const PlayerTrack loaded = *m_world->settings()->currentSubtitleTrack;
        QVERIFY(m_world->engine()->dataSubtitleText(loaded.id).contains(QStringLiteral("سلام، حال شما چطور است؟")));
        QVERIFY(panelOpen());
        QCOMPARE(host.top(), R::subtitleEncoding);

        // Without a recorded name nothing is read; the viewer is told.
        m_world->settings()->externalSubtitleName.reset();
        // Cleared after the name is removed, so that an empty list means this second choice sent
        // nothing to the engine.
        m_world->engine()->clearRecords();
        runTask(encodings->chooseEncoding(SubtitleEncoding::utf8));
        QVERIFY(m_world->engine()->calls().isEmpty());
        QCOMPARE(m_messages->shown.last(), QStringLiteral("زیرنویس: زیرنویس خارجی انتخاب نشده"));
    }

    // The tools' load: the desktop's file dialog offers the subtitle kinds; a
    // file empty after cleaning changes nothing and says so; a good one
    // becomes the track without touching the encoding setting.
    void pickExternalSubtitleFile()
    {
        auto filter = std::make_shared<SubtitleSpamFilter>();
        locator().put<SubtitleSpamFilter>(filter);
        // The file dialog shows over a page.
        registerAppRoutes(Router::instance());
        QVERIFY(Router::instance().offAll(AppRoutes::home));
        QTemporaryDir dir;
        // Writes a file into the temporary directory and returns its URL, the form in which the
        // file dialog answers. The file is closed when the lambda ends, so its content is on disk
        // before the picker reads it.
        const auto write = [&dir](const QString &name, const QByteArray &bytes) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
            return QUrl::fromLocalFile(file.fileName());
        };
        // A choice other than automatic detection, so that a load that reset the setting would be
        // noticed at the end.
        m_world->settings()->setSubtitleEncoding(SubtitleEncoding::arabic);

        // Only line breaks and blanks: the file exists and can be read, but has no subtitle left
        // once cleaned.
        m_dialogs->answer = write(QStringLiteral("blank.srt"), "\n\n  \n");
        runTask(pickExternalSubtitle(m_world->engine()));
        QCOMPARE(m_dialogs->shown.size(), 1);
        QCOMPARE(m_dialogs->shown.at(0).dialog, imageFilePickerView);
        QCOMPARE(m_dialogs->shown.at(0).properties.value(QStringLiteral("nameFilters")).toStringList(),
                 QStringList{"زیرنویس (*.srt *.vtt *.ass *.ssa *.sub)"});
        QCOMPARE(m_messages->shown, QStringList{"زیرنویس: فایل زیرنویس خالی است"});
        QVERIFY(!m_world->settings()->hasExternalSubtitle());

        m_dialogs->answer = write(QStringLiteral("good.srt"), "1\n00:00:01,000 --> 00:00:02,000\nسلام\n");
        m_world->engine()->clearRecords();
        runTask(pickExternalSubtitle(m_world->engine()));
        QCOMPARE(m_messages->shown.last(), QStringLiteral("زیرنویس: زیرنویس با موفقیت اضافه شد"));
        QCOMPARE(m_world->settings()->externalSubtitleName, QStringLiteral("good.srt"));
        QVERIFY(m_world->engine()->calls().contains(QStringLiteral("sub-add good.srt")));
        QCOMPARE(m_world->settings()->subtitleEncoding, SubtitleEncoding::arabic);

        // Cancelled: nothing.
        m_dialogs->answer = QVariant();
        // The messages of the two earlier loads are dropped, so an empty list proves that
        // cancelling says nothing.
        m_messages->shown.clear();
        runTask(pickExternalSubtitle(m_world->engine()));
        QVERIFY(m_messages->shown.isEmpty());
    }

    // Zoom steps keep the focal offset in scale; a step that changes less
    // than 0.001 writes nothing.
    void zoomSteps_data()
    {
        QTest::addColumn<double>("zoom");
        QTest::addColumn<QPointF>("offset");
        QTest::addColumn<double>("delta");
        QTest::addColumn<double>("expectedZoom");
        QTest::addColumn<QPointF>("expectedOffset");
        QTest::addColumn<bool>("written");
        // The offset grows by the same factor as the zoom: 2.1 / 2.0 is 1.05, so (100, 50) becomes
        // (105, 52.5).
        QTest::newRow("in, offset scales") << 2.0 << QPointF(100, 50) << 0.1 << 2.1 << QPointF(105, 52.5) << true;
        // 2.95 + 0.1 would be 3.05 and is held at the upper limit of 3.
        QTest::newRow("in, held at 3") << 2.95 << QPointF() << 0.1 << 3.0 << QPointF() << true;
        // Already at the lower limit: the step changes nothing, so the offset isn't scaled and
        // nothing is stored.
        QTest::newRow("out at 0.5") << 0.5 << QPointF(10, 10) << -0.1 << 0.5 << QPointF(10, 10) << false;
    }
    void zoomSteps()
    {
        QFETCH(double, zoom);
        QFETCH(QPointF, offset);
        QFETCH(double, delta);
        QFETCH(double, expectedZoom);
        QFETCH(QPointF, expectedOffset);
        QFETCH(bool, written);
        PlayerDisplayController *display = m_world->display();
        // Sets the fields directly to reach the starting point without taking a zoom step.
        display->zoom = zoom;
        display->zoomOffset = offset;
        KeyValueStore &stored = KeyValueStore::container(PlayerDisplayController::containerName);
        // Empties the store last, so that any key found at the end was written by the step.
        // Opening the page must not write one either, or the row at the lower limit would fail.
        stored.clear();
        openAt(R::aspectRatio);
        auto aspect = page<PlayerSettingsAspectViewState>();
        // The sign of delta only picks the button; the size of the step, 0.1, belongs to the page.
        if (delta > 0)
            aspect->zoomIn();
        else
            aspect->zoomOut();
        QCOMPARE(display->zoom, expectedZoom);
        QCOMPARE(display->zoomOffset, expectedOffset);
        QCOMPARE(!stored.keys().isEmpty(), written);
    }

    // The picture pages: an aspect choice is named and the panel stays; the
    // adjustments hold their ranges and, reset, the hub reads "پیش‌فرض";
    // every stored key reads back in a new controller.
    void picturePages()
    {
        openAt(R::aspectRatio);
        auto hub = page<PlayerSettingsHubViewState>();
        auto aspect = page<PlayerSettingsAspectViewState>();
        QCOMPARE(chosen(*aspect->rows()), QStringList{"Fit to Screen"});
        aspect->choose(int(PlayerAspectMode::ratio4x3));
        QCOMPARE(m_world->overlay()->hudType(), PlayerHudType::aspect);
        QCOMPARE(m_world->overlay()->hudLabel(), QStringLiteral("4:3"));
        QCOMPARE(chosen(*aspect->rows()), QStringList{"4:3"});
        QVERIFY(panelOpen());

        PlayerDisplayController *display = m_world->display();
        // Contrast 5 is held at 2 and saturation -1 at 0, while brightness 0.3 is within its range
        // and stays.
        display->setContrast(5);
        display->setSaturation(-1);
        display->setBrightness(0.3);
        QCOMPARE(display->contrast, 2.0);
        QCOMPARE(display->saturation, 0.0);
        QCOMPARE(hub->entries()->choices().at(5).subtitle, QStringLiteral("سفارشی"));
        display->zoomBy(0.5);
        // A second controller starts from the store alone, so it matches only if each setter above
        // wrote its value, and wrote it after applying the limits.
        PlayerDisplayController reread;
        QCOMPARE(reread.aspectMode, PlayerAspectMode::ratio4x3);
        QCOMPARE(reread.zoom, display->zoom);
        QCOMPARE(reread.zoomOffset, display->zoomOffset);
        QCOMPARE(reread.brightness, 0.3);
        QCOMPARE(reread.contrast, 2.0);
        QCOMPARE(reread.saturation, 0.0);
        // The neutral values are 0 for brightness and 1 for contrast and saturation. The aspect is
        // still 4:3 here, so the hub's row depends on the adjustments and not on the aspect.
        display->setBrightness(0);
        display->setContrast(1);
        display->setSaturation(1);
        QCOMPARE(hub->entries()->choices().at(5).subtitle, QStringLiteral("پیش‌فرض"));
    }

    // A performance choice is applied, told and closes the panel.
    void performanceChoice()
    {
        openAt(R::performance);
        auto performance = page<PlayerSettingsPerformanceViewState>();
        QCOMPARE(labels(*performance->rows()).size(), 6);
        QCOMPARE(performance->rows()->choices().at(1).subtitle, QStringLiteral("شتاب سخت‌افزاری"));
        QCOMPARE(chosen(*performance->rows()), QStringList{"Auto"});
        m_world->engine()->clearRecords();
        performance->choose(int(PlayerPerformanceMode::software));
        QCOMPARE(m_world->settings()->performanceMode, PlayerPerformanceMode::software);
        // The software mode reaches the engine as its "hwdec" property set to "no", which in mpv
        // turns hardware decoding off.
        QVERIFY(m_world->engine()->writes().contains(FakePlayerEngine::Write{QStringLiteral("hwdec"), QStringLiteral("no")}));
        QCOMPARE(m_messages->shown, QStringList{"عملکرد: حالت: Software Decoding"});
        QVERIFY(!panelOpen());
        // The way back from a mode's name to its value, which needs no open panel.
        QCOMPARE(performanceModeFromName(QStringLiteral("batterySaver")), PlayerPerformanceMode::batterySaver);
    }
};

// QTEST_MAIN supplies main() with an application object and runs the private slots. The moc output
// is included after it because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(TestPlayerSettingsPanel)
#include "tst_player_settings_panel.moc"
