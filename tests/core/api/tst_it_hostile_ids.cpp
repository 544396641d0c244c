#include "app/core/api/api_path.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_session.h"
#include "app/core/media/poster_image_tier.h"
#include "app/core/models/playback_manifest.h"
#include "platform/dotenv.h"
#include "tests/support/fake_keychain.h"
#include "tests/support/http_failures.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"
#include "tests/support/temp_key_value_store.h"
#include "tests/support/test_services.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <memory>

// Ids from links, push messages and answers, as hostile as they come, end up
// in authenticated v2 requests and in image addresses. Each stays one path
// segment: the sandbox's log shows the request line exactly as sent.
class TestItHostileIds : public QObject
{
    Q_OBJECT

    const Sandbox &sandbox = Sandbox::instance();
    std::unique_ptr<TempKeyValueStore> m_store;

    LunaveoApiClient &client() { return locator().get<LunaveoApiClient>(); }

    // The request lines the sandbox received, as sent.
    QStringList targets()
    {
        QStringList out;
        for (const QJsonValue &entry : sandbox.requests())
            out << entry[QStringLiteral("target")].toString();
        return out;
    }

    // Each hostile id: what it becomes as one segment (empty when it cannot
    // be one), and as the poster's file segment (the id with its extension).
    static void addHostileIds()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("segment");
        QTest::addColumn<QString>("poster");
        QTest::newRow("slash") << "a/b" << "a%2Fb" << "a%2Fb.jpg";
        QTest::newRow("dot") << "." << "" << "..jpg";
        QTest::newRow("dot dot") << ".." << "" << "...jpg";
        QTest::newRow("walks up to the token renewal") << "../../auth/refresh" << "..%2F..%2Fauth%2Frefresh"
                                                       << "..%2F..%2Fauth%2Frefresh.jpg";
        QTest::newRow("query") << "a?x=1" << "a%3Fx%3D1" << "a%3Fx%3D1.jpg";
        QTest::newRow("fragment") << "a#frag" << "a%23frag" << "a%23frag.jpg";
        QTest::newRow("encoded slash") << "a%2Fb" << "a%252Fb" << "a%252Fb.jpg";
        QTest::newRow("encoded dots") << "%2e%2e" << "%252e%252e" << "%252e%252e.jpg";
        QTest::newRow("another host") << "//evil.example" << "%2F%2Fevil.example" << "%2F%2Fevil.example.jpg";
        QTest::newRow("persian") << QStringLiteral("شب-رود") << "%D8%B4%D8%A8-%D8%B1%D9%88%D8%AF"
                                 << "%D8%B4%D8%A8-%D8%B1%D9%88%D8%AF.jpg";
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(sandbox.isRunning(), qPrintable(sandbox.error())); }

    void init()
    {
        sandbox.reset();
        DotEnv::instance().setValues({
            {"USE_LOCAL_API", "true"},
            {"DEBUG_API_BASE_URL", sandbox.url()},
            {"IMAGE_HOST_URL", sandbox.url()},
        });
        m_store = std::make_unique<TempKeyValueStore>();
        installCoreServices();
        runTask(client().init());
        // Signed in: every v2 request below carries the user's token.
        const QJsonObject session =
            sandbox.control(QStringLiteral("POST"), QStringLiteral("auth/session")).toObject();
        runTask(locator().get<V2Session>().saveLogin(session[QStringLiteral("access_token")].toString(),
                                                     session[QStringLiteral("refresh_token")].toString(),
                                                     session[QStringLiteral("user_id")].toString(),
                                                     QStringLiteral("dev-1"), std::nullopt));
        sandbox.setAnswer({{"path", "/api/*"}, {"json", QJsonObject{{"ok", true}}}});
    }
    void cleanup()
    {
        locator().reset();
        m_store.reset();
        DotEnv::instance().clear();
    }

    void titleLookUp_data() { addHostileIds(); }
    void adEventAddress_data() { addHostileIds(); }
    void posterAddress_data() { addHostileIds(); }

    // A title looked up by id through the v2 client.
    void titleLookUp()
    {
        QFETCH(QString, id);
        QFETCH(QString, segment);
        const std::optional<QString> path = tryApiPath({QStringLiteral("movies"), id});
        QCOMPARE(path.has_value(), !segment.isEmpty());
        if (path)
            runTask(client().get(*path));
        QCOMPARE(targets(), segment.isEmpty() ? QStringList() : QStringList{QStringLiteral("/api/movies/") + segment});
    }

    // The ad event address built from the campaign id of a playback answer,
    // posted to as the ad events post to it.
    void adEventAddress()
    {
        QFETCH(QString, id);
        QFETCH(QString, segment);
        const VideoAdConfig ad = VideoAdConfig::fromJson({{"campaign_id", id}});
        QCOMPARE(ad.eventUrl.has_value(), !segment.isEmpty());
        if (ad.eventUrl)
            runTask(client().post(*ad.eventUrl, QJsonObject{{"event", "impression"}}));
        QCOMPARE(targets(), segment.isEmpty() ? QStringList()
                                              : QStringList{QStringLiteral("/api/video-ads/") + segment
                                                            + QStringLiteral("/event")});
    }

    // The poster address of a title known only by its id, fetched as an
    // image is.
    void posterAddress()
    {
        QFETCH(QString, id);
        QFETCH(QString, poster);
        const QString url = resolvePosterUrl(std::nullopt, id, PosterImageTier::card);
        RequestOptions image;
        image.path = url;
        image.responseType = ResponseType::bytes;
        image.validateStatus = [](int) { return true; };
        runTask(HttpClient().fetch(image));
        QCOMPARE(targets(), QStringList{QStringLiteral("/files/image/videos/300/") + poster});
    }

    // However a dot segment is spelled, the v2 client does not resolve it:
    // the request is refused before it is prepared, so no request leaves
    // "/api" with the user's token, or at all.
    void dotSegmentsNeverLeaveTheApi_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "/movies/../../auth/refresh";
        QTest::newRow("encoded") << "/movies/%2E%2E/%2E%2E/auth/refresh";
        QTest::newRow("lower-case encoded") << "/movies/%2e%2e";
        QTest::newRow("half encoded") << "/movies/.%2E/x";
        QTest::newRow("single dot") << "/./auth/refresh";
    }
    void dotSegmentsNeverLeaveTheApi()
    {
        QFETCH(QString, path);
        const auto error = failureOf(client().get(path));
        QVERIFY(error);
        QCOMPARE(error->kind(), HttpErrorKind::unknown);
        QVERIFY(!error->request().headers.contains(QStringLiteral("Authorization")));
        QCOMPARE(targets(), QStringList());
    }

    // A "?" or "#" in a path given to the v2 client is part of the path, and
    // the query comes from the query values alone.
    void pathIsNeverReadAsUrlText()
    {
        runTask(client().get(QStringLiteral("/movies/a?x=1#top"), {{"page", 2}}));
        const QJsonArray seen = sandbox.requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0][QStringLiteral("target")].toString(), QStringLiteral("/api/movies/a%3Fx=1%23top?page=2"));
        QCOMPARE(seen[0][QStringLiteral("query")].toObject(), (QJsonObject{{"page", "2"}}));
    }
};

QTEST_GUILESS_MAIN(TestItHostileIds)
#include "tst_it_hostile_ids.moc"
