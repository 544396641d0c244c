/*
 * Checks how the plan catalogue and the notification preferences are requested, mapped and cached.
 * A fixed time zone reader feeds the plans service; its offset, abbreviation and id decide the
 * query and, together with the app channel and the sandbox's headers and body, the region and
 * currency, which in turn decide the prices a plan shows. The zone, the channel and the sandbox's
 * answer must be set before the fetch that should see them. The session starts signed out, so
 * preference tests that need an account sign in themselves.
 */
#include "app/core/api/v2_plans_service.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "tests/support/log_capture.h"
#include "tests/support/sandbox_session.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

// Makes the type known to Qt's metatype system, which carries the values of test table columns.
// The macro has to stand at global scope, outside the anonymous namespace.
Q_DECLARE_METATYPE(DeviceTimeZone)

namespace {
// The offset is in minutes east of UTC, so 210 means +03:30. Without a third argument the device
// has no zone id.
DeviceTimeZone zone(int offset, const QString &abbreviation, const QString &id = QString())
{
    return DeviceTimeZone{offset, abbreviation, id};
}

// The result points into the model's own list, so the model must outlive it. An unknown id gives
// nullptr, and a plan without an id matches no text. The model must hold data.
const PlanData *planById(const PlanModel &model, const QString &id)
{
    for (const PlanData &plan : *model.data) {
        if (plan.id == id)
            return &plan;
    }
    return nullptr;
}

// Keeps the order of the model, which the sorting test depends on. A plan without an id would
// appear as "?" and spoil the comparison instead of vanishing from it.
QStringList idsOf(const PlanModel &model)
{
    QStringList ids;
    for (const PlanData &plan : *model.data)
        ids << plan.id.value_or(QStringLiteral("?"));
    return ids;
}

// One field of a plan as text, for the tables.
QString fieldOf(const PlanData &plan, const QString &field)
{
    // Absent and empty must look different: pl_local_yearly has an empty description but an
    // "<absent>" dollar price.
    const auto text = [](const std::optional<QString> &value) { return value.value_or(QStringLiteral("<absent>")); };
    if (field == QLatin1String("title")) return text(plan.planTitle);
    if (field == QLatin1String("description")) return text(plan.planDesc);
    if (field == QLatin1String("price")) return text(plan.planPrice);
    if (field == QLatin1String("discounted")) return text(plan.planPriceOff);
    if (field == QLatin1String("days")) return text(plan.planTimeDay);
    if (field == QLatin1String("downloads")) return text(plan.planDownMax);
    if (field == QLatin1String("ai")) return text(plan.planAiTokens);
    if (field == QLatin1String("party minutes")) return text(plan.planWatchPartyMinutes);
    if (field == QLatin1String("party members")) return text(plan.planWatchPartyMaxMembers);
    if (field == QLatin1String("selected")) return text(plan.planSelected);
    if (field == QLatin1String("currency")) return text(plan.currency);
    if (field == QLatin1String("dollars")) return text(plan.priceUsd);
    if (field == QLatin1String("streams")) return QString::number(plan.maxConcurrentStreams);
    if (field == QLatin1String("direct")) return plan.hasDirectDownload ? "yes" : "no";
    if (field == QLatin1String("addon")) return plan.admAddon ? plan.admAddon->admPlanId : "<absent>";
    if (field == QLatin1String("alternates")) {
        QStringList prices;
        for (const PlanAlternatePrice &price : plan.alternatePrices)
            prices << price.currency + " " + price.amount;
        return prices.join(", ");
    }
    // A field name mistyped in a table ends here, and the row fails because no expected value has
    // this text.
    return "<unknown field>";
}
} // namespace

// The plan catalogue and the notification preferences against the sandbox.
// The device's time zone comes from a fixed reader; the sandbox answers
// "pricingRegion" "international" / "displayCurrency" "USD" in its body and,
// when switched on, the headers "iran" / "IRR".
class TestItV2PlansService : public QObject
{
    Q_OBJECT

    SandboxApi api;
    // Shared with the reader given to the service. Assigning through the pointer changes what the
    // service sees at its next reading, without building a new service.
    std::shared_ptr<DeviceTimeZone> m_zone;

    // Looked up on each call, since init puts a new plans service into the locator for every test.
    V2PlansService &plans() { return locator().get<V2PlansService>(); }
    V2NotificationPreferencesService &preferences() { return locator().get<V2NotificationPreferencesService>(); }

    // The shape is "object", with region and currency in the body, or "list", a bare array without
    // them. The headers are sent "none", "once" or "twice".
    void answerPlans(const QString &shape, const QString &headers)
    {
        api.sandbox().control("POST", "plans", {{"shape", shape}, {"headers", headers}});
    }
    // Passing false writes nothing; it does not undo an earlier true. That suffices because a test
    // calls this once at most.
    static void restricted(bool on)
    {
        if (on)
            runTask(localStoreWrite(QStringLiteral("native_app_channel"), QStringLiteral("store")));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(api.sandbox().isRunning(), qPrintable(api.sandbox().error())); }
    void init()
    {
        api.start();
        // Berlin is outside the home market, so tests that set no zone leave the region to the
        // server's answer.
        m_zone = std::make_shared<DeviceTimeZone>(zone(60, "CET", "Europe/Berlin"));
        // The lambda holds its own share of the zone and returns a copy at each call, so replacing
        // m_zone in the next init cannot leave it dangling.
        locator().put<V2PlansService>(std::make_shared<V2PlansService>(
            [zone = m_zone] { return *zone; }));
    }
    void cleanup() { api.stop(); }

    void timeZoneNames_data()
    {
        QTest::addColumn<DeviceTimeZone>("device");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("homeMarket");
        // The offset alone can settle the name: 210 gives Asia/Tehran with no id at all, and 240
        // gives Asia/Dubai even though the device says Asia/Muscat.
        QTest::newRow("+03:30") << zone(210, "+0330") << "Asia/Tehran" << true;
        QTest::newRow("+04:00") << zone(240, "+04", "Asia/Muscat") << "Asia/Dubai" << true;
        QTest::newRow("+04:30 daylight") << zone(270, "IRDT") << "Asia/Tehran" << true;
        // 300 counts as the home market but keeps the device's own id, while 330 keeps its id and
        // does not count.
        QTest::newRow("+05:00") << zone(300, "+05", "Asia/Karachi") << "Asia/Karachi" << true;
        QTest::newRow("+05:30") << zone(330, "IST", "Asia/Kolkata") << "Asia/Kolkata" << false;
        // The abbreviation is trimmed and compared without regard to case, and it wins over the
        // offset of 180.
        QTest::newRow("Tehran abbreviation, other offset") << zone(180, " irst ") << "Asia/Tehran" << true;
        // An offset written in the abbreviation counts although the numeric offset is 0. The two
        // spellings differ in name only: "GMT+04:00" becomes Asia/Dubai, "UTC+3:30" is returned as
        // it is.
        QTest::newRow("GMT+04:00 written") << zone(0, "GMT+04:00") << "Asia/Dubai" << true;
        QTest::newRow("UTC+3:30 written") << zone(0, "UTC+3:30") << "UTC+3:30" << true;
        QTest::newRow("zone id names Tehran") << zone(0, "LMT", "Asia/Tehran") << "Asia/Tehran" << true;
        QTest::newRow("Berlin") << zone(60, "CET", " Europe/Berlin ") << "Europe/Berlin" << false;
        QTest::newRow("UTC clock") << zone(0, "UTC", "UTC") << "UTC" << false;
        // The last resort for the name is the trimmed abbreviation.
        QTest::newRow("no id") << zone(180, " MSK ") << "MSK" << false;
    }
    void timeZoneNames()
    {
        QFETCH(DeviceTimeZone, device);
        QFETCH(QString, name);
        QFETCH(bool, homeMarket);
        // Name and market are checked separately because neither follows from the other:
        // Asia/Karachi is not renamed, yet it is in the home market.
        QCOMPARE(deviceTimeZoneName(device), name);
        QCOMPARE(isHomeMarketTimeZone(device), homeMarket);
    }

    // Region and currency: restricted mode, then the home market, then the
    // server's header, its body, and the defaults.
    void regionAndCurrency_data()
    {
        QTest::addColumn<bool>("storeRestricted");
        QTest::addColumn<DeviceTimeZone>("device");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("headers");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QJsonObject>("query");
        const DeviceTimeZone berlin = zone(60, "CET", "Europe/Berlin");
        const QJsonObject berlinQuery{{"utc_offset_minutes", "60"}, {"timezone", "Europe/Berlin"}};
        // Restricted mode outranks both the device's zone and the "iran" header. It also hides the
        // zone from the server by sending offset 0 and UTC.
        QTest::newRow("restricted, in Tehran") << true << zone(210, "+0330") << "object" << "once" << "international"
                                               << "USD" << QJsonObject{{"utc_offset_minutes", "0"}, {"timezone", "UTC"}};
        QTest::newRow("+03:30 over the server's international")
            << false << zone(210, "+0330") << "object" << "none" << "iran" << "IRR"
            << QJsonObject{{"utc_offset_minutes", "210"}, {"timezone", "Asia/Tehran"}};
        QTest::newRow("+04:00") << false << zone(240, "+04") << "object" << "none" << "iran" << "IRR"
                                << QJsonObject{{"utc_offset_minutes", "240"}, {"timezone", "Asia/Dubai"}};
        QTest::newRow("+05:00") << false << zone(300, "+05", "Asia/Karachi") << "object" << "none" << "iran" << "IRR"
                                << QJsonObject{{"utc_offset_minutes", "300"}, {"timezone", "Asia/Karachi"}};
        // With a zone outside the home market the server decides, and its "iran" header beats the
        // "international" in its body.
        QTest::newRow("header over body") << false << berlin << "object" << "once" << "iran" << "IRR" << berlinQuery;
        QTest::newRow("header sent twice: the first") << false << berlin << "object" << "twice" << "iran" << "IRR"
                                                      << berlinQuery;
        QTest::newRow("body only") << false << berlin << "object" << "none" << "international" << "USD" << berlinQuery;
        // A bare list carries no region, so without headers the result falls back to international
        // and USD.
        QTest::newRow("bare list: defaults") << false << berlin << "list" << "none" << "international" << "USD"
                                             << berlinQuery;
        QTest::newRow("bare list with headers") << false << berlin << "list" << "once" << "iran" << "IRR" << berlinQuery;
        // With a blank abbreviation and no id there is no name to send, so "timezone" is left out
        // and the offset goes alone.
        QTest::newRow("no zone name") << false << zone(60, " ", "") << "list" << "none" << "international" << "USD"
                                      << QJsonObject{{"utc_offset_minutes", "60"}};
    }
    void regionAndCurrency()
    {
        QFETCH(bool, storeRestricted);
        QFETCH(DeviceTimeZone, device);
        QFETCH(QString, shape);
        QFETCH(QString, headers);
        QFETCH(QString, region);
        QFETCH(QString, currency);
        QFETCH(QJsonObject, query);
        // Channel, zone and answer are prepared before the fetch, because its query and its region
        // depend on them.
        restricted(storeRestricted);
        *m_zone = device;
        answerPlans(shape, headers);

        const PlanModel model = runTask(plans().fetchPlans());
        QCOMPARE(model.status, std::optional<QString>("success"));
        QCOMPARE(model.title, std::optional<QString>("پلن‌های اشتراک"));
        QVERIFY(!model.desc);
        QCOMPARE(model.pricingRegion, std::optional<QString>(region));
        QCOMPARE(model.displayCurrency, std::optional<QString>(currency));
        QCOMPARE(queryOf(api.onlyRequest("/api/plans")), query);
        // The public timeZoneQuery must agree with what the request carried, in restricted mode
        // too.
        QCOMPARE(plans().timeZoneQuery(), query.toVariantMap());
    }

    // A region header without a currency: rials outside the international
    // region.
    void currencyFollowsTheRegion()
    {
        // The device is in Berlin here, so the header decides. " gulf " comes back trimmed, and as
        // it is not "international" the currency becomes IRR.
        api.sandbox().setAnswer({{"path", "/api/plans"},
                                 {"json", QJsonArray{QJsonObject{{"id", "p1"}}}},
                                 {"headers", QJsonObject{{"X-Pricing-Region", " gulf "}}}});
        const PlanModel model = runTask(plans().fetchPlans());
        QCOMPARE(model.pricingRegion, std::optional<QString>("gulf"));
        QCOMPARE(model.displayCurrency, std::optional<QString>("IRR"));
        QCOMPARE(idsOf(model), QStringList{"p1"});
    }

    // Which key fills each field, in rials (header "iran") and in dollars.
    void planFields_data()
    {
        QTest::addColumn<bool>("dollars");
        QTest::addColumn<QString>("plan");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        // Builds the row name from its inputs, for example "$ pl_basic price", so a failure names
        // the currency, plan and field. The values are streamed in the order of the columns above.
        const auto row = [](bool dollars, const char *plan, const char *field, const QString &value) {
            QTest::addRow("%s %s %s", dollars ? "$" : "IRR", plan, field) << dollars << plan << field << value;
        };
        row(false, "pl_basic", "title", "پایه — ماهانه");
        // In rials the full and the discounted price differ, 150000 and 120000. In dollars both
        // fields take the single dollar price, 2.99, so no discount shows.
        row(false, "pl_basic", "price", "150000");
        row(false, "pl_basic", "discounted", "120000");
        row(false, "pl_basic", "days", "30");
        row(false, "pl_basic", "downloads", "2");
        row(false, "pl_basic", "ai", "5000");
        row(false, "pl_basic", "party minutes", "60");
        row(false, "pl_basic", "party members", "4");
        row(false, "pl_basic", "selected", "0");
        row(false, "pl_basic", "description", "یک دستگاه، کیفیت ۷۲۰");
        row(false, "pl_basic", "currency", "IRR");
        row(false, "pl_basic", "dollars", "2.99");
        row(false, "pl_basic", "streams", "1");
        row(false, "pl_basic", "alternates", "usd 2.99");
        row(false, "pl_family", "title", "خانواده — ماهانه");
        row(false, "pl_family", "price", "250000");
        row(false, "pl_family", "discounted", "220000");
        row(false, "pl_family", "selected", "1");
        row(false, "pl_family", "description", "سه پروفایل، دو دستگاه همزمان");
        row(false, "pl_family", "streams", "2");
        row(false, "pl_family", "dollars", "4.99");
        row(false, "pl_family", "addon", "adm_family");
        row(false, "pl_direct", "discounted", "300000");
        row(false, "pl_direct", "description", "دانلود مستقیم با سرعت کامل");
        row(false, "pl_direct", "direct", "yes");
        row(false, "pl_direct", "streams", "3");
        row(false, "pl_local_yearly", "price", "1200000");
        // A discounted price that is not a number is passed through as text; only the sorting
        // treats it as 0.
        row(false, "pl_local_yearly", "discounted", "قیمت ویژه");
        row(false, "pl_local_yearly", "description", "");
        row(true, "pl_basic", "price", "2.99");
        row(true, "pl_basic", "discounted", "2.99");
        row(true, "pl_basic", "currency", "USD");
        row(true, "pl_family", "price", "4.99");
        // The add-on of the same plan is present in rials, so it depends on the region and not on
        // the plan alone.
        row(true, "pl_family", "addon", "<absent>");
        // Without a dollar price a plan keeps its own prices in its own
        // currency.
        row(true, "pl_local_yearly", "price", "1200000");
        row(true, "pl_local_yearly", "discounted", "قیمت ویژه");
        row(true, "pl_local_yearly", "currency", "IRR");
        row(true, "pl_local_yearly", "dollars", "<absent>");
    }
    void planFields()
    {
        QFETCH(bool, dollars);
        QFETCH(QString, plan);
        QFETCH(QString, field);
        QFETCH(QString, value);
        // Without headers the body's "international" applies, as the device is in Berlin; one set
        // of headers switches to "iran".
        answerPlans("object", dollars ? "none" : "once");
        const PlanModel model = runTask(plans().fetchPlans());
        // Makes sure the intended region was reached, so a wrong price below cannot come from the
        // wrong currency.
        QCOMPARE(model.pricingRegion, std::optional<QString>(dollars ? "international" : "iran"));
        const PlanData *found = planById(model, plan);
        QVERIFY(found);
        QCOMPARE(fieldOf(*found, field), value);
    }

    // Plans without an id, direct-download plans without a stream and
    // elements that are not plans are left out; the rest are sorted by the
    // discounted price with an unreadable one as 0.
    void filterAndOrder_data()
    {
        QTest::addColumn<QString>("headers");
        QTest::addColumn<QStringList>("ids");
        // In rials the keys are 0 for the unreadable price of pl_local_yearly, then 120000, 220000
        // and 300000. In dollars pl_local_yearly keeps its text and is again first, followed by
        // 2.99 and 4.99.
        QTest::newRow("rials") << "once" << QStringList{"pl_local_yearly", "pl_basic", "pl_family", "pl_direct"};
        QTest::newRow("dollars") << "none" << QStringList{"pl_local_yearly", "pl_basic", "pl_family", "pl_direct"};
    }
    void filterAndOrder()
    {
        QFETCH(QString, headers);
        QFETCH(QStringList, ids);
        answerPlans("object", headers);
        QCOMPARE(idsOf(runTask(plans().fetchPlans())), ids);
    }

    void cacheBusting_data()
    {
        QTest::addColumn<bool>("bust");
        QTest::addColumn<QString>("userId");
        QTest::addColumn<bool>("sent");
        // The "_" parameter is sent when the caller asks for it or a user id is stored. A user id
        // of blanks counts as signed out.
        QTest::newRow("signed out") << false << "" << false;
        QTest::newRow("blank user id") << false << "  " << false;
        QTest::newRow("asked for") << true << "" << true;
        QTest::newRow("signed in") << false << "usr_demo_1001" << true;
    }
    void cacheBusting()
    {
        QFETCH(bool, bust);
        QFETCH(QString, userId);
        QFETCH(bool, sent);
        // With an empty user id the key is never written, so that row tests a missing key rather
        // than an empty value.
        if (!userId.isEmpty())
            runTask(localStoreWrite(StoredKeys::v2UserId, userId));
        runTask(plans().fetchPlans(bust));
        const QJsonObject query = queryOf(api.onlyRequest("/api/plans"));
        QCOMPARE(query.contains("_"), sent);
        // toLongLong gives 0 for text that is not a number, so this also rejects a value that
        // cannot be read.
        if (sent)
            QVERIFY(query.value("_").toString().toLongLong() > 1600000000000LL);
    }

    void preferencesNeedASignIn()
    {
        QCOMPARE(runTask(preferences().fetchPreferences()), std::nullopt);
        // The refused update asks for push to be off, yet pushEnabled stays true below: the cached
        // switch changes only when an update succeeds.
        QCOMPARE(runTask(preferences().updatePreferences({}, "fa", false, std::nullopt, std::nullopt, std::nullopt)),
                 false);
        QVERIFY(api.apiRequests().isEmpty());
        QVERIFY(preferences().pushEnabled());
    }

    void preferencesRoundTrip()
    {
        api.signIn();
        const std::optional<QVariantMap> loaded = runTask(preferences().fetchPreferences());
        QVERIFY(loaded);
        QCOMPARE(loaded->value("language").toString(), QStringLiteral("fa"));
        const QMap<QString, bool> switches = V2NotificationPreferencesService::categoriesOf(*loaded);
        // The fallback is the opposite of the expected value, so a missing "offers" would give
        // true and fail. For "new_content" the default false does the same.
        QCOMPARE(switches.value("offers", true), false);
        QCOMPARE(switches.value("new_content"), true);

        const QVariantMap categories{{"offers", true}, {"new_content", false}};
        // The fourth argument is the end of the quiet hours and the fifth the start, as the body
        // below shows; swapping them would still compile.
        QVERIFY(runTask(preferences().updatePreferences(categories, "fa", false, QStringLiteral("08:00"), std::nullopt,
                                                        QStringLiteral("Europe/Berlin"))));
        QVERIFY(!preferences().pushEnabled());
        // Index 0 is the fetch at the top of the test, so the update is at index 1.
        const QJsonObject sent = jsonBodyOf(api.requests("/api/users/me/notification-preferences").at(1).toObject());
        // The absent start is sent as an explicit null, not left out of the body.
        QCOMPARE(sent, QJsonObject({{"pushEnabled", false},
                                    {"categories", QJsonObject{{"offers", true}, {"new_content", false}}},
                                    {"quietHoursStart", QJsonValue::Null},
                                    {"quietHoursEnd", "08:00"},
                                    {"timezone", "Europe/Berlin"},
                                    {"language", "fa"}}));
        // Read back from the server, the switch stays off.
        QCOMPARE(runTask(preferences().fetchPreferences())->value("pushEnabled").toBool(), false);
        QVERIFY(!preferences().pushEnabled());
    }

    // An answer without "pushEnabled" switches the cached push back on; a
    // failure changes nothing and is logged.
    void preferencesAnswers()
    {
        api.signIn();
        // Switches push off first, so that the next fetch has something to change.
        QVERIFY(runTask(preferences().updatePreferences({}, "fa", false, std::nullopt, std::nullopt, std::nullopt)));
        QVERIFY(!preferences().pushEnabled());
        // Limited to GET, so only the fetch gets this answer.
        api.sandbox().setAnswer({{"path", "/api/users/me/notification-preferences"},
                                 {"method", "GET"},
                                 {"json", QJsonObject{{"categories", QJsonObject{{"offers", "true"}, {"news", 1}}}}}});
        const std::optional<QVariantMap> loaded = runTask(preferences().fetchPreferences());
        QVERIFY(loaded);
        QVERIFY(preferences().pushEnabled());
        // Both keys are kept, but only a boolean true would switch a category on: the text "true"
        // and the number 1 count as false.
        QCOMPARE(V2NotificationPreferencesService::categoriesOf(*loaded),
                 (QMap<QString, bool>{{"offers", false}, {"news", false}}));

        // Created just before the failing calls, so the counts below cover only these.
        LogCapture logs;
        // No method is given, so the failure meets both the fetch and the update.
        api.sandbox().setAnswer({{"path", "/api/users/me/notification-preferences"}, {"status", 500}, {"json", QJsonObject{}}});
        QCOMPARE(runTask(preferences().fetchPreferences()), std::nullopt);
        QCOMPARE(runTask(preferences().updatePreferences({}, "fa", false, std::nullopt, std::nullopt, std::nullopt)),
                 false);
        // The failed update asked for false and the cached switch is still true. Each failure
        // leaves exactly one log line with its own prefix.
        QVERIFY(preferences().pushEnabled());
        QCOMPARE(logs.matching("fetch notification prefs: ").size(), 1);
        QCOMPARE(logs.matching("update notification prefs: ").size(), 1);
    }
};

// Defines main, so these tests form a program of their own. The moc include after it is needed
// because the Q_OBJECT class is declared in a source file.
QTEST_GUILESS_MAIN(TestItV2PlansService)
#include "tst_it_v2_plans_service.moc"
