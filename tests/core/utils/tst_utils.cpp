/*
 * Checks the app's shared helpers: device authorisation, region and premium checks, small parsers,
 * and the opening of a detail page. Most of them read process-wide state, namely the key-value
 * store, DotEnv, the service locator and the router. So init empties the first three before each
 * row, and the router test resets its own. Authorisation is driven by scripted services placed in
 * the locator. They count their calls, which lets a test tell a skipped lookup from one that
 * changed nothing.
 */
#include "app/core/utils/constants.h"
#include "app/core/utils/utils.h"
#include "platform/dotenv.h"
#include "tests/support/fake_clock.h"
#include "platform/key_value_store.h"
#include "tests/support/log_capture.h"
#include "toolkit/router.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"

#include <QRegularExpression>
#include <QTest>

namespace {
// Gives an invalid QVariant for a key that isn't stored, which the rows use to mean "absent".
QVariant stored(const char *key) { return KeyValueStore::instance().read(QLatin1String(key)); }
}

namespace {
// The region lookup answers as named (see installLookup) and counts its calls.
class ScriptedLookup : public IpLocationLookup
{
public:
    // The counter belongs to the test class and is only pointed to here, so it can be read after
    // the locator has dropped this object.
    ScriptedLookup(QString answer, int *lookups) : m_answer(std::move(answer)), m_lookups(lookups) {}
    QCoro::Task<DataState<QString>> countryCode() override
    {
        // Counted before the answer is chosen, so lookups that fail or throw are counted too.
        ++*m_lookups;
        if (m_answer == QLatin1String("throws"))
            throw std::runtime_error("socket closed");
        if (m_answer == QLatin1String("failed"))
            co_return DataFailed(QStringLiteral("timeout"));
        // The blanks around IR make the caller trim the code. "blank" is a successful answer that
        // still names no country, and any other name gives DE.
        co_return DataSuccess(m_answer == QLatin1String("inside")  ? QStringLiteral(" IR ")
                              : m_answer == QLatin1String("blank") ? QStringLiteral(" ")
                                                                   : QStringLiteral("DE"));
    }

private:
    QString m_answer;
    int *m_lookups;
};

class CountingTables : public LocalTables
{
public:
    explicit CountingTables(int *opens) : m_opens(opens) {}
    QCoro::Task<> initBoxes() override
    {
        ++*m_opens;
        // The co_return is what makes this function a coroutine; without it the body would have to
        // return a task itself.
        co_return;
    }

private:
    int *m_opens;
};
} // namespace

class TestUtils : public QObject
{
    Q_OBJECT
private:
    // The scripted services keep the addresses of these two counters, so init sets them back to
    // zero in place.
    int m_lookups = 0;
    int m_tableOpens = 0;

    // The region lookup answers as named: "inside" (IR), "outside" (DE),
    // "blank" (no country), "failed" (DataFailed), "throws", or "none" (no
    // lookup installed).
    void installLookup(const QString &answer)
    {
        if (answer == QLatin1String("none")) {
            locator().remove<IpLocationLookup>();
            return;
        }
        locator().put<IpLocationLookup>(std::make_shared<ScriptedLookup>(answer, &m_lookups));
    }

private Q_SLOTS:
    // Runs before every row. The locator is reset before the tables are put into it, since the
    // other order would throw them away. No region lookup is registered here, so a test that needs
    // one calls installLookup.
    void init()
    {
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().initInMemory();
        DotEnv::instance().clear();
        locator().reset();
        locator().put<LocalTables>(std::make_shared<CountingTables>(&m_tableOpens));
        m_lookups = 0;
        m_tableOpens = 0;
    }

    // Each row gives the settings, the region answer and the stored values before the call, then
    // the expected tag, flags and number of lookups. "new10" and "new20" stand for a fresh tag of
    // that length.
    void authorizeDevice_data()
    {
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QString>("appAccess");
        QTest::addColumn<QString>("region");
        QTest::addColumn<QVariantMap>("before");
        QTest::addColumn<QString>("tag");      // "kept", "new10", "new20", "absent"
        QTest::addColumn<QVariant>("logined"); // expected stored values
        QTest::addColumn<QVariant>("authorized");
        QTest::addColumn<int>("lookups");

        const QVariantMap signedIn{{"user_tag", "old"}, {"logined", true}, {"Authorizedd", true}};
        const QVariantMap tagOnly{{"user_tag", "old"}, {"logined", false}};
        // none is an invalid QVariant and stands for a key that was never written.
        const QVariant yes(true), no(false), none;

        // In v2 the device is authorised without asking for the region: the lookup would answer
        // DE, yet it is not called.
        QTest::newRow("v2 makes a tag when none") << true << "" << "outside" << QVariantMap{} << "new10" << yes << yes << 0;
        QTest::newRow("v2 keeps an existing tag") << true << "" << "outside" << tagOnly << "kept" << yes << yes << 0;
        QTest::newRow("legacy app access with a tag") << false << "true" << "outside" << tagOnly << "kept" << yes << yes << 0;
        // App access skips the lookup only when a tag is stored. Here the region is asked, and
        // being inside sets both flags but creates no tag.
        QTest::newRow("legacy app access without a tag asks the region")
            << false << "true" << "inside" << QVariantMap{} << "absent" << yes << yes << 1;
        // "TRUE" doesn't count as access, so the region decides: outside clears the flags and
        // replaces the tag with one of 20 characters.
        QTest::newRow("legacy app access must be exactly true")
            << false << "TRUE" << "outside" << tagOnly << "new20" << no << no << 1;
        QTest::newRow("legacy inside") << false << "" << "inside" << tagOnly << "kept" << yes << yes << 1;
        QTest::newRow("legacy outside replaces the tag") << false << "" << "outside" << signedIn << "new20" << no << no << 1;
        // Outside the region only an existing tag is replaced; a missing one stays missing.
        QTest::newRow("legacy outside without a tag") << false << "" << "outside" << QVariantMap{} << "absent" << no << no << 1;
        QTest::newRow("legacy failed lookup changes nothing") << false << "" << "failed" << signedIn << "kept" << yes << yes << 1;
        // With flags that were never stored, the row shows that a failed lookup leaves them unset
        // and doesn't write false.
        QTest::newRow("legacy failed lookup keeps absent flags") << false << "" << "failed" << QVariantMap{{"user_tag", "old"}}
                                                                 << "kept" << none << none << 1;
        // The lookup succeeds but names no country, so this is treated as undecided and not as
        // outside.
        QTest::newRow("legacy answer without country changes nothing") << false << "" << "blank" << signedIn << "kept" << yes << yes << 1;
        QTest::newRow("legacy lookup that throws changes nothing") << false << "" << "throws" << signedIn << "kept" << yes << yes << 1;
        QTest::newRow("legacy without a lookup changes nothing") << false << "" << "none" << signedIn << "kept" << yes << yes << 0;
    }
    void authorizeDevice()
    {
        QFETCH(bool, v2);
        QFETCH(QString, appAccess);
        QFETCH(QString, region);
        QFETCH(QVariantMap, before);
        QFETCH(QString, tag);
        QFETCH(QVariant, logined);
        QFETCH(QVariant, authorized);
        QFETCH(int, lookups);
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), v2 ? QStringLiteral("true") : QStringLiteral("false"));
        // An empty column leaves APP_ACCESS unset, which is not the same as setting it to an empty
        // text.
        if (!appAccess.isEmpty())
            DotEnv::instance().set(QStringLiteral("APP_ACCESS"), appAccess);
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            KeyValueStore::instance().write(it.key(), it.value());
        installLookup(region);
        // The capture has to exist before the call, or the messages checked at the end would be
        // missed.
        LogCapture log;

        runTask(Utils::authorizeDevice());

        QCOMPARE(m_lookups, lookups);
        QCOMPARE(stored("logined"), logined);
        QCOMPARE(stored("Authorizedd"), authorized);
        const QVariant newTag = stored("user_tag");
        static const QRegularExpression alnum(QStringLiteral("^[A-Za-z0-9]*$"));
        if (tag == QLatin1String("kept")) {
            QCOMPARE(newTag, QVariant(QStringLiteral("old")));
        } else if (tag == QLatin1String("absent")) {
            QVERIFY(!newTag.isValid());
        } else {
            // The type is checked first because toString would also turn a stored number into text
            // and hide the difference.
            QCOMPARE(newTag.typeId(), int(QMetaType::QString));
            QCOMPARE(newTag.toString().size(), tag == QLatin1String("new10") ? 10 : 20);
            // The pattern also matches an empty string, so it relies on the length check before
            // it.
            QVERIFY(alnum.match(newTag.toString()).hasMatch());
        }
        // A reported failure and a thrown one must leave the same kind of message, once each, with
        // only the reason differing.
        if (region == QLatin1String("failed") && lookups)
            QCOMPARE(log.matching(QStringLiteral("❌ [Utils] Network request failed: timeout")).size(), 1);
        if (region == QLatin1String("throws"))
            QCOMPARE(log.matching(QStringLiteral("❌ [Utils] Network request failed: socket closed")).size(), 1);
    }

    // Authorisation is skipped only when both stored values are the boolean true. The lookup count
    // shows which way each row went.
    void ensureUserAuthorized_data()
    {
        QTest::addColumn<QVariant>("authorized");
        QTest::addColumn<QVariant>("logined");
        QTest::addColumn<int>("lookups");
        QTest::newRow("both true: no authorisation") << QVariant(true) << QVariant(true) << 0;
        QTest::newRow("not logged in") << QVariant(true) << QVariant(false) << 1;
        // The text "true" is not accepted as the boolean, so the device is authorised again.
        QTest::newRow("text true is not true") << QVariant("true") << QVariant(true) << 1;
        QTest::newRow("nothing stored") << QVariant() << QVariant() << 1;
    }
    void ensureUserAuthorized()
    {
        QFETCH(QVariant, authorized);
        QFETCH(QVariant, logined);
        QFETCH(int, lookups);
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("false"));
        KeyValueStore::instance().write(QStringLiteral("Authorizedd"), authorized);
        KeyValueStore::instance().write(QStringLiteral("logined"), logined);
        // The region is always inside here, so every row ends with logined true, whether it was
        // stored before or set by the call.
        installLookup(QStringLiteral("inside"));
        // The leading colons are needed: the test slot has the same name and would hide the free
        // function.
        runTask(::ensureUserAuthorized());
        QCOMPARE(m_lookups, lookups);
        // The local tables are opened once in every row, also when authorisation is skipped.
        QCOMPARE(m_tableOpens, 1);
        QCOMPARE(stored("logined"), QVariant(true));
    }

    void missingLocalTablesAreLoggedNotThrown()
    {
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("true"));
        // Undoes the registration made by init, so opening the tables has to fail. The call must
        // still finish normally and leave one log line.
        locator().remove<LocalTables>();
        LogCapture log;
        runTask(::ensureUserAuthorized());
        QCOMPARE(log.matching(QStringLiteral("initLocalTables failed:")).size(), 1);
    }

    void serviceRegionInV2IsInsideWithoutALookup()
    {
        installLookup(QStringLiteral("outside"));
        // init has cleared USE_V2_API and this test doesn't set it. The result is inside although
        // the installed lookup would answer DE.
        QCOMPARE(runTask(Utils::isInServiceRegion()), ServiceRegion::inside);
        QCOMPARE(m_lookups, 0);
    }

    void randomAlphanumericDrawsFromAll62()
    {
        // Zero and negative lengths both give an empty string.
        QCOMPARE(randomAlphanumeric(0), QString());
        QCOMPARE(randomAlphanumeric(-3), QString());
        QString sample;
        // 100 draws of 62 characters make the 6200 checked below.
        for (int i = 0; i < 100; ++i)
            sample += randomAlphanumeric(62);
        QCOMPARE(sample.size(), 6200);
        QSet<QChar> seen(sample.cbegin(), sample.cend());
        // 62 symbols, each missing from 6200 uniform draws with odds ~1e-43.
        QCOMPARE(seen.size(), 62);
        // Together with the count of 62 distinct characters, this pins the alphabet exactly:
        // nothing missing and nothing extra.
        QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]+$")).match(sample).hasMatch());
        QVERIFY(randomAlphanumeric(20) != randomAlphanumeric(20));
    }

    void predicates_data()
    {
        QTest::addColumn<QString>("function");
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("expected");
        // The row name is built from the function and its input, so a failing row identifies
        // itself.
        const auto row = [](const char *fn, const QString &in, bool out) {
            QTest::addRow("%s(%s)", fn, qPrintable(in)) << QString::fromLatin1(fn) << in << out;
        };
        row("isJson", "{\"a\":1}", true);
        row("isJson", " [1, 2] ", true);
        // A bare number, text or null is valid JSON too, not only objects and arrays.
        row("isJson", "1", true);
        row("isJson", "\"text\"", true);
        row("isJson", "null", true);
        row("isJson", "", false);
        row("isJson", "{", false);
        // This is two values, not one. Put in brackets it would parse as the array [1,2], so a
        // check that wraps the text must also count the elements.
        row("isJson", "1,2", false);
        row("isJson", "1],[2", false);
        row("isJson", "abc", false);
        row("isUuid", "123e4567-e89b-12d3-a456-426614174000", true);
        row("isUuid", "123E4567-E89B-12D3-A456-426614174000", true);
        // Only the hyphenated form without braces counts, in either letter case.
        row("isUuid", "123e4567e89b12d3a456426614174000", false);
        row("isUuid", "{123e4567-e89b-12d3-a456-426614174000}", false);
        row("isUuid", "123e4567-e89b-12d3-a456-42661417400g", false);
        row("isUuid", "best-of-2024", false);
        // Codes are trimmed and compared without regard to case; a country name such as "iran" is
        // not a code.
        row("region", " IR ", true);
        row("region", "af", true);
        row("region", "AE", true);
        row("region", "us", false);
        row("region", "iran", false);
        row("region", "  ", false);
    }
    void predicates()
    {
        QFETCH(QString, function);
        QFETCH(QString, input);
        QFETCH(bool, expected);
        if (function == QLatin1String("isJson"))
            QCOMPARE(isJson(input), expected);
        else if (function == QLatin1String("isUuid"))
            QCOMPARE(isUuid(input), expected);
        else
            QCOMPARE(isAllowedRegionCountry(input), expected);
        // An absent country is never allowed. The check depends on no column, so it simply repeats
        // in every row.
        QVERIFY(!isAllowedRegionCountry(std::nullopt));
    }

    void hasActivePremium_data()
    {
        QTest::addColumn<QVariant>("status");
        QTest::addColumn<QVariant>("expiry");
        QTest::addColumn<bool>("active");
        // The fake clock stands at 2025-03-21 12:00 local time.
        QTest::newRow("nothing stored") << QVariant() << QVariant() << false;
        QTest::newRow("premium, empty expiry") << QVariant("premium") << QVariant("") << false;
        QTest::newRow("premium, no expiry") << QVariant("premium") << QVariant() << false;
        QTest::newRow("premium, past") << QVariant("premium") << QVariant("2025-03-20T12:00:00") << false;
        // The expiry must lie strictly after the present: at 12:00:00 premium has ended, while one
        // second later it is still active.
        QTest::newRow("premium, ends now") << QVariant("premium") << QVariant("2025-03-21T12:00:00") << false;
        QTest::newRow("premium, future") << QVariant("premium") << QVariant("2025-03-21T12:00:01") << true;
        QTest::newRow("premium, blank separator") << QVariant("premium") << QVariant("2025-04-01 08:30:00") << true;
        QTest::newRow("premium, utc future") << QVariant("premium") << QVariant("2026-01-01T00:00:00Z") << true;
        // An expiry that can't be read counts as no premium and raises no error.
        QTest::newRow("premium, unreadable") << QVariant("premium") << QVariant("next month") << false;
        // A future date is not enough, as the stored status has to be premium as well.
        QTest::newRow("free, future") << QVariant("free") << QVariant("2026-01-01T00:00:00") << false;
    }
    void hasActivePremium()
    {
        QFETCH(QVariant, status);
        QFETCH(QVariant, expiry);
        QFETCH(bool, active);
        // The clock is put in place before the call, because the rows are measured against its
        // fixed time.
        FakeClock clock;
        KeyValueStore::instance().write(QStringLiteral("user_status"), status);
        KeyValueStore::instance().write(QStringLiteral("time_out_premium"), expiry);
        QCOMPARE(::hasActivePremium(), active);
    }

    void smallReaders()
    {
        QCOMPARE(appReleasePlatformParam(), QStringLiteral("macos"));
        QVERIFY(!appBuildNumber().isEmpty());
        QCOMPARE(appAccessFlag(), QString());
        DotEnv::instance().set(QStringLiteral("APP_ACCESS"), QStringLiteral(" true"));
        // The flag comes back with its leading blank, so a caller that compares it with "true"
        // gets no match.
        QCOMPARE(appAccessFlag(), QStringLiteral(" true"));
        KeyValueStore::instance().write(QStringLiteral("k"), 3);
        QCOMPARE(readStoredValue(QStringLiteral("k")), QVariant(3));
        QVERIFY(!readStoredValue(QStringLiteral("missing")).isValid());
    }

    void localApiBaseUrl_data()
    {
        QTest::addColumn<QVariant>("env");
        QTest::addColumn<QString>("base");
        QTest::newRow("absent") << QVariant() << "http://127.0.0.1:3000";
        QTest::newRow("blank") << QVariant("   ") << "http://127.0.0.1:3000";
        QTest::newRow("trailing slashes") << QVariant(" http://10.0.2.2:4000// ") << "http://10.0.2.2:4000";
        QTest::newRow("path kept") << QVariant("http://127.0.0.1:8080/dev/") << "http://127.0.0.1:8080/dev";
    }
    void localApiBaseUrl()
    {
        QFETCH(QVariant, env);
        QFETCH(QString, base);
        // The absent row leaves the variable unset, which keeps it distinct from the blank row.
        if (env.isValid())
            DotEnv::instance().set(QStringLiteral("DEBUG_API_BASE_URL"), env.toString());
        QCOMPARE(::localApiBaseUrl(), base);
    }

    void openDetailPage()
    {
        auto &router = Router::instance();
        // The router is one shared instance, so pages and routes from elsewhere are dropped first.
        // The routes are then set before the first page is opened.
        router.resetForTest();
        router.setRoutes({{QStringLiteral("/"), QStringLiteral("SplashScreen"), {}},
                          {QStringLiteral("/detail/:tag"), QStringLiteral("DetailPage"), {}}});
        router.offAll(QStringLiteral("/"));

        // A title of blanks only opens nothing, so the depth stays at 1.
        Constants::openDetailPage(QStringLiteral("p.jpg"), QStringLiteral("   "));
        QCOMPARE(router.depth(), 1);

        // The title is trimmed and then encoded as one path segment: " a/b c " becomes
        // "a%2Fb%20c", and the slash doesn't split the route.
        Constants::openDetailPage(QStringLiteral("p.jpg"), QStringLiteral(" a/b c "),
                                  QStringLiteral("session"), std::nullopt,
                                  QStringLiteral("h1"));
        QCOMPARE(router.depth(), 2);
        const RouteEntry *page = router.current();
        QCOMPARE(page->name, QStringLiteral("/detail/a%2Fb%20c"));
        // The route parameter is decoded again, so the page sees the title and not its encoded
        // form.
        QCOMPARE(page->params.value("tag").toString(), QStringLiteral("a/b c"));
        const QVariantMap args = page->arguments.toMap();
        // The map sorts its keys, hence the alphabetical order. commonTag is present even though
        // no value was given; its value is merely invalid.
        QCOMPARE(args.keys(), (QStringList{"commonTag", "deepLinking", "heroTag", "pic", "tag", "type"}));
        QCOMPARE(args.value("tag"), QVariant(QStringLiteral("a/b c")));
        QCOMPARE(args.value("deepLinking"), QVariant(false));
        QCOMPARE(args.value("pic"), QVariant(QStringLiteral("p.jpg")));
        QCOMPARE(args.value("heroTag"), QVariant(QStringLiteral("h1")));
        QVERIFY(!args.value("commonTag").isValid());
        QCOMPARE(args.value("type"), QVariant(QStringLiteral("session")));

        // The same title again stacks a second page; other characters of a
        // URI component stay as they are, Persian is UTF-8 encoded.
        Constants::openDetailPage(QVariant(), QStringLiteral("a/b c"), std::nullopt, QStringLiteral("c"), QString(), true);
        QCOMPARE(router.depth(), 3);
        QCOMPARE(router.current()->arguments.toMap().value("commonTag"), QVariant(QStringLiteral("c")));
        QCOMPARE(router.current()->arguments.toMap().value("deepLinking"), QVariant(true));
        // Each Persian letter takes two bytes in UTF-8, so the first one becomes %D9%81.
        Constants::openDetailPage(QVariant(), QStringLiteral("فیلم_(1)!*'~-."));
        QCOMPARE(router.currentRoute(), QStringLiteral("/detail/%D9%81%DB%8C%D9%84%D9%85_(1)!*'~-."));
        // Decoding the route gives back exactly the title that was passed in.
        QCOMPARE(router.current()->params.value("tag").toString(), QStringLiteral("فیلم_(1)!*'~-."));
        router.resetForTest();
    }
};

QTEST_GUILESS_MAIN(TestUtils)
#include "tst_utils.moc"
