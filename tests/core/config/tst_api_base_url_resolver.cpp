/*
 * Exercises how API base addresses are cleaned up, ranked, stored and dropped, and how the stored
 * configuration document takes part in that. A test prepares two process-wide inputs, the dotenv
 * values through setEnv() and the key-value store through store(), then calls the functions under
 * test, which take their input from there. The store keys active_api_base_url, api_base_url and
 * config link the parts: the persist tests check what is written to them, the resolve tests what
 * is read back. Asynchronous functions are driven to their end with runTask().
 */
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/config/orvanta_config.h"
#include "app/core/services/domain_diagnostics.h"
#include "platform/dotenv.h"
#include "app/features/feature_home/data/home_data_getter.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <stdexcept>

namespace {
// "KEY=value|KEY=value" into the dotenv values.
void setEnv(const QString &pairs)
{
    QHash<QString, QString> values;
    // Empty parts are skipped, so an empty text gives no values at all; the table rows with an
    // empty env column rely on this.
    for (const QString &pair : pairs.split(QLatin1Char('|'), Qt::SkipEmptyParts)) {
        // The first equals sign splits the pair, so a value may contain more of them. Each pair
        // needs one: without it indexOf() gives -1 and the whole text would become both key and
        // value. A value cannot contain "|", but commas, semicolons and newlines pass through,
        // which the URL lists need.
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        values.insert(pair.left(eq), pair.mid(eq + 1));
    }
    DotEnv::instance().setValues(values);
}

// QJsonObject keeps its keys sorted, so equal objects give equal text and tests can compare the
// stored strings directly.
QString compact(const QJsonObject &object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// Text that is missing or is not JSON gives an empty object, so a wrong stored value shows up as a
// failed comparison.
QJsonObject parsed(const QVariant &stored)
{
    return QJsonDocument::fromJson(stored.toString().toUtf8()).object();
}

// Wraps the fields in the outer "config" object that the readers expect; {"baseUrl": "x"} becomes
// {"config":{"baseUrl":"x"}}.
QString configDocument(const QJsonObject &inner)
{
    return compact(QJsonObject{{QStringLiteral("config"), inner}});
}
}

// Qt Test uses one object for the whole run and calls init() and cleanup() around each test and
// each data row, so the member must be rebuilt there to keep rows independent.
class TestApiBaseUrlResolver : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;

    // Valid between init() and cleanup(); outside them m_store is null.
    KeyValueStore &store() { return m_store->store(); }

private Q_SLOTS:
    void init()
    {
        m_store = std::make_unique<TempKeyValueStore>();
        // DotEnv is a singleton that outlives a test, so values from the row before would
        // otherwise leak into this one.
        DotEnv::instance().clear();
        installRunState();
    }
    void cleanup()
    {
        // The locator is emptied before the store goes, so whatever it holds is let go while the
        // store still exists.
        locator().reset();
        m_store.reset();
    }

    void normalizeApiUrl_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("bare host") << " api.orvanta.test " << "https://api.orvanta.test";
        QTest::newRow("https kept with its slash") << "https://a.test/" << "https://a.test/";
        QTest::newRow("scheme case kept") << "HTTP://A.test" << "HTTP://A.test";
        QTest::newRow("scheme-relative") << "//cdn.test/x" << "https://cdn.test/x";
        QTest::newRow("other scheme") << "ftp://files.test" << "ftp://files.test";
        QTest::newRow("host and port reads as a scheme") << "localhost:3000" << "localhost:3000";
        QTest::newRow("leading digit is no scheme") << "1cdn.test/x" << "https://1cdn.test/x";
    }
    void normalizeApiUrl()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // The leading :: is needed because this slot has the same name and would hide the free
        // function.
        QCOMPARE(::normalizeApiUrl(text), expected);
    }

    void urlListsAndSuffix()
    {
        QCOMPARE(normalizeUrlList(QStringLiteral("a.test; https://b.test\n,a.test,, ")),
                 QStringLiteral("https://a.test,https://b.test"));
        // The plain split trims entries and drops blank ones but adds no scheme.
        QCOMPARE(splitUrlList(QStringLiteral(" a ;b\n\n,c ")), (QStringList{"a", "b", "c"}));
        QVERIFY(splitUrlList(QStringLiteral("  ")).isEmpty());
        // Just an ending of exactly "/api" is cut. A bare host gains its scheme on the way, while
        // "/api/" and "/apis" stay untouched.
        QCOMPARE(stripApiSuffix(QStringLiteral("https://a.test/api")), QStringLiteral("https://a.test"));
        QCOMPARE(stripApiSuffix(QStringLiteral("a.test/api")), QStringLiteral("https://a.test"));
        QCOMPARE(stripApiSuffix(QStringLiteral("https://a.test/api/")), QStringLiteral("https://a.test/api/"));
        QCOMPARE(stripApiSuffix(QStringLiteral("https://a.test/apis")), QStringLiteral("https://a.test/apis"));
        // envValue() treats a value according to its key: CONST_URL as one address,
        // API_FALLBACK_URLS as a list whose two equal entries collapse into one, and USE_V2_API as
        // plain text. envRaw() returns the text as it was set.
        setEnv(QStringLiteral("CONST_URL=const.test|API_FALLBACK_URLS=x.test;x.test|USE_V2_API=true"));
        QCOMPARE(ApiBaseUrlResolver::envValue(QStringLiteral("CONST_URL")), QStringLiteral("https://const.test"));
        QCOMPARE(ApiBaseUrlResolver::envValue(QStringLiteral("API_FALLBACK_URLS")), QStringLiteral("https://x.test"));
        QCOMPARE(ApiBaseUrlResolver::envValue(QStringLiteral("USE_V2_API")), QStringLiteral("true"));
        QCOMPARE(ApiBaseUrlResolver::envRaw(QStringLiteral("CONST_URL")), QStringLiteral("const.test"));
        // A missing key reads as empty text; a null and an empty QString compare equal here.
        QCOMPARE(ApiBaseUrlResolver::envValue(QStringLiteral("MISSING")), QString());
    }

    // The rows walk down the order of choice: local mode, the stored active base, the base in the
    // stored configuration, then the environment, the applied copy and the defaults. A row fills
    // in sources of lower rank as well, where it has to show that they lose.
    void resolve_data()
    {
        QTest::addColumn<QString>("env");
        QTest::addColumn<QString>("active");
        QTest::addColumn<QString>("applied");
        QTest::addColumn<QString>("configBase");
        QTest::addColumn<QString>("expected");
        const QString everything = QStringLiteral("API_BASE_URL=https://env.test/");
        QTest::newRow("local api with its address")
            << "USE_LOCAL_API=true|DEBUG_API_BASE_URL=http://127.0.0.1:4000//" << "https://b.test" << "" << ""
            << "http://127.0.0.1:4000";
        QTest::newRow("local api on the default port") << "USE_LOCAL_API=1" << "https://b.test" << "" << ""
                                                       << "http://127.0.0.1:3000";
        // "yes" does not switch local mode on, so the choice moves on to the stored active base.
        QTest::newRow("local switch needs true or 1") << "USE_LOCAL_API=yes" << "https://b.test" << "" << ""
                                                      << "https://b.test";
        QTest::newRow("stored active base first") << everything << " https://b.test// " << "https://applied.test"
                                                  << "https://cfg.test" << "https://b.test";
        QTest::newRow("then the configured base") << everything << "" << "https://applied.test"
                                                  << "https://cfg.test//" << "https://cfg.test";
        // The ftp address is passed over, not turned into https, and the next source is used.
        QTest::newRow("configured base must be http(s)") << everything << "" << "" << "ftp://cfg.test"
                                                         << "https://env.test";
        // The switch is read without regard to case. The stored active base and the configured one
        // are both present here and both ignored.
        QTest::newRow("skip switch ignores stored and configured")
            << everything + "|SKIP_DOMAIN_FAILOVER=TRUE" << "https://b.test" << "" << "https://cfg.test"
            << "https://env.test";
        QTest::newRow("applied copy without env") << "" << "" << " https://applied.test/ " << ""
                                                  << "https://applied.test";
        QTest::newRow("built-in default last") << "" << "" << "" << "" << "https://api-v2.orvanta.test";
        QTest::newRow("default setting") << "DEFAULT_API_BASE_URL=default.test" << "" << "" << ""
                                         << "https://default.test";
        QTest::newRow("CONST_URL as the default") << "CONST_URL=const.test" << "" << "" << ""
                                                  << "https://const.test";
    }
    void resolve()
    {
        QFETCH(QString, env);
        QFETCH(QString, active);
        QFETCH(QString, applied);
        QFETCH(QString, configBase);
        QFETCH(QString, expected);
        setEnv(env);
        // An empty column leaves its key unwritten, so the row tests an absent value and not a
        // stored empty text.
        if (!active.isEmpty())
            store().write(QStringLiteral("active_api_base_url"), active);
        if (!applied.isEmpty())
            store().write(QStringLiteral("api_base_url"), applied);
        if (!configBase.isEmpty())
            store().write(QStringLiteral("config"), configDocument({{"baseUrl", configBase}}));
        QCOMPARE(ApiBaseUrlResolver::resolve(), expected);
        if (!expected.startsWith(QLatin1String("http://")))
            QCOMPARE(v2ApiRootUrl(), expected + QStringLiteral("/api"));
    }

    void defaultAndPrimaryBases()
    {
        // With USE_V2_API off the default base comes from CONST_URL, even though API_BASE_URL is
        // set; the primary base still follows API_BASE_URL.
        setEnv(QStringLiteral("API_BASE_URL=env.test|CONST_URL=const.test|USE_V2_API=false"));
        QCOMPARE(defaultApiBaseUrl(), QStringLiteral("https://const.test"));
        QCOMPARE(primaryApiBaseUrl(), QStringLiteral("https://env.test"));
        // The spaces around the 1 show that the switch is trimmed before it is read. With it on,
        // the default base moves to API_BASE_URL.
        setEnv(QStringLiteral("API_BASE_URL=env.test|CONST_URL=const.test|USE_V2_API= 1 "));
        QCOMPARE(defaultApiBaseUrl(), QStringLiteral("https://env.test"));
    }

    void activeAndLegacyBases()
    {
        setEnv(QStringLiteral("API_BASE_URL=https://env.test|USE_V2_API=true"));
        // A retired host is never used as it stands.
        store().write(QStringLiteral("active_api_base_url"), QStringLiteral("https://api.orvanta.test"));
        QCOMPARE(activeApiBaseUrl(), QStringLiteral("https://env.test"));
        QCOMPARE(legacyClientBaseUrl(), QStringLiteral("https://env.test"));
        // The configured base gets its turn once no active base is stored.
        store().remove(QStringLiteral("active_api_base_url"));
        store().write(QStringLiteral("config"), configDocument({{"baseUrl", "cfg.test/"}}));
        // Unlike resolve(), these two functions keep the trailing slash: "cfg.test/" gains a
        // scheme and nothing else changes.
        QCOMPARE(activeApiBaseUrl(), QStringLiteral("https://cfg.test/"));
        QCOMPARE(legacyApiBaseUrl(), QStringLiteral("https://cfg.test/"));
        // The configuration is still stored, but the skip switch makes the active base ignore it.
        // With USE_V2_API off the legacy client base is the built-in address and not API_BASE_URL.
        setEnv(QStringLiteral("API_BASE_URL=https://env.test|SKIP_DOMAIN_FAILOVER=1|USE_V2_API=false"));
        QCOMPARE(activeApiBaseUrl(), QStringLiteral("https://env.test"));
        QCOMPARE(legacyClientBaseUrl(), QStringLiteral("https://api-v2.orvanta.test"));
    }

    void candidateBases_data()
    {
        QTest::addColumn<bool>("primaryFirst");
        QTest::addColumn<QStringList>("expected");
        // Active base on a retired host (mapped to the primary base), the
        // configuration's bases, the environment list with a plain-HTTP
        // entry, the primary and the default.
        QTest::newRow("stored first") << false
                                      << QStringList{"https://primary.test", "https://cfg.test", "https://cf1.test",
                                                     "https://cf2.test", "https://cf3.test", "http://plain.test",
                                                     "https://f1.test", "https://const.test"};
        // The same addresses in another order: the primary and default bases lead, then the
        // environment list, then the configuration. A repeated address keeps its first place, so
        // the stored base, which maps to the primary one, adds nothing here.
        QTest::newRow("primary first") << true
                                       << QStringList{"https://primary.test", "https://const.test",
                                                      "http://plain.test", "https://f1.test", "https://cfg.test",
                                                      "https://cf1.test", "https://cf2.test", "https://cf3.test"};
    }
    void candidateBases()
    {
        QFETCH(bool, primaryFirst);
        QFETCH(QStringList, expected);
        // USE_V2_API=false keeps the default at CONST_URL; switched on, it would equal the primary
        // base and the two would merge into one entry. The last fallback repeats the primary base
        // to test the removal of duplicates.
        setEnv(QStringLiteral("API_BASE_URL=primary.test|CONST_URL=const.test|USE_V2_API=false|"
                              "API_FALLBACK_URLS=http://plain.test, f1.test,https://primary.test"));
        store().write(QStringLiteral("active_api_base_url"), QStringLiteral(" https://app.lunaveo.test "));
        // Both spellings of the fallback key are read, one as separated text and the other as an
        // array. The null item in the array is skipped.
        store().write(QStringLiteral("config"),
                      configDocument({{"baseUrl", "https://cfg.test"},
                                      {"apiFallbackUrls", "https://cf1.test;https://cf2.test"},
                                      {"api_fallback_urls", QJsonArray{"https://cf3.test", QJsonValue(), 7}}}));
        QStringList got = ApiBaseUrlResolver::candidateBases(primaryFirst);
        // The number 7 is a list item as text; it normalises like any entry.
        QVERIFY(got.removeOne(QStringLiteral("https://7")));
        QCOMPARE(got, expected);
    }

    void isKnownBase_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("known");
        QTest::newRow("configured fallback") << "https://f1.example" << true;
        QTest::newRow("configured, as a bare host") << "f1.example" << true;
        QTest::newRow("retired host maps to the primary") << "https://api.orvanta.test" << true;
        // This host is not among the values set below; it is accepted for its name alone.
        QTest::newRow("allowed service host") << "https://eu.orvanta.test" << true;
        QTest::newRow("foreign host") << "https://mirror.example" << false;
        // The https form of this host is configured, yet plain http is refused; user info in the
        // next row rules the same host out as well.
        QTest::newRow("plain http") << "http://f1.example" << false;
        QTest::newRow("user info") << "https://user@f1.example" << false;
        QTest::newRow("empty") << "" << false;
    }
    void isKnownBase()
    {
        QFETCH(QString, base);
        QFETCH(bool, known);
        setEnv(QStringLiteral("API_BASE_URL=https://primary.example|API_FALLBACK_URLS=https://f1.example"));
        QCOMPARE(ApiBaseUrlResolver::isKnownBase(base), known);
    }

    void persistWithUsableConfigPatchesIt()
    {
        // The text names another base than the one being stored, so its baseUrl has to be replaced
        // while showBanner survives. The base is given as a bare host to show that it is
        // normalised before it is written.
        const QString text = configDocument({{"baseUrl", "https://other.orvanta.test"}, {"showBanner", "true"}});
        runTask(persistActiveApiBase(QStringLiteral("eu.orvanta.test"), text));
        QCOMPARE(store().read(QStringLiteral("active_api_base_url")).toString(),
                 QStringLiteral("https://eu.orvanta.test"));
        const QJsonObject config = parsed(store().read(QStringLiteral("config")))["config"].toObject();
        QCOMPARE(config["baseUrl"].toString(), QStringLiteral("https://eu.orvanta.test"));
        QCOMPARE(config["showBanner"].toString(), QStringLiteral("true"));

        // Naming the same base already, the text is stored as it came.
        const QString same = configDocument({{"baseUrl", " https://eu.orvanta.test "}, {"fileUrl", ""}});
        // The spaces around the address do not count as a difference. They would be lost if the
        // document were written anew, so the exact comparison below proves that it was not.
        runTask(persistActiveApiBase(QStringLiteral("https://eu.orvanta.test"), same));
        QCOMPARE(store().read(QStringLiteral("config")).toString(), same);
    }

    void persistPatchesTheStoredConfig()
    {
        store().write(QStringLiteral("config"), configDocument({{"baseUrl", "https://old.orvanta.test"},
                                                                {"fileUrl", "https://files.orvanta.test"},
                                                                {"download_free_maximum", 3}}));
        // An unusable text is not stored: the stored document is patched.
        runTask(persistActiveApiBase(QStringLiteral("https://eu.orvanta.test"),
                                     configDocument({{"baseUrl", "ftp://x"}})));
        const QJsonObject config = parsed(store().read(QStringLiteral("config")))["config"].toObject();
        // The document comes from the store, with its baseUrl replaced by the new base.
        QCOMPARE(config["baseUrl"].toString(), QStringLiteral("https://eu.orvanta.test"));
        // toInt() gives 0 for anything that is not a number, so 3 also shows that the field kept
        // its type.
        QCOMPARE(config["download_free_maximum"].toInt(), 3);
    }

    void persistWritesAMinimalConfig()
    {
        // The stored text cannot be parsed and no other text is passed, so there is nothing to
        // patch and a new document is built.
        store().write(QStringLiteral("config"), QStringLiteral("{not json"));
        runTask(persistActiveApiBase(QStringLiteral("https://eu.orvanta.test")));
        // The whole object is compared: the new document holds the base and the default file
        // address and no further field.
        QCOMPARE(parsed(store().read(QStringLiteral("config"))),
                 (QJsonObject{{"config", QJsonObject{{"baseUrl", "https://eu.orvanta.test"},
                                                     {"fileUrl", "https://files.orvanta.test"}}}}));
    }

    void persistRefusesBasesOutsideTheAllowList_data()
    {
        QTest::addColumn<QString>("env");
        QTest::addColumn<QString>("base");
        QTest::addColumn<bool>("stored");
        QTest::newRow("foreign host") << "" << "https://mirror.example" << false;
        QTest::newRow("plain http") << "" << "http://api.orvanta.test" << false;
        QTest::newRow("loopback http outside local mode") << "" << "http://127.0.0.1:3000" << false;
        // Local mode opens plain http for the loopback address. The next row shows that it does
        // not do so for other hosts.
        QTest::newRow("loopback http in local mode") << "USE_LOCAL_API=true" << "http://127.0.0.1:3000" << true;
        QTest::newRow("http elsewhere in local mode") << "USE_LOCAL_API=true" << "http://api.orvanta.test" << false;
    }
    void persistRefusesBasesOutsideTheAllowList()
    {
        QFETCH(QString, env);
        QFETCH(QString, base);
        QFETCH(bool, stored);
        setEnv(env);
        // The text names the same base and is usable, so an accepted base leaves both keys written
        // and a refused one must leave neither.
        const QString text = configDocument({{"baseUrl", base}});
        bool refused = false;
        try {
            // A refusal arrives as std::invalid_argument, passed on through runTask(). Any other
            // exception escapes the handler and fails the test.
            runTask(persistActiveApiBase(base, text));
        } catch (const std::invalid_argument &) {
            refused = true;
        }
        QCOMPARE(refused, !stored);
        // Both keys go together: a refused call may not leave a base without its configuration, or
        // the reverse.
        QCOMPARE(store().contains(QStringLiteral("active_api_base_url")), stored);
        QCOMPARE(store().contains(QStringLiteral("config")), stored);
    }

    void refreshAfterConfig()
    {
        setEnv(QStringLiteral("API_BASE_URL=https://primary.orvanta.test"));
        store().write(QStringLiteral("active_api_base_url"), QStringLiteral("https://primary.orvanta.test"));
        // With true, a base that is still known is kept in the store.
        QVERIFY(runTask(refreshActiveBaseAfterConfig(true)) == ConfigRefreshActiveBaseResult::kept);
        QVERIFY(store().contains(QStringLiteral("active_api_base_url")));

        // A foreign base is removed even with true, and the result tells the caller to probe
        // again.
        store().write(QStringLiteral("active_api_base_url"), QStringLiteral("https://mirror.example"));
        QVERIFY(runTask(refreshActiveBaseAfterConfig(true)) == ConfigRefreshActiveBaseResult::removedReprobe);
        QVERIFY(!store().contains(QStringLiteral("active_api_base_url")));

        // Written again because the step before removed it. With false even a known base is
        // dropped, and the result differs from the one for a foreign base.
        store().write(QStringLiteral("active_api_base_url"), QStringLiteral("https://primary.orvanta.test"));
        QVERIFY(runTask(refreshActiveBaseAfterConfig(false))
                == ConfigRefreshActiveBaseResult::removedRecheckLegacy);
        QVERIFY(!store().contains(QStringLiteral("active_api_base_url")));
    }

    void usableConfigTests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("usableAnyCase");
        QTest::addColumn<bool>("usableExact");
        QTest::newRow("both urls") << configDocument({{"baseUrl", " https://a.test"}, {"fileUrl", "http://f"}})
                                   << true << true;
        QTest::newRow("no file url") << configDocument({{"baseUrl", "https://a.test"}}) << true << true;
        // The one row where the two checks disagree: isUsableConfigJson() ignores the case of the
        // scheme, HomeDataGetter::isUsableConfig() does not.
        QTest::newRow("upper-case scheme") << configDocument({{"baseUrl", "HTTPS://a.test"}}) << true << false;
        QTest::newRow("bare base") << configDocument({{"baseUrl", "a.test"}}) << false << false;
        QTest::newRow("file url of another scheme")
            << configDocument({{"baseUrl", "https://a.test"}, {"fileUrl", "ftp://f"}}) << false << false;
        QTest::newRow("no config object") << compact({{"baseUrl", "https://a.test"}}) << false << false;
        QTest::newRow("not json") << "{" << false << false;
    }
    void usableConfigTests()
    {
        QFETCH(QString, text);
        QFETCH(bool, usableAnyCase);
        QFETCH(bool, usableExact);
        QCOMPARE(isUsableConfigJson(text), usableAnyCase);
        QCOMPARE(HomeDataGetter::isUsableConfig(text), usableExact);
    }

    void configTextAndCachedResponse()
    {
        // No value and blank text both give no text. Other text is trimmed, and a map is written
        // out as compact JSON, so both forms end as the same string.
        QCOMPARE(HomeDataGetter::configText(QVariant()), std::nullopt);
        QCOMPARE(HomeDataGetter::configText(QStringLiteral("   ")), std::nullopt);
        QCOMPARE(HomeDataGetter::configText(QStringLiteral(" {\"a\":1} ")),
                 std::optional<QString>(QStringLiteral("{\"a\":1}")));
        QCOMPARE(HomeDataGetter::configText(QVariantMap{{"a", 1}}), std::optional<QString>(QStringLiteral("{\"a\":1}")));

        QVERIFY(!HomeDataGetter::cachedConfigResponse());
        // "a.test" has no scheme, so the stored document is unusable and counts as no cached
        // response.
        store().write(QStringLiteral("config"), configDocument({{"baseUrl", "a.test"}}));
        QVERIFY(!HomeDataGetter::cachedConfigResponse());
        const QString usable = configDocument({{"baseUrl", "https://a.test"}});
        store().write(QStringLiteral("config"), usable);
        const auto response = HomeDataGetter::cachedConfigResponse();
        // A failed QVERIFY leaves the slot, so the lines below do not dereference an empty
        // optional.
        QVERIFY(response);
        // The response is made up from the stored text: the status line and the path mark it as
        // coming from the cache, and the body is the text unchanged.
        QCOMPARE(response->statusCode, 200);
        QCOMPARE(response->statusMessage, QStringLiteral("OK (cache)"));
        QCOMPARE(response->request.path, QStringLiteral("local-cache://config"));
        QCOMPARE(response->text(), usable);
    }

    void cachedConfigDocument()
    {
        // A field of the wrong type makes the whole document unreadable.
        store().write(QStringLiteral("config"),
                      configDocument({{"baseUrl", "https://a.test"}, {"download_free_maximum", "5"}}));
        OrvantaConfig config = loadCachedConfig();
        QVERIFY(config.config);
        // The "5" given as text costs the whole document: even the valid baseUrl is gone, and a
        // default Config stands in its place.
        QCOMPARE(*config.config, Config());

        // Without the "config" key there is no Config at all, which is a different result from the
        // default one above.
        store().write(QStringLiteral("config"), compact({{"other", 1}}));
        QVERIFY(!loadCachedConfig().config);

        store().write(QStringLiteral("config"),
                      configDocument({{"baseUrl", 42}, {"fileUrl", "files.example"}, {"showBanner", "true"},
                                      {"viewShow", true}, {"download_free_maximum", 3}}));
        config = loadCachedConfig();
        QCOMPARE(config.config->baseUrl, std::optional<QString>(QStringLiteral("https://42")));
        QCOMPARE(config.config->download_free_maximum, std::optional<qint64>(3));
        const QJsonObject written = config.toJson()["config"].toObject();
        // All 16 fields are written, set or not.
        QCOMPARE(written.size(), 16);
        // isNull() is false for a missing key, so this shows that the unset field is present as an
        // explicit null.
        QVERIFY(written["telegram"].isNull());
        QCOMPARE(written["fileUrl"].toString(), QStringLiteral("https://files.example"));
        // A bare host becomes the file host; another scheme is ignored.
        QCOMPARE(resolveFileBaseUrl(), QStringLiteral("https://files.example"));
        store().write(QStringLiteral("config"), configDocument({{"fileUrl", "ftp://files.example"}}));
        QCOMPARE(resolveFileBaseUrl(), QStringLiteral("https://files.orvanta.test"));
    }

    void bootstrapUrls()
    {
        // CONFIG_URL and the last list entry both normalise to the object address, so five
        // addresses remain. They keep the order object address, list, CDN, GITHUB_URL, and the
        // list splits at semicolons and newlines alike.
        setEnv(QStringLiteral("CONFIG_OBJECT_URL=https://obj.test/c.txt|CONFIG_URL=obj.test/c.txt|"
                              "CONFIG_BOOTSTRAP_URLS=https://m1.test/c ; m2.test/c\nhttps://obj.test/c.txt|"
                              "CONFIG_CDN_URL=https://cdn.test/c.json|GITHUB_URL=//gh.test/c"));
        QCOMPARE(configBootstrapUrls(), (QStringList{"https://obj.test/c.txt", "https://m1.test/c",
                                                     "https://m2.test/c", "https://cdn.test/c.json",
                                                     "https://gh.test/c"}));
    }

    void diagnosticsKeepTheLastTwenty()
    {
        // One entry more than is kept, so the first, b1, has to fall out and b2 becomes the
        // oldest. The counter doubles as the duration, which gives 2ms and 21ms below; an entry
        // without a status code prints "-".
        for (int i = 1; i <= 21; ++i)
            DomainDiagnostics::log(i, QStringLiteral("timeout"), QStringLiteral("https://b%1.test").arg(i),
                                   i == 21 ? std::optional<int>(503) : std::nullopt);
        const QStringList lines = locator().get<DomainDiagnostics>().recent();
        QCOMPARE(lines.size(), 20);
        QCOMPARE(lines.first(), QStringLiteral("https://b2.test timeout status=- 2ms"));
        QCOMPARE(lines.last(), QStringLiteral("https://b21.test timeout status=503 21ms"));
    }
};

// The Q_OBJECT class is defined in a .cpp file, so its moc output has to be included after it. The
// guiless main creates a QCoreApplication and needs no display.
QTEST_GUILESS_MAIN(TestApiBaseUrlResolver)
#include "tst_api_base_url_resolver.moc"
