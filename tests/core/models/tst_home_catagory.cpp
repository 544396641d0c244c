/*
 * Checks how the home page answer is parsed into an envelope, a page, its rows and their cards,
 * and how that tree is written back to JSON. It also pins which poster address a card picks and
 * how the key of the cached layout is composed. The parsing tests start from fixtures or inline
 * JSON and go through fromJson(), toJson() and back, since the cache keeps the encoded text. The
 * key tests write to the process-wide key-value store, so they count on init() running before
 * them.
 */
#include "app/core/media/poster_image_tier.h"
#include "app/core/utils/record_json.h"
#include "platform/dotenv.h"
#include "app/core/models/home_catagory.h"
#include "app/core/services/home_layout_cache.h"
#include "app/core/services/mature_content_preferences_service.h"
#include "platform/key_value_store.h"
#include "tests/support/media_hosts.h"
#include "tests/support/record_fixtures.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

class TestHomeCatagory : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row. The cacheKey
    // rows that leave a value out depend on it: a profile id written by an earlier row must not
    // show up in a later one.
    void init()
    {
        useTestMediaHosts();
        KeyValueStore::instance().initInMemory();
    }
    // Runs once, after the last test. The store and the environment are singletons that outlive
    // the test object, so they are reset here and not in a destructor.
    void cleanupTestCase()
    {
        DotEnv::instance().clear();
        KeyValueStore::instance().resetForTest();
    }

    void legacyHomeAnswer()
    {
        const HomeCatagory home = HomeCatagory::fromJson(fixtureObject("records/home_legacy.json"));
        QCOMPARE(home.status, QStringLiteral("success"));
        QCOMPARE(home.code, QStringLiteral("200"));
        // The envelope's data, and below it setting and rows, are dereferenced without a check, so
        // the fixture has to contain them.
        const HomeCatagoryData &page = *home.data;
        QCOMPARE(page.page, QStringLiteral("home"));
        QCOMPARE(page.homeRowRhythm, QStringLiteral("2"));
        // The version is text in the model. A JSON number in its place is a type error, as the row
        // "setting version a number" shows.
        QCOMPARE(page.setting->android_version, QStringLiteral("412"));
        QCOMPARE(page.rows->size(), 3);

        const HomeCatagoryItemModel &row = page.rows->at(0);
        QCOMPARE(row.viewName, HomeViewName::miniSlider);
        QCOMPARE(row.valueType, QStringLiteral("video"));
        // The colour is compared as one string with its "+0.8" part, so parsing must not split it.
        // colorAlpha is a field of its own and also stays text.
        QCOMPARE(row.viewColor, QStringLiteral("#1A1A2E+0.8"));
        QCOMPARE(row.colorAlpha, QStringLiteral("255"));
        QCOMPARE(row.items->size(), 2);
        QCOMPARE(row.items->at(0).artist_tags, QStringLiteral("termeh,bardia"));
        QVERIFY(!row.items->at(0).thumbnail_3x.has_value());

        // An empty list and a missing list are different states and have to stay so: the second
        // row holds an empty items list, the third holds none. toJson() relies on the difference
        // when it decides whether to write "data".
        QVERIFY(page.rows->at(1).items.has_value());        // "data": []
        QVERIFY(page.rows->at(1).items->isEmpty());
        QVERIFY(!page.rows->at(2).items.has_value());       // no "data"
        QCOMPARE(page.rows->at(2).viewName, HomeViewName::continueWatchin);
    }

    void writtenTreeReadsBackTheSame()
    {
        const HomeCatagory home = HomeCatagory::fromJson(fixtureObject("records/home_legacy.json"));
        const QJsonObject json = home.toJson();
        const HomeCatagory again = HomeCatagory::fromJson(reread(json));
        // Equal objects show that the written form kept the compared fields; equal JSON shows that
        // a second write adds or drops nothing.
        QCOMPARE(again, home);
        QCOMPARE(again.toJson(), json);
        // The cache stores the encoded text.
        const QByteArray text = QJsonDocument(json).toJson(QJsonDocument::Compact);
        QCOMPARE(HomeCatagory::fromJson(jsonObject(text)), home);

        // The key "data" names something else at each level: the page inside the envelope, the
        // rows inside the page, the cards inside a row. This path leads to the first card of the
        // first row.
        const QJsonObject card = json["data"]["data"][0]["data"][0].toObject();
        // The count includes keys whose field is absent, because those are written as null, as
        // thumbnail_3x shows. A field added to the card's toJson() changes this number.
        QCOMPARE(card.size(), 18);
        QVERIFY(card.value("thumbnail_3x").isNull());
        const QJsonObject row = json["data"]["data"][2].toObject();
        // The third row had no list, so its "data" key is left out altogether, while the plain
        // field slug is written as null. The ten keys are therefore those of a row without its
        // list.
        QVERIFY(!row.contains("data"));
        QCOMPARE(row.size(), 10);
        QVERIFY(row.value("slug").isNull());
    }

    void pageWithoutRows()
    {
        const HomeCatagory home = HomeCatagory::fromJson(fixtureObject("records/home_page_without_rows.json"));
        QVERIFY(!home.message.has_value());
        QVERIFY(!home.data->rows.has_value());
        QVERIFY(!home.data->homeRowRhythm.has_value());
        // Absent parts are written in two ways. Nested ones, here the rows and the setting, lose
        // their key; plain values, here the rhythm and the message, keep it with null.
        const QJsonObject page = home.toJson().value("data").toObject();
        QVERIFY(!page.contains("data"));
        QVERIFY(!page.contains("setting"));
        QVERIFY(page.contains("home_row_rhythm"));
        QVERIFY(page.value("home_row_rhythm").isNull());
        QVERIFY(home.toJson().value("message").isNull());

        QVERIFY(!HomeCatagory().toJson().contains("data"));
    }

    void inMemoryFieldsAreNotWritten()
    {
        HomeCatagoryItemModel row(std::nullopt, QStringLiteral("برترین‌ها"), HomeViewName::grid);
        row.id = QStringLiteral("sec-1");
        row.displayType = QStringLiteral("landscape_row");
        row.rowAspect = QStringLiteral("portrait");
        // displayType and rowAspect are set above but have no place in the written form, so they
        // come back absent. That is why the fields are compared one by one and not the two rows as
        // a whole.
        const QJsonObject json = row.toJson();
        QVERIFY(!json.contains("data"));
        const HomeCatagoryItemModel back = HomeCatagoryItemModel::fromJson(reread(json));
        QVERIFY(!back.displayType && !back.rowAspect && !back.items);
        QCOMPARE(back.id, row.id);
        QCOMPARE(back.title, row.title);
        QCOMPARE(back.viewName, row.viewName);
    }

    void rowRhythmTakesAnyValueAsText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("rhythm");  // "<none>" for absent
        QTest::newRow("number") << QByteArray(R"({"home_row_rhythm": 2})") << "2";
        // The way the number was written decides the text: 2 becomes "2" and 2.0 becomes "2.0".
        // The conversion must therefore still know that the value was a real and may not shorten
        // it to a whole number.
        QTest::newRow("real written with a fraction") << QByteArray(R"({"home_row_rhythm": 2.0})") << "2.0";
        QTest::newRow("text") << QByteArray(R"({"home_row_rhythm": "alternate"})") << "alternate";
        QTest::newRow("boolean") << QByteArray(R"({"home_row_rhythm": true})") << "true";
        // An explicit null and a missing key end up the same, as an absent value and not as the
        // text "null".
        QTest::newRow("null") << QByteArray(R"({"home_row_rhythm": null})") << "<none>";
        QTest::newRow("missing") << QByteArray("{}") << "<none>";
    }
    void rowRhythmTakesAnyValueAsText()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, rhythm);
        const auto page = HomeCatagoryData::fromJson(jsonObject(json));
        QCOMPARE(page.homeRowRhythm.value_or(QStringLiteral("<none>")), rhythm);
    }

    // The rows spoil one level after another, from the envelope down to a card. The error has to
    // travel out of HomeCatagory::fromJson() each time; no level may drop the bad element or put a
    // default in its place.
    void wrongTypesMakeTheAnswerUnreadable_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("status a number") << QByteArray(R"({"status": 1})");
        // An empty list is fine as the cards of a row, but the envelope's data must be an object,
        // so the same [] is an error here.
        QTest::newRow("envelope data a list") << QByteArray(R"({"data": []})");
        QTest::newRow("page data an object") << QByteArray(R"({"data": {"data": {}}})");
        QTest::newRow("row element a text") << QByteArray(R"({"data": {"data": ["row"]}})");
        QTest::newRow("row id a number") << QByteArray(R"({"data": {"data": [{"id": 7}]}})");
        QTest::newRow("row width a number") << QByteArray(R"({"data": {"data": [{"view_width": 140}]}})");
        QTest::newRow("card element a list") << QByteArray(R"({"data": {"data": [{"data": [[]]}]}})");
        QTest::newRow("card title a boolean") << QByteArray(R"({"data": {"data": [{"data": [{"title": false}]}]}})");
        QTest::newRow("setting a text") << QByteArray(R"({"data": {"setting": "x"}})");
        QTest::newRow("setting version a number") << QByteArray(R"({"data": {"setting": {"android_version": 412}}})");
        QTest::newRow("page name an object") << QByteArray(R"({"data": {"page": {}}})");
    }
    void wrongTypesMakeTheAnswerUnreadable()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, HomeCatagory::fromJson(jsonObject(json)));
    }

    void cardImage_data()
    {
        QTest::addColumn<QString>("thumb1");    // "<none>" for absent
        QTest::addColumn<QString>("thumb2");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<int>("tier");
        QTest::addColumn<QString>("expected");
        // The tier passes through the table as an int and is cast back to the enum in cardImage().
        const int hero = int(PosterImageTier::hero);
        const int row = int(PosterImageTier::row);
        // A first thumbnail of blanks counts as missing, so the second is used. Being relative,
        // "wide/a.jpg" is put below the image folder of the file host.
        QTest::newRow("blank first, relative second") << "   " << "wide/a.jpg" << "t1" << hero
                                                      << kFileBase + "/orvanta/images/wide/a.jpg";
        // The first thumbnail wins over "x". In the result both the leading space and the plain
        // http scheme are gone.
        QTest::newRow("first used untrimmed, http upgraded") << " http://cdn.example/p.jpg" << "x" << "t1" << row
                                                             << "https://cdn.example/p.jpg";
        QTest::newRow("no image: tiered poster from the tag") << "<none>" << "<none>" << "abc" << hero
                                                              << kImageHost + "/files/image/videos/600/abc.jpg";
        // A tag starting with gp_ gets no tiered poster. With no image either, the result is the
        // bare image folder, not an empty text.
        QTest::newRow("gp_ without images: image folder") << "<none>" << "<none>" << "gp_promo" << hero
                                                          << kFileBase + "/orvanta/images/";
        // For an mb_ tag the address comes back as given; the change to https seen two cases above
        // does not apply.
        QTest::newRow("mb_ keeps http") << "http://cdn.example/b.jpg" << "<none>" << "mb_7" << row
                                        << "http://cdn.example/b.jpg";
        QTest::newRow("no tag, no image") << "<none>" << "" << "<none>" << row << "";
    }
    void cardImage()
    {
        QFETCH(QString, thumb1);
        QFETCH(QString, thumb2);
        QFETCH(QString, tag);
        QFETCH(int, tier);
        QFETCH(QString, expected);
        const auto opt = [](const QString &s) { return s == "<none>" ? std::nullopt : std::optional<QString>(s); };
        HomeItemData card;
        card.thumbnail_1x = opt(thumb1);
        card.thumbnail_2x = opt(thumb2);
        card.tag = opt(tag);
        QCOMPARE(card.posterUrl(PosterImageTier(tier)), expected);
    }

    void cacheKey_data()
    {
        QTest::addColumn<QVariant>("profileId");   // invalid: nothing stored
        QTest::addColumn<QVariant>("logined");
        QTest::addColumn<QVariant>("showMature");
        QTest::addColumn<QString>("key");
        const QVariant none;
        QTest::newRow("guest, nobody signed in") << none << none << none << "home_layout_v4_ios_guest_1";
        // The key is a fixed prefix, then the profile id or "guest", then a 0 or 1 for mature
        // content. Without a sign-in the stored preference is ignored, so false still gives 1.
        QTest::newRow("guest, mature off but not signed in") << none << QVariant(false) << QVariant(false)
                                                             << "home_layout_v4_ios_guest_1";
        // Once signed in, a missing preference means off, the opposite of the guest case.
        QTest::newRow("profile, signed in, nothing stored") << QVariant("p-12") << QVariant(true) << none
                                                            << "home_layout_v4_ios_p-12_0";
        QTest::newRow("profile, mature on") << QVariant("p-12") << QVariant(true) << QVariant(true)
                                            << "home_layout_v4_ios_p-12_1";
        // A number 1 and the text "true" count as on just like the boolean, but "yes" does not and
        // gives 0.
        QTest::newRow("profile, mature as 1") << QVariant("p-12") << QVariant(true) << QVariant(1)
                                              << "home_layout_v4_ios_p-12_1";
        QTest::newRow("profile, mature as text true") << QVariant("p-12") << QVariant(true) << QVariant("true")
                                                      << "home_layout_v4_ios_p-12_1";
        QTest::newRow("profile, mature off") << QVariant("p-12") << QVariant(true) << QVariant(false)
                                             << "home_layout_v4_ios_p-12_0";
        QTest::newRow("profile, mature as yes") << QVariant("p-12") << QVariant(true) << QVariant("yes")
                                                << "home_layout_v4_ios_p-12_0";
        // Only the boolean counts as signed in. The text "true" leaves the stored false unread, so
        // the key ends in 1 although the profile id is still used.
        QTest::newRow("signed-in flag as text is not signed in") << QVariant("p-12") << QVariant("true")
                                                                 << QVariant(false) << "home_layout_v4_ios_p-12_1";
        QTest::newRow("empty profile id") << QVariant("") << QVariant(true) << QVariant(true)
                                          << "home_layout_v4_ios_guest_1";
    }
    void cacheKey()
    {
        QFETCH(QVariant, profileId);
        QFETCH(QVariant, logined);
        QFETCH(QVariant, showMature);
        QFETCH(QString, key);
        KeyValueStore &store = KeyValueStore::instance();
        // An invalid variant means the key is not written at all. Writing it anyway would test a
        // stored empty value and not the default for a missing one.
        if (profileId.isValid())
            store.write("v2_profile_id", profileId);
        if (logined.isValid())
            store.write("logined", logined);
        if (showMature.isValid())
            store.write("show_mature_content", showMature);
        QCOMPARE(HomeLayoutCache::cacheKey(), key);
    }

    // Ties the key to the service: with a signed-in profile and no stored preference both must say
    // "0". If their defaults drifted apart, a layout would be cached under a flag that doesn't
    // match what the service allows.
    void cacheKeyFollowsTheMaturePreferences()
    {
        KeyValueStore::instance().write("v2_profile_id", QStringLiteral("kid-3"));
        KeyValueStore::instance().write("logined", true);
        QCOMPARE(MatureContentPreferencesService().matureAllowed(), QStringLiteral("0"));
        QCOMPARE(HomeLayoutCache::cacheKey(), QStringLiteral("home_layout_v4_ios_kid-3_0"));
    }
};

QTEST_GUILESS_MAIN(TestHomeCatagory)
#include "tst_home_catagory.moc"
