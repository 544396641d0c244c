/*
 * Drives the classic home's controllers directly against a scripted repository and an in-memory
 * key-value store, so a test decides the server's answers, the sign-in state and the API mode. The
 * router, the controller registry, the key-value store and the locator are shared by the whole
 * process, so init() puts them in a known state before a test runs. A test then sets its mode,
 * puts in the seams it needs and calls the controller. Tasks that are returned are run with
 * runTask, while work a controller starts on its own is waited for with QTRY_COMPARE. Results are
 * read from the controller, the current route, the record store or the calls a fake has recorded.
 */
#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/data/records/init_record_database.h"
#include "app/core/models/v2_profile.h"
#include "app/core/models/zhanner.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "app/core/services/seams_genres.h"
#include "app/core/services/seams_home.h"
#include "app/core/services/seams_profile.h"
#include "app/core/widgets/app_dialogs.h"
#include "app/features/feature_home/domain/home_catagory_use_case.h"
#include "app/features/feature_home/presentation/book_mark_screen_controller.h"
#include "app/features/feature_home/presentation/home_classic_views.h"
#include "app/features/feature_home/presentation/home_page_controller.h"
#include "app/features/feature_home/presentation/home_settings_screen_controller.h"
#include "app/features/feature_home/presentation/last_player_screen_controller.h"
#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_dialog_presenter.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/run_task.h"
#include "tests/support/scripted_home_repository.h"
#include "tests/support/test_services.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <optional>

namespace {
// Gives the compact JSON text in which history rows hold their lists and details. A value that is
// neither an array nor an object becomes "{}", because toObject() then returns an empty object.
QString pagesJson(const QJsonValue &value)
{
    return value.isArray() ? QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact))
                           : QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}

// Builds one readable watch entry. Time and duration are JSON numbers, and the tag is worked into
// image and title so a card can be traced back to its entry: tag "a" gives "posters/a.jpg" and a
// title ending in "a".
QJsonObject progressEntry(const QString &tag, qint64 position, qint64 duration)
{
    return QJsonObject{{"vid_time", position}, {"vid_duration", duration}, {"tag", tag}, {"vid_id", "0"},
                       {"image", "posters/" + tag + ".jpg"}, {"title", "عنوان " + tag}};
}

// Both data and video_detail are JSON text inside the row, not nested maps. Without a detail the
// text is "{}".
QVariantMap historyRowOf(const QString &tag, const QString &data, const QJsonObject &detail = {})
{
    return {{QStringLiteral("tag"), tag}, {QStringLiteral("data"), data},
            {QStringLiteral("video_detail"), pagesJson(detail)}};
}

class PagesActiveProfile : public ActiveProfileSource
{
public:
    // Empty until a test fills it, which stands for having no active profile. It is public so a
    // test can change it after the source has been registered.
    std::optional<V2Profile> profile;
    std::optional<V2Profile> activeProfile() const override { return profile; }
};

class PagesTabs : public HomeTabSelection
{
public:
    // Starts at a value other than the 2 that settingsTileActions expects, so the comparison
    // passes only if selectTab() was really called.
    int tab = 7;
    void selectTab(int next) override { tab = next; }
    int selectedTab() const override { return tab; }
};

// Makes a saved title whose id and tag are equal. The other three fields are optional because a
// missing rating, type or view is a case of its own in the sorting and filtering tests.
std::shared_ptr<SearchVideo> savedVideo(const QString &tag, std::optional<QString> imdb, std::optional<QString> type,
                                        std::optional<QString> view = std::nullopt)
{
    auto video = std::make_shared<SearchVideo>();
    video->id = tag;
    video->tag = tag;
    video->imdb = std::move(imdb);
    video->type = std::move(type);
    video->view = std::move(view);
    return video;
}

class PagesGenres : public LegacyHomeGenres
{
public:
    int loads = 0;
    // Answers with exactly one genre, so legacyGenreList can tell a loaded list (1) from one that
    // was not loaded (0).
    QCoro::Task<std::optional<QList<Zhanner>>> loadLegacyGenres() override
    {
        ++loads;
        co_return QList<Zhanner>{Zhanner{QStringLiteral("gn_drama"), QStringLiteral("درام"), std::nullopt}};
    }
};

// Keeps the order of the items, so one comparison checks both the filter and the sort. An item
// without a tag adds an empty string instead of dropping out, which keeps the length right.
QStringList savedTags(const QList<std::shared_ptr<SearchVideo>> &items)
{
    QStringList tags;
    for (const auto &item : items)
        tags << item->tag.value_or(QString());
    return tags;
}
} // namespace

// The classic home's pages without the server: the watch history's cards,
// the settings tab, the saved lists' filters and the gallery's advance.
class TestHomeClassicPages : public QObject
{
    Q_OBJECT

    std::shared_ptr<ScriptedHomeRepository> repository;

    // The setting is text held in a singleton and outlasts the test that wrote it, which is why
    // init() sets it back to the legacy mode each time.
    void useV2(bool v2) { DotEnv::instance().set(QStringLiteral("USE_V2_API"), v2 ? "true" : "false"); }
    void signIn(bool signedIn)
    {
        // Signed out is expressed by removing the key, not by writing false, so the store looks as
        // it does when nobody has signed in.
        if (signedIn)
            KeyValueStore::instance().write(StoredKeys::logined, true);
        else
            KeyValueStore::instance().remove(StoredKeys::logined);
    }

private Q_SLOTS:
    // Runs once, ahead of the first init(). The store has to be in memory before a test writes to
    // it, and the routes are registered only here, so they must survive the later resetForTest()
    // calls.
    void initTestCase()
    {
        KeyValueStore::instance().initInMemory();
        registerAppRoutes(Router::instance());
    }
    // Gives a test empty singletons, the legacy mode and its own repository. A new repository each
    // time keeps scripted answers and recorded calls from leaking into the next test.
    void init()
    {
        installCoreServices();
        ControllerRegistry::instance().clear();
        KeyValueStore::instance().clear();
        Router::instance().resetForTest();
        useV2(false);
        repository = std::make_shared<ScriptedHomeRepository>();
        // Tests that build a HomePageController fetch this use case from the locator, so it has to
        // wrap the same repository the test scripts through the member.
        locator().put<HomeCatagoryUseCase>(std::make_shared<HomeCatagoryUseCase>(repository));
    }
    // Qt Test calls this after a failed test as well, so a controller that a test left in the
    // registry does not reach the next one.
    void cleanup()
    {
        ControllerRegistry::instance().clear();
        Router::instance().resetForTest();
    }

    // --- Watch history ---------------------------------------------------------------

    // The last entry is shown; a row that cannot be read is left out.
    void historyCards_data()
    {
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("shown");
        // The two entries differ in both numbers (10/100 and 75/3600), so the expected text shows
        // which of them the card was made from.
        const QJsonObject first = progressEntry("a", 10, 100);
        const QJsonObject last = progressEntry("a", 75, 3600);
        QTest::newRow("last entry") << pagesJson(QJsonArray{first, last}) << "75/3600 عنوان a";
        // Each of the next three copies spoils a single field of the readable entry, so a rejected
        // row can be put down to that field.
        QJsonObject noImage = last;
        noImage.remove("image");
        QJsonObject textTime = last;
        textTime.insert("vid_time", "75");
        QJsonObject realTime = last;
        realTime.insert("vid_time", 7.5);
        // The entry itself is readable here; the row is refused because the entry does not sit in
        // a list.
        QTest::newRow("not a list") << pagesJson(last) << "-";
        QTest::newRow("empty list") << "[]" << "-";
        QTest::newRow("not JSON") << "{broken" << "-";
        // The readable first entry is not used as a fallback: if the last one is unusable, the row
        // has no card.
        QTest::newRow("last is not an object") << pagesJson(QJsonArray{first, 3}) << "-";
        QTest::newRow("no image") << pagesJson(QJsonArray{noImage}) << "-";
        QTest::newRow("position as text") << pagesJson(QJsonArray{textTime}) << "-";
        // 7.5 is a JSON number but not a whole one, so it is refused and not rounded.
        QTest::newRow("position not whole") << pagesJson(QJsonArray{realTime}) << "-";
    }
    void historyCards()
    {
        QFETCH(QString, data);
        QFETCH(QString, shown);
        const std::optional<HistoryCard> card = historyCardOf(historyRowOf("a", data));
        // "-" stands for no card at all. Otherwise position, duration and title are joined into
        // one text, so a single comparison covers all three.
        QCOMPARE(card ? QStringLiteral("%1/%2 %3").arg(card->position).arg(card->duration).arg(card->title)
                      : QStringLiteral("-"),
                 shown);
    }

    // An episode opens its series: the series' key in v2, "<key>_session" on
    // the legacy server; without a common tag, the record's own tag.
    void historyOpenTag_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QVariantMap>("detail");
        QTest::addColumn<QString>("tag");
        const QVariantMap episode{{"type", "session"}, {"tag", "ep-3"}, {"common_tag", "sarvnaz"}};
        // An invalid QVariant here and the empty string in the next map are the two forms of a
        // missing common tag; both must fall back to the record's own "ep-3".
        const QVariantMap orphan{{"type", "session"}, {"tag", "ep-3"}, {"common_tag", QVariant()}};
        const QVariantMap emptyCommon{{"type", "session"}, {"tag", "ep-3"}, {"common_tag", ""}};
        // The film also has a common tag, and a different one, so these rows show that the type
        // decides and not the mere presence of common_tag.
        const QVariantMap film{{"type", "video"}, {"tag", "golnar"}, {"common_tag", "golnar-c"}};
        QTest::newRow("v2 episode") << true << episode << "sarvnaz";
        QTest::newRow("legacy episode") << false << episode << "sarvnaz_session";
        QTest::newRow("v2 episode without series") << true << orphan << "ep-3";
        QTest::newRow("legacy episode, empty series") << false << emptyCommon << "ep-3";
        QTest::newRow("v2 film") << true << film << "golnar";
        QTest::newRow("legacy film") << false << film << "golnar";
    }
    void historyOpenTag()
    {
        QFETCH(bool, v2);
        QFETCH(QVariantMap, detail);
        QFETCH(QString, tag);
        // The leading :: is needed because this slot has the same name as the free function and
        // would hide it.
        QCOMPARE(::historyOpenTag(detail, v2), tag);
    }

    // Tests the values on both sides of each limit. Wide begins above 600, so 600 itself is still
    // narrow, while two columns begin at exactly 620 and three at exactly 900.
    void historyLayout()
    {
        LastPlayerScreenController screen;
        QVERIFY(!screen.wide(600));
        QVERIFY(screen.wide(601));
        QCOMPARE(screen.gridColumns(619), 1);
        QCOMPARE(screen.gridColumns(620), 2);
        QCOMPARE(screen.gridColumns(899), 2);
        QCOMPARE(screen.gridColumns(900), 3);
    }

    // The cards follow the home's history rows: unreadable rows are neither
    // shown nor counted; removing a card removes its tag's rows, then the
    // home reads its local lists again.
    void historyFromTheRecordStore()
    {
        QTemporaryDir dir;
        auto store = std::make_shared<RecordStore>();
        // The database is set up before the helper is created, since the addHistory() calls below
        // write to this store.
        runTask(initRecordDatabase(store, dir.path()));
        auto tables = std::make_shared<DictionaryDataBaseHelper>(store);
        // The same helper goes into the locator and to the home controller, so both ways of
        // reaching the tables lead to one store.
        locator().put<DictionaryDataBaseHelper>(tables);
        const QString episode = pagesJson(QJsonObject{{"type", "session"}, {"tag", "ep"}, {"common_tag", "sarvnaz"}});
        // The position lies past the end (7000 of 6000) and the next row has a duration of 0, the
        // two cases in which a plain division would not give a usable progress.
        QVERIFY(runTask(tables->addHistory("film", "{}", pagesJson(QJsonArray{progressEntry("film", 7000, 6000)}))));
        QVERIFY(runTask(tables->addHistory("ep", episode, pagesJson(QJsonArray{progressEntry("ep", 0, 0)}))));
        // This row is stored and counted among the home's three rows, but gives no card, which is
        // why the screen shows two.
        QVERIFY(runTask(tables->addHistory("broken", "{}", "not json")));
        auto *home = new HomePageController(locator().getShared<HomeCatagoryUseCase>(), tables);
        // The home has to be registered and its local rows loaded before the screen below is
        // built, because the screen is given no arguments and its cards are checked right away.
        ControllerRegistry::instance().put<HomePageController>(home, true);
        runTask(home->hasDataInLocalStorage());
        QCOMPARE(home->historyRows().size(), 3);

        LastPlayerScreenController screen;
        HistoryCardsModel &cards = *screen.cards();
        QCOMPARE(cards.count(), 2);
        QCOMPARE(screen.summaryTitle(), QStringLiteral("2 عنوان در حال تماشا"));
        QCOMPARE(screen.summaryPill(), QStringLiteral("2 مورد"));
        QStringList tags;
        // The order of the two cards is not assumed, so the expected progress is picked by tag:
        // 7000/6000 is limited to 1.0, and 0/0 gives 0.0.
        for (int i = 0; i < cards.count(); ++i) {
            const QModelIndex at = cards.index(i);
            tags << at.data(HistoryCardsModel::TagRole).toString();
            if (tags.last() == QLatin1String("film"))
                QCOMPARE(at.data(HistoryCardsModel::ProgressRole).toDouble(), 1.0);
            else
                QCOMPARE(at.data(HistoryCardsModel::ProgressRole).toDouble(), 0.0);
        }
        QCOMPARE(tags.size(), 2);

        // removeCard() takes a position in the list, so the film is looked up by its tag first.
        runTask(screen.removeCard(int(tags.indexOf(QStringLiteral("film")))));
        // Reads the table itself, because a shorter card list alone would not show that the rows
        // were deleted.
        QCOMPARE(runTask(tables->getQuery(DictionaryDataBaseHelper::tblHistory, "tag", "film")).size(), 0);
        QCOMPARE(cards.count(), 1);
        QCOMPARE(cards.index(0).data(HistoryCardsModel::TagRole).toString(), QStringLiteral("ep"));

        // The episode opens its series' page (legacy server here).
        screen.open(0);
        // The route is built from the common tag in the stored detail, "sarvnaz" plus "_session",
        // not from the history row's tag "ep".
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/detail/sarvnaz_session"));
    }

    // --- Settings tab -----------------------------------------------------------------

    void settingsTiles_data()
    {
        // The four rows cover both switches independently. The device and sign-out tiles depend on
        // being signed in, the support tile on the legacy server; watch party and version stay in
        // all four.
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QStringList>("app");
        QTest::newRow("signed in, legacy") << true << false << QStringList{"watchParty", "device", "support"}
                                           << QStringList{"version", "signOut"};
        QTest::newRow("signed in, v2") << true << true << QStringList{"watchParty", "device"}
                                       << QStringList{"version", "signOut"};
        QTest::newRow("signed out, legacy") << false << false << QStringList{"watchParty", "support"}
                                            << QStringList{"version"};
        QTest::newRow("signed out, v2") << false << true << QStringList{"watchParty"} << QStringList{"version"};
    }
    void settingsTiles()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, v2);
        QFETCH(QStringList, devices);
        QFETCH(QStringList, app);
        const QList<SettingsSectionSpec> sections = homeSettingsSections(signedIn, v2);
        QStringList titles;
        for (const SettingsSectionSpec &section : sections)
            titles << section.title;
        // Titles are compared before sections are picked by position. A failed QCOMPARE leaves the
        // function, so the at() calls below cannot run on a list of another length.
        QCOMPARE(titles, (QStringList{"حساب و اشتراک", "کتابخانه من", "محتوا و ترجیحات", "ارتباط و دستگاه‌ها", "برنامه"}));
        const auto ids = [](const SettingsSectionSpec &section) {
            QStringList out;
            for (const SettingsTileSpec &tile : section.tiles)
                out << tile.id;
            return out;
        };
        // The library section has the same tiles in all four combinations, so its list is fixed
        // here and not taken from the data table.
        QCOMPARE(ids(sections.at(1)), (QStringList{"history", "favorites", "watchlist", "downloads"}));
        QCOMPARE(ids(sections.at(3)), devices);
        QCOMPARE(ids(sections.at(4)), app);
        // Goes through all sections, including the two whose tiles are not listed above: a tile
        // has a chevron unless it is the sign-out or the version.
        for (const SettingsSectionSpec &section : sections)
            for (const SettingsTileSpec &tile : section.tiles)
                QCOMPARE(tile.chevron, tile.id != QLatin1String("signOut") && tile.id != QLatin1String("version"));
        // The limit is inclusive: 820 already gives two columns.
        QVERIFY(!homeSettingsTwoColumns(819));
        QVERIFY(homeSettingsTwoColumns(820));
    }

    // Walks one screen through four states: signed in before the test puts in a profile source, a
    // source without a profile, a source with one, and signed out. The screen is rebuilt after
    // each change, since the values are read again there.
    void settingsProfileName()
    {
        signIn(true);
        HomeSettingsScreenController screen;
        QVERIFY(screen.loggedIn());
        QVERIFY(screen.activeProfileName().isEmpty());
        auto source = putSeam<ActiveProfileSource>(std::make_shared<PagesActiveProfile>());
        screen.rebuild();
        QVERIFY(screen.activeProfileName().isEmpty());
        V2Profile profile;
        profile.name = QStringLiteral("نگار");
        // putSeam handed back the fake itself, so setting its field changes what the registered
        // source answers without registering it again.
        source->profile = profile;
        screen.rebuild();
        QCOMPARE(screen.activeProfileName(), QStringLiteral("نگار"));
        signIn(false);
        screen.rebuild();
        QVERIFY(!screen.loggedIn());
    }

    // Pages open once; downloads switch the tab and push nothing.
    void settingsTileActions()
    {
        signIn(true);
        auto tabs = putSeam<HomeTabSelection>(std::make_shared<PagesTabs>());
        // Leaves the home as the only route, so the depths below count from 1.
        Router::instance().offAll(AppRoutes::home);
        HomeSettingsScreenController screen;
        screen.activate(QStringLiteral("downloads"));
        QCOMPARE(tabs->tab, 2);
        QCOMPARE(Router::instance().depth(), 1);
        screen.activate(QStringLiteral("history"));
        // The second activation finds the history page already open, so the depth stays at 2
        // instead of reaching 3.
        screen.activate(QStringLiteral("history"));
        QCOMPARE(Router::instance().depth(), 2);
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/watch-history"));
        // The watch party tile pushes no route here, so the depth is still the 2 left by the
        // history page.
        screen.activate(QStringLiteral("watchParty"));
        QCOMPARE(Router::instance().depth(), 2);
    }

    // Confirmed, the sign-out ends on "/" with the store empty; cancelled,
    // nothing changes.
    void settingsSignOut_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::newRow("confirmed") << true;
        QTest::newRow("cancelled") << false;
    }
    void settingsSignOut()
    {
        QFETCH(bool, confirm);
        auto dialogs = putSeam<DialogPresenter>(std::make_shared<FakeDialogPresenter>());
        // The answer is set before the tile is activated, so it is ready when the dialog is shown.
        // An invalid QVariant stands for a dialog closed without confirming.
        dialogs->answer = confirm ? QVariant(GeneralDialog::confirmAnswer) : QVariant();
        signIn(true);
        // A second stored key besides the sign-in flag: it must be gone after confirming and
        // unchanged after cancelling.
        runTask(localStoreWrite(StoredKeys::userTag, QStringLiteral("u-7")));
        Router::instance().offAll(AppRoutes::home);
        HomeSettingsScreenController screen;
        screen.activate(QStringLiteral("signOut"));
        // activate() gives back no task to run, so the dialog is waited for.
        QTRY_COMPARE(dialogs->shown.size(), 1);
        const QVariantMap shown = dialogs->shown.first().properties;
        QCOMPARE(shown.value("title").toString(), QStringLiteral("خروج از حساب"));
        QCOMPARE(shown.value("message").toString(), QStringLiteral("آیا از خروج از حساب کاربری مطمئن هستید؟"));
        QCOMPARE(shown.value("confirmLabel").toString(), QStringLiteral("بله، خارج شو"));
        if (confirm) {
            QTRY_COMPARE(Router::instance().currentRoute(), AppRoutes::splash);
            // The store is read as soon as the route has changed, so the sign-out has to empty it
            // no later than it leaves for the start page.
            QVERIFY(KeyValueStore::instance().keys().isEmpty());
        } else {
            // Lets pending events run first, so an unchanged route does not merely mean that the
            // check came too early.
            QCoreApplication::processEvents();
            QCOMPARE(Router::instance().currentRoute(), AppRoutes::home);
            QCOMPARE(localStoreText(StoredKeys::userTag), QStringLiteral("u-7"));
        }
    }

    // --- Saved titles -----------------------------------------------------------------

    void savedVisibleItems()
    {
        BookMarkScreenController saved;
        // Covers the loose spellings. "Session" counts as a series whatever its case, and a
        // missing type counts as a film. " 9 " and " 2 " are read without their spaces, while "x"
        // and a missing view do not count as downloaded.
        saved.setItems({savedVideo("a", "8.1", "video", "3"), savedVideo("b", std::nullopt, "Session"),
                        savedVideo("c", "7.5", std::nullopt, "x"), savedVideo("d", " 9 ", "session", " 2 ")});
        QCOMPARE(saved.filmCount(), 2);
        QCOMPARE(saved.seriesCount(), 2);
        saved.toggleSort();
        // The first toggle sorts by rating from high to low: 9, 8.1, 7.5, then "b", which has no
        // rating. The second toggle returns to the order in which the items were set.
        QCOMPARE(savedTags(saved.visibleItems()), (QStringList{"d", "a", "c", "b"}));
        saved.toggleSort();
        QCOMPARE(savedTags(saved.visibleItems()), (QStringList{"a", "b", "c", "d"}));
        saved.setTypeFilter(QStringLiteral("movie"));
        QCOMPARE(savedTags(saved.visibleItems()), (QStringList{"a", "c"}));
        saved.setTypeFilter(QStringLiteral("series"));
        QCOMPARE(savedTags(saved.visibleItems()), (QStringList{"b", "d"}));
        // The filters add up: of the series "b" and "d", only "d" has a view that is a number.
        saved.toggleDownloadedOnly();
        QCOMPARE(savedTags(saved.visibleItems()), (QStringList{"d"}));
        QCOMPARE(saved.visibleCount(), 1);
        // The count is taken after all filters. Title "a" is a downloaded film, so a count that
        // ignored the series filter would give 1 here.
        QCOMPARE(saved.filmCount(), 0);
        // Choosing "all" lifts only the type filter; the downloaded filter stays on and leaves "a"
        // and "d".
        saved.setTypeFilter(QStringLiteral("all"));
        QCOMPARE(savedTags(saved.visibleItems()), (QStringList{"a", "d"}));
        saved.resetFilters();
        QCOMPARE(saved.visibleCount(), 4);
        QCOMPARE(saved.sortMode(), QStringLiteral("recent"));
    }

    // The narrow layout stays between 3 and 6 columns at the extreme widths 36 and 5000. The wide
    // layout steps up at exactly 620 and 880.
    void savedColumns()
    {
        QCOMPARE(BookMarkScreenController::narrowColumns(36), 3);
        QCOMPARE(BookMarkScreenController::narrowColumns(400), 3);
        QCOMPARE(BookMarkScreenController::narrowColumns(886), 5);
        QCOMPARE(BookMarkScreenController::narrowColumns(5000), 6);
        QCOMPARE(BookMarkScreenController::wideColumns(880), 4);
        QCOMPARE(BookMarkScreenController::wideColumns(879), 3);
        QCOMPARE(BookMarkScreenController::wideColumns(620), 3);
        QCOMPARE(BookMarkScreenController::wideColumns(619), 2);
    }

    // A failed load keeps what was shown before.
    void savedLoadFailureKeepsTheItems()
    {
        // The user tag is part of the request, as "favorite:u-9" in the recorded calls shows, so
        // it is stored before loading.
        runTask(localStoreWrite(StoredKeys::userTag, QStringLiteral("u-9")));
        SearchVideo film;
        film.tag = QStringLiteral("golnar");
        // The answers are used up in order: the first load succeeds with one film and the second
        // fails.
        repository->savedAnswers = {DataSuccess<QList<SearchVideo>>{QList<SearchVideo>{film}},
                                    DataFailed(QStringLiteral("down"))};
        BookMarkScreenController saved;
        saved.setListType(QStringLiteral("favorite"));
        runTask(saved.loadFavorites());
        QCOMPARE(saved.status(), PageStatus::success);
        runTask(saved.loadFavorites());
        QCOMPARE(saved.status(), PageStatus::error);
        QCOMPARE(saved.itemCount(), 1);
        // Two recorded calls show that the second load really went to the repository, so the error
        // came from there.
        QCOMPARE(repository->savedCalls, (QStringList{"favorite:u-9", "favorite:u-9"}));
    }

    // --- Classic home -----------------------------------------------------------------

    // The legacy start loads the genre strip's list through the genres' seam;
    // v2, or without the seam, there is none.
    void legacyGenreList_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<bool>("seam");
        QTest::addColumn<int>("genres");
        QTest::newRow("legacy") << false << true << 1;
        // The seam is present in this row too, so the empty result comes from the mode and not
        // from a missing source.
        QTest::newRow("v2") << true << true << 0;
        QTest::newRow("no seam") << false << false << 0;
    }
    void legacyGenreList()
    {
        QFETCH(bool, v2);
        QFETCH(bool, seam);
        QFETCH(int, genres);
        // The mode and the seam are in place before the controller is built and refreshed.
        useV2(v2);
        std::shared_ptr<PagesGenres> source;
        if (seam)
            source = putSeam<LegacyHomeGenres>(std::make_shared<PagesGenres>());
        HomePageController home(locator().getShared<HomeCatagoryUseCase>());
        runTask(home.refreshAll());
        // Waits because the genres may arrive after refreshAll() has finished.
        QTRY_COMPARE(int(home.genres().size()), genres);
        QCOMPARE(home.genresListModel()->rowCount(), genres);
        // This role carries the genre's displayed name, not its key "gn_drama".
        if (genres > 0)
            QCOMPARE(home.genresListModel()->index(0).data(Qt::UserRole + 2).toString(), QStringLiteral("درام"));
    }

    // A row item's tap: a title page, an outside link, or the play list.
    void rowItemOpens()
    {
        auto launcher = putSeam<UrlLauncher>(std::make_shared<RecordingLauncher>());
        Router::instance().offAll(AppRoutes::home);
        // One item for each outcome: the first has only a tag, the second a link in tags, the
        // third a plain word in tags plus an id.
        QList<HomeItemData> items(3);
        items[0].tag = QStringLiteral("golnar");
        items[1].tags = QStringLiteral("https://github.com/lunaveo");
        items[2].tags = QStringLiteral("drama");
        items[2].id = QStringLiteral("7");
        HomeCatagoryItemModel videos(items, QStringLiteral("r"), HomeViewName::catagory);
        // With "video" the item opens by its tag. The copy below is set to "data", and there the
        // tags field decides.
        videos.valueType = QStringLiteral("video");
        openHomeRowItem(videos, 0, QStringLiteral("posters/golnar.jpg"));
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/detail/golnar"));
        // The page also gets the hero tag, "home-item-" followed by the item's tag.
        QCOMPARE(Router::instance().currentEntry().value("screenArguments").toMap().value("heroTag").toString(),
                 QStringLiteral("home-item-golnar"));

        HomeCatagoryItemModel links = videos;
        links.valueType = QStringLiteral("data");
        openHomeRowItem(links, 1, QString());
        // The link is handed to the launcher and not pushed as a route. The comparison waits,
        // since the launch may finish later than the call.
        QTRY_COMPARE(launcher->launched, (QList<QUrl>{QUrl(QStringLiteral("https://github.com/lunaveo"))}));
        openHomeRowItem(links, 2, QString());
        QCOMPARE(Router::instance().currentRoute(), QStringLiteral("/play_list"));
        const int depth = Router::instance().depth();
        // The first item has a tag but no tags, so in a "data" row its tap does nothing and the
        // depth stays.
        openHomeRowItem(links, 0, QString());
        QCOMPARE(Router::instance().depth(), depth);
    }

    // --- Gallery ----------------------------------------------------------------------

    void galleryAdvance()
    {
        // Stands in for real time: the timers below move only through advance(), so the test does
        // not wait.
        FakeClock clock;
        auto row = [](int cards) {
            QList<HomeItemData> items(cards);
            for (int i = 0; i < cards; ++i)
                items[i].tag = QString::number(i);
            return HomeCatagoryItemModel(items, QStringLiteral("ویژه"), HomeViewName::carouselSlider);
        };
        GalleryController single;
        single.setRow(row(1));
        // With a single card the timer still runs, but a full period leaves the index at 0.
        single.onStart();
        clock.advance(GalleryController::advanceMs);
        QCOMPARE(single.currentIndex(), 0);
        QVERIFY(single.timerRunning());

        GalleryController gallery;
        gallery.setRow(row(5));
        gallery.onStart();
        // A page change restarts the wait. At 4000 ms the user moves to card 3; 4000 ms later it
        // is still shown, and the step to 4 comes with the next 1000 ms. Without the restart the
        // step would have come earlier.
        clock.advance(4000);
        gallery.pageChanged(3);
        clock.advance(4000);
        QCOMPARE(gallery.currentIndex(), 3);
        clock.advance(1000);
        QCOMPARE(gallery.currentIndex(), 4);
        // Card 4 is the last of five, so the next step wraps round to 0.
        clock.advance(GalleryController::advanceMs);
        QCOMPARE(gallery.currentIndex(), 0);

        // Index 4 does not exist in a row of two cards, so setting the shorter row has to bring
        // the index back to 0.
        gallery.pageChanged(4);
        gallery.setRow(row(2));
        QCOMPARE(gallery.currentIndex(), 0);
        QCOMPARE(gallery.count(), 2);

        gallery.onClose();
        QVERIFY(!gallery.timerRunning());
        clock.advance(GalleryController::advanceMs * 2);
        QCOMPARE(gallery.currentIndex(), 0);
    }
};

// The class with Q_OBJECT is declared in this .cpp, so its .moc has to be included below the
// class; without it the build lacks the meta-object the slots are found through.
QTEST_MAIN(TestHomeClassicPages)
#include "tst_home_classic_pages.moc"
