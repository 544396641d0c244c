/*
 * Exercises the app update check from the HTTP answer to the dialog on screen. An answer queued on
 * a fake transport passes through the signature check into AppUpdateCheckResult, and from there to
 * the cache, the startup gate or the optional-update dialog. The pure rules, such as version
 * order, address checks, Android destinations and the older answer format, are tested directly
 * with tables. init() rebuilds clock, store, transport and services around one fixed moment and an
 * installed version 1.0.0 with build 42, and many expected values depend on those numbers.
 */
#include "app/core/api/pinned_http_client.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/app_update_service.h"
#include "app/core/services/domain_manifest.h"
#include "app/core/services/local_store.h"
#include "app/features/feature_home/presentation/home_update_check.h"
#include "platform/dotenv.h"
#include "platform/json_value.h"
#include "platform/package_info.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_transport.h"
#include "tests/support/log_capture.h"
#include "tests/support/manifest_signer.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {
const QString kSafeUrl = QStringLiteral("https://dl.orvanta.test/lunaveo/macos/latest");

// Builds the plain update object a server would send. With the defaults, latest equals current
// (1.0.0, build 42), so nothing is on offer until a test raises the version or the build.
QVariantMap update(const QString &status, const QString &storeUrl, const QString &latest = QStringLiteral("1.0.0"),
                   qint64 latestBuild = 42, const QVariant &currentBuild = qint64(42))
{
    return QVariantMap{{"platform", "macos"},
                       {"status", status},
                       {"store_url", storeUrl},
                       {"current", QVariantMap{{"version", "1.0.0"}, {"build", currentBuild}}},
                       {"latest", QVariantMap{{"version", latest}, {"build", latestBuild}}},
                       {"min_required", QVariantMap{{"version", "1.0.0"}, {"build", qint64(40)}}},
                       {"release_notes", "• پخش پایدارتر"}};
}

// The result is dereferenced unchecked, so the input has to be a well-formed JSON object.
QVariantMap decode(const QByteArray &json) { return *JsonValue::decodeObject(json); }
} // namespace

// The update check: versions, the signed answer, the address rule, the
// cache, the gates, and the legacy answer.
class TestAppUpdate : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    // Starts at m_now and moves only through advance(), so the cache age and the gate's time limit
    // are passed without real waiting.
    std::unique_ptr<FakeClock> m_clock;
    // Shared with HttpClient as its default transport; the tests keep this handle to set answers
    // and to read the requests that were made.
    std::shared_ptr<FakeTransport> m_transport;
    // Fixed and in UTC, so manifest times written from it agree with the fake clock whatever the
    // machine's time zone.
    const QDateTime m_now = QDateTime(QDate(2025, 3, 21), QTime(12, 0), Qt::UTC);

    // Looked up at each use, because init() and cleanup() replace the locator's services between
    // rows and a kept reference would dangle.
    AppUpdateService &service() { return locator().get<AppUpdateService>(); }
    OverlayHost *overlays() { return locator().find<OverlayHost>(); }

    // A signed answer over `manifest`, as the sandbox makes it.
    QVariantMap signedAnswer(const QVariantMap &manifest) const
    {
        const QJsonObject object = QJsonObject::fromVariantMap(manifest);
        // The signature covers the canonical text of the manifest, so the checking side has to
        // rebuild that same text from the parsed object. Any change to a value afterwards breaks
        // the match.
        const QString signature = ManifestSigner().sign(canonicalJson(object).toUtf8());
        return QVariantMap{{"update_manifest", manifest}, {"update_signature", signature}};
    }
    // Only the issue time moves with the offset; the expiry stays one hour after m_now. An offset
    // of 300 gives issuedAt 12:05:00 and expiresAt 13:00:00.
    QVariantMap manifest(qint64 issuedOffsetS = 0) const
    {
        return QVariantMap{{"v", qint64(1)},
                           {"platform", "macos"},
                           {"issuedAt", m_now.addSecs(issuedOffsetS).toString(Qt::ISODate)},
                           {"expiresAt", m_now.addSecs(3600).toString(Qt::ISODate)},
                           {"update", update("ok", kSafeUrl)}};
    }
    // Sets the answer for the update endpoint from now on. A later call takes over from an earlier
    // one, which laterLastsUntilANewerBuild() needs for its second build.
    void answer(const QVariantMap &body)
    {
        m_transport->on(QStringLiteral("GET"), QStringLiteral("/api/app/update-check"),
                        FakeAnswer::json(200, QJsonObject::fromVariantMap(body)));
    }
    int checks() const
    {
        int n = 0;
        for (const RecordedRequest &r : m_transport->requests())
            n += r.path() == QLatin1String("/api/app/update-check");
        return n;
    }

private Q_SLOTS:
    // Runs once, before the first init(), which already navigates to the home route and so needs
    // the routes registered.
    void initTestCase()
    {
        qRegisterMetaType<AppUpdateCheckResult>();
        registerAppRoutes(Router::instance());
    }
    // Runs before each row. Transport, environment and package info are set before
    // installCoreServices(), so that the services find the fakes from the start. The new transport
    // also brings checks() back to 0.
    void init()
    {
        m_store = std::make_unique<TempKeyValueStore>();
        m_clock = std::make_unique<FakeClock>(m_now);
        m_transport = std::make_shared<FakeTransport>();
        HttpClient::setDefaultTransport(m_transport);
        DotEnv::instance().setValues({{"USE_V2_API", "true"},
                                      {"USE_LOCAL_API", "true"},
                                      {"DEBUG_API_BASE_URL", "http://127.0.0.1:3000"},
                                      {"DOMAIN_MANIFEST_PUBLIC_KEY_FILE", manifestTestPublicKeyFile}});
        // Version and build match the "current" part that update() writes. The row with build 41
        // is refused because it differs from the 42 set here.
        PackageInfo info = PackageInfo::current();
        info.version = QStringLiteral("1.0.0");
        info.buildNumber = QStringLiteral("42");
        info.installerStore = QString();
        PackageInfo::overrideForTest(info);
        installCoreServices();
        // The router is a process-wide singleton, so routes left by an earlier row are dropped and
        // home becomes the only page.
        Router::instance().resetForTest();
        Router::instance().offAll(AppRoutes::home);
    }
    // The locator is emptied before the clock and the store go, so services are torn down while
    // what they may still use exists.
    void cleanup()
    {
        HttpClient::setDefaultTransport(nullptr);
        PackageInfo::resetForTest();
        locator().reset();
        DotEnv::instance().clear();
        m_clock.reset();
        m_store.reset();
    }

    void versions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        // Missing parts count as zero and a leading "v" is ignored.
        QTest::newRow("v1.2 is 1.2.0") << "v1.2" << "1.2.0" << 0;
        QTest::newRow("release newer than its beta") << "1.2.0" << "1.2.0-beta" << 1;
        // Parts compare as numbers: 10 is above 9, while a text comparison would put "1.10.0"
        // first.
        QTest::newRow("1.10.0 newer than 1.9.9") << "1.10.0" << "1.9.9" << 1;
        QTest::newRow("unparsable older than parsable") << "beta" << "0.0.1" << -1;
        // Text that cannot be parsed ranks below any version that can, and two such texts tie,
        // even when one is empty.
        QTest::newRow("two unparsable equal") << "x" << "" << 0;
        QTest::newRow("suffixes in text order") << "1.0.0-alpha" << "1.0.0-beta" << -1;
    }
    void versions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        const int found = compareAppVersions(a, b);
        // Reduces the result to -1, 0 or 1, so the comparison may return any magnitude. Swapping
        // the arguments must flip the sign: "beta" against "0.0.1" gives -1, and the reverse gives
        // 1.
        QCOMPARE((found > 0) - (found < 0), order);
        const int back = compareAppVersions(b, a);
        QCOMPARE((back > 0) - (back < 0), -order);
    }

    void versionLabels()
    {
        // The "-release" suffix and the surrounding blanks are dropped, and the build goes in
        // brackets. Without a build there are no brackets at all.
        QCOMPARE(formatVersionLabel(QStringLiteral("2.4.0-release "), 45), QStringLiteral("2.4.0 (45)"));
        QCOMPARE(formatVersionLabel(QStringLiteral(" 2.4.0")), QStringLiteral("2.4.0"));
    }

    void signedAnswers_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("signed") << "signed" << true;
        // An issue time ahead of the local clock is tolerated up to and including 300 seconds; the
        // next row, one second more, is refused.
        QTest::newRow("issued 300 s ahead") << "issued+300" << true;
        QTest::newRow("issued 301 s ahead") << "issued+301" << false;
        QTest::newRow("v as text") << "v-text" << false;
        // The signature in this row is valid. The answer is refused because it was made for
        // another build than the installed one.
        QTest::newRow("build 41 for build 42") << "build41" << false;
        QTest::newRow("expired") << "expired" << false;
        QTest::newRow("tampered after signing") << "tampered" << false;
        // One half of the pair without the other is refused, in both directions. Only a body with
        // neither key counts as a plain unsigned answer.
        QTest::newRow("manifest without signature") << "no-signature" << false;
        QTest::newRow("signature without manifest") << "no-manifest" << false;
        QTest::newRow("unsigned plain object") << "plain" << true;
    }
    void signedAnswers()
    {
        QFETCH(QString, shape);
        QFETCH(bool, accepted);
        QVariantMap body;
        // Changes made to `m` from here on happen before signing, so those rows carry a matching
        // signature and can fail only on their content.
        QVariantMap m = manifest(shape == "issued+300" ? 300 : shape == "issued+301" ? 301 : 0);
        if (shape == "v-text")
            m["v"] = QStringLiteral("1");
        if (shape == "build41")
            m["update"] = update("ok", kSafeUrl, "1.0.0", 42, qint64(41));
        if (shape == "expired")
            m["expiresAt"] = m_now.addSecs(-1).toString(Qt::ISODate);
        body = signedAnswer(m);
        // Edited after signing: the status goes from "ok" to "required" while the old signature
        // stays, so the two no longer belong together.
        if (shape == "tampered") {
            QVariantMap changed = body["update_manifest"].toMap();
            changed["update"] = update("required", kSafeUrl);
            body["update_manifest"] = changed;
        }
        if (shape == "no-signature")
            body.remove("update_signature");
        if (shape == "no-manifest")
            body.remove("update_manifest");
        // Replaces the whole body, dropping both the manifest and its signature.
        if (shape == "plain")
            body = update("required", kSafeUrl);
        const std::optional<QVariantMap> found = runTask(acceptedUpdateObject(body));
        QCOMPARE(found.has_value(), accepted);
        // Signed and plain answers come out in the same flat shape: for a signed one, the object
        // under "update" is returned, not the manifest around it.
        if (accepted)
            QCOMPARE(AppUpdateCheckResult::fromJson(*found).storeUrl, kSafeUrl);
    }

    void safeAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("safe");
        QTest::newRow("https on the list") << kSafeUrl << true;
        // Naming the default port is allowed, while 8443 on the same host is refused further down.
        QTest::newRow("explicit 443") << "https://dl.orvanta.test:443/x" << true;
        // Accepted by its domain suffix; the full host name need not be listed.
        QTest::newRow("under a suffix") << "https://cdn.lunaveo.test/x" << true;
        QTest::newRow("store page") << "https://apps.apple.com/app/id1" << true;
        QTest::newRow("http") << "http://dl.orvanta.test/x" << false;
        // Refused for the user part alone: host and scheme are the same as in the accepted rows.
        QTest::newRow("user info") << "https://user@dl.orvanta.test/x" << false;
        QTest::newRow("port 8443") << "https://dl.orvanta.test:8443/x" << false;
        QTest::newRow("host off the list") << "https://downloads.example.com/x" << false;
        QTest::newRow("blank") << "  " << false;
    }
    void safeAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, safe);
        QCOMPARE(isSafeUpdateUrl(url), safe);
    }

    // The cache serves a second check for six hours; the splash's gate
    // always asks again.
    void cachedForSixHours()
    {
        answer(update("ok", kSafeUrl, "1.1.0", 43));
        QVERIFY(runTask(service().check()));
        QCOMPARE(checks(), 1);
        // The query must carry the package info set in init(), which tells the server what is
        // installed.
        const QUrlQuery query(m_transport->requests().last().url);
        QCOMPARE(query.queryItemValue("platform"), QStringLiteral("macos"));
        QCOMPARE(query.queryItemValue("version"), QStringLiteral("1.0.0"));
        QCOMPARE(query.queryItemValue("build"), QStringLiteral("42"));
        // None of the v2 client's headers.
        QVERIFY(!m_transport->requests().last().headers.contains(QStringLiteral("x-app-channel")));

        // No time has passed, so this must come from the cache: same latest version, and the
        // request count stays at 1.
        const std::optional<AppUpdateCheckResult> cached = runTask(service().check());
        QVERIFY(cached);
        QCOMPARE(cached->latestVersion, QStringLiteral("1.1.0"));
        QCOMPARE(checks(), 1);
        runTask(service().startupGate());
        QCOMPARE(checks(), 2);
        // One second past the lifetime, converted to milliseconds. The gate's request was made at
        // the same clock time as the first check, so an answer cached by either one has expired.
        m_clock->advance(AppUpdateService::cacheLifetimeS * 1000 + 1000);
        runTask(service().check());
        QCOMPARE(checks(), 3);
    }

    void rejectedAnswerIsNotCached()
    {
        // A manifest that has lost its signature. The check returns nothing, logs one line and
        // leaves the cache key unset, so a later check cannot be served this answer.
        QVariantMap body = signedAnswer(manifest());
        body.remove("update_signature");
        answer(body);
        LogCapture logs;
        QVERIFY(!runTask(service().check()));
        QCOMPARE(logs.matching(QStringLiteral("[AppUpdate] rejected unsigned/invalid update manifest")).size(), 1);
        QVERIFY(!localStoreRead(AppUpdateService::cacheKey).isValid());
    }

    // Home is blocked only if the user has somewhere to go. "required" with an http or empty
    // address opens home instead and marks the forced update as handled.
    void startupGate_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("storeUrl");
        QTest::addColumn<bool>("blocks");
        QTest::addColumn<bool>("handled");
        QTest::newRow("required with a safe address") << "required" << kSafeUrl << true << false;
        QTest::newRow("required over http") << "required" << "http://dl.orvanta.test/x" << false << true;
        QTest::newRow("required without an address") << "required" << "" << false << true;
        QTest::newRow("ok") << "ok" << kSafeUrl << false << false;
    }
    void startupGate()
    {
        QFETCH(QString, status);
        QFETCH(QString, storeUrl);
        QFETCH(bool, blocks);
        QFETCH(bool, handled);
        answer(update(status, storeUrl));
        const StartupUpdateGate gate = runTask(service().startupGate());
        QCOMPARE(gate.blockHome, blocks);
        QCOMPARE(service().forceUpdateHandled(), handled);
        // The overlay shows once, for a blocking answer only.
        QCOMPARE(runTask(service().showForceUpdateDialog(gate.update)), blocks);
        QCOMPARE(overlays()->dialogViews(),
                 blocks ? QStringList{AppUpdateService::forceUpdateView} : QStringList{});
        // The second call must show nothing, whether the dialog is already up or there was no
        // reason for one, so the count stays at 1 or 0.
        QVERIFY(!runTask(service().showForceUpdateDialog(gate.update)));
        QCOMPARE(overlays()->dialogCount(), blocks ? 1 : 0);
        if (blocks)
            QCOMPARE(overlays()->topDialogProperties().value("actionableUrl").toString(), kSafeUrl);
    }

    void slowCheckDoesNotHoldTheSplash()
    {
        FakeAnswer slow = FakeAnswer::json(200, QJsonObject::fromVariantMap(update("required", kSafeUrl)));
        // The answer is due after 60 seconds, far beyond the gate's limit. It says "required" with
        // an accepted address, so it would block home if the gate waited for it.
        slow.headDelayMs = 60000;
        m_transport->on(QStringLiteral("GET"), QStringLiteral("/api/app/update-check"), slow);
        // Started without waiting, because the gate can finish only after the test itself advances
        // the clock.
        const auto gate = startTask(service().startupGate());
        m_clock->advance(AppUpdateService::startupGateCapMs);
        QTRY_VERIFY(gate->done);
        const StartupUpdateGate opened = gate->take();
        QVERIFY(!opened.blockHome);
        // At the time limit the gate opens with no update at all, so nothing can be shown from it.
        QVERIFY(!opened.update.isValid());
    }

    void optionalUpdate_data()
    {
        QTest::addColumn<QString>("latest");
        QTest::addColumn<qint64>("latestBuild");
        QTest::addColumn<QVariant>("currentBuild");
        QTest::addColumn<bool>("offered");
        QTest::newRow("newer version") << "1.1.0" << qint64(43) << QVariant(qint64(42)) << true;
        QTest::newRow("same version and build") << "1.0.0" << qint64(42) << QVariant(qint64(42)) << false;
        // With equal versions the build decides: 43 is above 42.
        QTest::newRow("same version, newer build") << "1.0.0" << qint64(43) << QVariant(qint64(42)) << true;
        // A missing current build does not fall back to the installed 42, since 5 would not be
        // newer than that.
        QTest::newRow("no current build, latest 5") << "1.0.0" << qint64(5) << QVariant() << true;
    }
    void optionalUpdate()
    {
        QFETCH(QString, latest);
        QFETCH(qint64, latestBuild);
        QFETCH(QVariant, currentBuild);
        QFETCH(bool, offered);
        QVariantMap json = update("ok", kSafeUrl, latest, latestBuild);
        QVariantMap current = json["current"].toMap();
        if (currentBuild.isValid())
            current["build"] = currentBuild;
        else
            current.remove("build");
        // toMap() returned a copy, so the edited part has to be written back.
        json["current"] = current;
        QCOMPARE(hasOptionalUpdate(AppUpdateCheckResult::fromJson(json)), offered);
    }

    // "Later" silences one latest build; another brings the dialog back.
    void laterLastsUntilANewerBuild()
    {
        answer(update("ok", kSafeUrl, "1.1.0", 43));
        // Started detached so that the test can go on and close the dialog itself.
        startDetached(checkForAppUpdateV2());
        QTRY_COMPARE(overlays()->dialogViews(), QStringList{AppUpdateService::optionalUpdateView});
        overlays()->close(overlays()->topDialogId(), QStringLiteral("later"));
        // The key holds the platform and the latest build, so the choice covers build 43 only.
        QCOMPARE(localStoreRead(QStringLiteral("v2_optional_update_dismiss_macos_43")), QVariant(QStringLiteral("1")));

        // Build 43 again, now dismissed, so no dialog opens and the task can be run to its end.
        runTask(checkForAppUpdateV2());
        QVERIFY(!overlays()->hasOpenDialog());

        // The cache must expire first, or the next check would be served the old answer for build
        // 43 and never see build 44.
        m_clock->advance(AppUpdateService::cacheLifetimeS * 1000 + 1000);
        answer(update("ok", kSafeUrl, "1.2.0", 44));
        startDetached(checkForAppUpdateV2());
        QTRY_COMPARE(overlays()->dialogViews(), QStringList{AppUpdateService::optionalUpdateView});
        // A tap outside is not "later".
        overlays()->close(overlays()->topDialogId());
        QVERIFY(!localStoreRead(QStringLiteral("v2_optional_update_dismiss_macos_44")).isValid());
    }

    void dismissKeyWithoutLatestBuild()
    {
        QVariantMap json = update("ok", kSafeUrl, "2.0.0");
        // Replaces the whole "latest" map, dropping its build. The dismiss key then falls back to
        // the version, 2.0.0, so a choice of "later" can still be remembered.
        json["latest"] = QVariantMap{{"version", "2.0.0"}};
        QCOMPARE(optionalUpdateDismissKey(AppUpdateCheckResult::fromJson(json)),
                 QStringLiteral("v2_optional_update_dismiss_macos_2.0.0"));
    }

    void resultKeepsItsJsonForm()
    {
        // Fields of the wrong kind are read as missing, not as errors: "current" is text, so its
        // version is empty; build "77" is read as 77; 7.5 is not a whole number and gives no
        // build; a blank address gives none.
        const AppUpdateCheckResult result = AppUpdateCheckResult::fromJson(
            decode(R"({"status": "required", "current": "nope", "latest": {"version": "2.0", "build": "77"},
                       "min_required": {"version": "1.5", "build": 7.5}, "android_apk_url": "  "})"));
        QCOMPARE(result.platform, QString());
        QCOMPARE(result.currentVersion, QString());
        QCOMPARE(result.latestBuild, std::optional<qint64>(77));
        QCOMPARE(result.minimumBuild, std::optional<qint64>());
        QVERIFY(!result.androidApkUrl);
        const AppUpdateCheckResult again = AppUpdateCheckResult::fromJson(result.toJson());
        QCOMPARE(again.latestBuild, result.latestBuild);
        QCOMPARE(again.status, QStringLiteral("required"));
        // A field absent from the input stays absent when written out again, so the round trip
        // adds no empty entries.
        QVERIFY(!again.toJson().contains("release_notes"));
    }

    void androidDestinations_data()
    {
        QTest::addColumn<QString>("installer");
        QTest::addColumn<bool>("storeBuild");
        QTest::addColumn<QString>("apk");
        QTest::addColumn<QString>("play");
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("reason");
        const QString play = "https://play.google.com/store/apps/details?id=test.orvanta.lunaveo";
        const QString apk = "https://github.com/orvanta/lunaveo/releases/download/v2/lunaveo.apk";
        QTest::newRow("play") << "com.android.vending" << false << "" << play << play << "";
        // The installer name matches in any letter case. The page is then refused because its id
        // names another package.
        QTest::newRow("play, other package") << "COM.ANDROID.VENDING" << false << ""
                                             << "https://play.google.com/store/apps/details?id=other" << ""
                                             << "wrong_play_package";
        QTest::newRow("play, no page") << "com.android.vending" << false << "" << "" << "" << "missing_play_url";
        // Without a known installer neither address is used, although both are present and would
        // pass in other rows.
        QTest::newRow("unknown installer") << "" << false << apk << play << "" << "unknown_installer";
        QTest::newRow("direct package") << "org.fdroid" << false << apk << "" << apk << "";
        // The host is accepted here, but the path is not that of a release download.
        QTest::newRow("direct package, not a release") << "org.fdroid" << false
                                                       << "https://github.com/orvanta/lunaveo.apk" << "" << ""
                                                       << "invalid_apk_url";
        QTest::newRow("direct package, foreign host") << "org.fdroid" << false << "https://evil.example/a.apk" << ""
                                                      << "" << "untrusted_apk_host";
        // The same package address passes two rows up in the direct case; here the stored "store"
        // channel alone makes it unusable.
        QTest::newRow("store build, other installer") << "org.fdroid" << true << apk << "" << ""
                                                      << "signing_compatibility_unproven";
    }
    void androidDestinations()
    {
        QFETCH(QString, installer);
        QFETCH(bool, storeBuild);
        QFETCH(QString, apk);
        QFETCH(QString, play);
        QFETCH(QString, url);
        QFETCH(QString, reason);
        if (storeBuild)
            runTask(localStoreWrite(QStringLiteral("native_app_channel"), QStringLiteral("store")));
        // store_url is left empty, so a destination can come only from the two Android addresses.
        QVariantMap json = update("required", "");
        json["platform"] = "android";
        json["android_apk_url"] = apk;
        json["android_play_url"] = play;
        AppUpdateCheckResult result = AppUpdateCheckResult::fromJson(json);
        applyUpdateDestination(result, installer);
        QCOMPARE(result.resolvedUpdateUrl.value_or(QString()), url);
        QCOMPARE(result.destinationReasonCode.value_or(QString()), reason);
        // Although the status is "required", the update is forced only when a destination was
        // found; a row with a reason code must not lock the user out.
        QCOMPARE(requiresForceUpdate(result), !url.isEmpty());
    }

    void legacyAnswers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("available");
        QTest::addColumn<bool>("mandatory");
        QTest::addColumn<qint64>("latestBuild");
        QTest::addColumn<QString>("url");
        QTest::newRow("flag as text, mandatory 1, only a link")
            << QByteArray("{\"need_update\": \"true\", \"mandatory\": 1, \"link\": \"https://dl.orvanta.test/a\"}") << true
            << true << qint64(0) << "https://dl.orvanta.test/a";
        // When both addresses are present, "url" wins over "link".
        QTest::newRow("url before link")
            << QByteArray("{\"need_update\": true, \"url\": \"https://a.test\", \"link\": \"https://b.test\"}") << true
            << false << qint64(0) << "https://a.test";
        // The digits are joined and the rest is dropped, so "v2.3-45" becomes 2345, not 45.
        QTest::newRow("build written v2.3-45") << QByteArray("{\"need_update\": 1, \"latest_build\": \"v2.3-45\"}")
                                               << true << false << qint64(2345) << "";
        // Without need_update, the words "update available" in "data" stand in for it; the next
        // row shows that further text after them does not matter.
        QTest::newRow("no flag, data says so") << QByteArray("{\"data\": \"update available\", \"link\": \"https://x\"}")
                                               << true << false << qint64(0) << "https://x";
        QTest::newRow("no flag, data says so, mandatory")
            << QByteArray("{\"data\": \"update available now\", \"mandatory\": \"true\"}") << true << true << qint64(0) << "";
        // An explicit false clears the rest: mandatory 1 and the address in the body are not
        // carried into the result.
        QTest::newRow("not available") << QByteArray("{\"need_update\": false, \"mandatory\": 1, \"url\": \"https://x\"}")
                                       << false << false << qint64(0) << "";
    }
    void legacyAnswers()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, available);
        QFETCH(bool, mandatory);
        QFETCH(qint64, latestBuild);
        QFETCH(QString, url);
        const LegacyAppUpdateCheckResult r = LegacyAppUpdateCheckResult::fromJson(decode(json));
        QCOMPARE(r.updateAvailable, available);
        QCOMPARE(r.mandatory, mandatory);
        QCOMPARE(r.latestBuild, latestBuild);
        QCOMPARE(r.url, url);
    }

    void legacyRepositoryReading()
    {
        HttpResponse response;
        response.statusCode = 500;
        response.statusMessage = QStringLiteral("Internal Server Error");
        QCOMPARE(readLegacyUpdateAnswer(response).error(), std::optional<QString>("Internal Server Error"));
        // The status message from the 500 case is still set, yet the error below is a different
        // text: for a 200 answer the body decides.
        response.statusCode = 200;
        response.data = QStringLiteral("<html>");
        QCOMPARE(readLegacyUpdateAnswer(response).error(), std::optional<QString>("invalid update response"));
        // An address of the wrong type fails the whole answer, although need_update is readable.
        response.data = QStringLiteral(R"({"need_update": true, "url": 5})");
        QVERIFY(readLegacyUpdateAnswer(response).isFailed());
        // An empty message counts as missing, and the changelog text takes its place.
        response.data = QStringLiteral(R"({"need_update": true, "message": "", "changelog": "رفع اشکال"})");
        const DataState<LegacyAppUpdateCheckResult> state = readLegacyUpdateAnswer(response);
        QVERIFY(state.isSuccess());
        QCOMPARE(state.value().message, QStringLiteral("رفع اشکال"));
    }

    void legacyBanner_data()
    {
        QTest::addColumn<QVariant>("androidVersion");
        QTest::addColumn<bool>("due");
        // Compared with the installed build 42. The server value may be text or a number; an equal
        // build or a missing value shows no banner.
        QTest::newRow("newer") << QVariant(QStringLiteral("43")) << true;
        QTest::newRow("same") << QVariant(qint64(42)) << false;
        QTest::newRow("missing") << QVariant() << false;
    }
    void legacyBanner()
    {
        QFETCH(QVariant, androidVersion);
        QFETCH(bool, due);
        QCOMPARE(legacyUpdateBannerDue(androidVersion), due);
    }
};

QTEST_GUILESS_MAIN(TestAppUpdate)
#include "tst_app_update.moc"
