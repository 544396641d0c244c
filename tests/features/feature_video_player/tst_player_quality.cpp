/*
 * Exercises the path from a quality label to a playing variant: labels are normalised, a manifest
 * or an episode's links become menu options, a master playlist is parsed into variants, and one
 * variant is picked for the chosen label. The pure steps are called as static functions with table
 * rows, while fetching and changing quality run as coroutines through runTask(). Those coroutine
 * tests depend on the scripted transport and the fake engine factory that init() installs in
 * process-wide places, so a test has to set its answers on m_transport before it starts a task.
 */
#include "app/features/feature_video_player/domain/player_quality_service.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_route_arguments.h"
#include "platform/http_client.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/fake_transport.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"
#include "tests/support/player_test_doubles.h"

#include <QTest>

namespace {
// Builds a variant whose URI follows from its index, so index 2 gives v2.m3u8. A height of
// std::nullopt stands for a playlist entry without RESOLUTION, which sends pickVariant() down its
// bandwidth ranking.
HlsVariant variant(int index, qint64 bandwidth, std::optional<int> height)
{
    HlsVariant v;
    v.index = index;
    v.uri = QUrl(QStringLiteral("https://cdn.test/v%1.m3u8").arg(index));
    v.bandwidth = bandwidth;
    v.height = height;
    return v;
}
} // namespace

// Makes the type known to Qt's meta-type system, which the QList<HlsVariant> column of
// pickVariant_data() relies on. The macro has to stand at global scope, so it cannot move into the
// anonymous namespace above.
Q_DECLARE_METATYPE(HlsVariant)

class TestPlayerQuality : public QObject
{
    Q_OBJECT

    std::shared_ptr<FakeTransport> m_transport;

private Q_SLOTS:
    // QtTest runs this before each test function and again before each data row, so a row cannot
    // lean on what an earlier one stored, registered or requested.
    void init()
    {
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().initInMemory();
        ControllerRegistry::instance().clear();
        m_transport = std::make_shared<FakeTransport>();
        HttpClient::setDefaultTransport(m_transport);
        installCoreServices();
        locator().put<PlayerEngineFactory>(std::make_shared<FakeEngineFactory>());
    }
    // The default transport is static and would otherwise outlive the test that set it.
    // m_transport itself keeps its object until the next init() replaces it.
    void cleanup() { HttpClient::setDefaultTransport(nullptr); }

    // A height of -1 stands for "no height". The row "10800" shows that only the first four digits
    // of a longer run count, giving 1080, and "high" shows that an unknown word is trimmed but
    // otherwise kept as it is.
    void labels_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("normalized");
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("isAuto");
        QTest::newRow("HD 720") << "HD 720" << "720p" << 720 << false;
        QTest::newRow("1080P") << " 1080P " << "1080p" << 1080 << false;
        QTest::newRow("4k") << "4k" << "4K" << 2160 << false;
        QTest::newRow("auto") << "auto" << "Auto" << -1 << true;
        QTest::newRow("persian auto") << "خودکار" << "Auto" << -1 << true;
        QTest::newRow("five digits") << "10800" << "1080p" << 1080 << false;
        QTest::newRow("plain word") << " high " << "high" << -1 << false;
    }
    void labels()
    {
        QFETCH(QString, raw);
        QFETCH(QString, normalized);
        QFETCH(int, height);
        QFETCH(bool, isAuto);
        QCOMPARE(PlayerQualityService::normalizeLabel(raw), normalized);
        QCOMPARE(HlsVariantPlaylistService::heightForLabel(raw).value_or(-1), height);
        QCOMPARE(HlsVariantPlaylistService::isAutoLabel(raw), isAuto);
        // The raw and the normalised form must compare as equal, or a stored label would no longer
        // match the menu entry it came from.
        QVERIFY(HlsVariantPlaylistService::sameQuality(raw, normalized));
    }

    // Nine entries shrink to five. "auto" and its Persian form are one option, "720p" and "720"
    // another, the second "1080" is a duplicate and the blank is dropped. The order is that of
    // first appearance, not of height, which is why 4K comes last.
    void manifestOptions()
    {
        NewPageVideoPlayerController controller(nullptr, {});
        PlaybackManifest m;
        m.streamUrl = QStringLiteral("https://cdn.test/master.m3u8");
        m.qualities = {"auto", "1080", "720p", "HD", " ", "720", "4k", "خودکار", "1080"};
        controller.applyManifest(m);
        QStringList labels;
        for (const QualityOption &o : PlayerQualityService::qualityOptions(controller.stream())) {
            labels << o.label;
            // The options share the manifest's stream URL, so only the label tells them apart.
            QCOMPARE(o.url, std::optional<QString>(m.streamUrl));
        }
        QCOMPARE(labels, (QStringList{"Auto", "1080p", "720p", "HD", "4K"}));
    }

    void legacyOptions()
    {
        NewPageVideoPlayerController film(nullptr, {});
        // Without a manifest or episodes the menu still holds one entry, Auto with an empty URL,
        // and is never an empty list.
        QCOMPARE(PlayerQualityService::qualityOptions(film.stream()),
                 (QList<QualityOption>{{QStringLiteral("Auto"), QString(), std::nullopt}}));
        EpisoidsData e;
        e.quality_240 = QStringLiteral("https://cdn.test/240.mp4");
        e.quality_720 = QStringLiteral("https://cdn.test/720.mp4");
        NewPageVideoPlayerController controller(nullptr,
                                                {{PlayerArgs::episoids, QVariant::fromValue(QList<EpisoidsData>{e})}});
        QStringList labels;
        for (const QualityOption &o : PlayerQualityService::qualityOptions(controller.stream()))
            labels << o.label;
        // Per-quality links give one entry for each filled link, highest first although 240 was
        // set first, and no Auto entry is added.
        QCOMPARE(labels, (QStringList{"720p", "240p"}));
    }

    // Master playlists as servers write them.
    void parseMasterPlaylist_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("bandwidths");
        QTest::addColumn<QList<int>>("heights");
        QTest::addColumn<QStringList>("uris");
        QTest::addColumn<bool>("externalAudio");
        const QString clean = "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360\nv360/index.m3u8\n"
                              "#EXT-X-STREAM-INF:BANDWIDTH=400000,RESOLUTION=426x240\nv240/index.m3u8\n";
        // The URIs are relative to the playlist at /a/master.m3u8, so v360/index.m3u8 becomes
        // /a/v360/index.m3u8.
        QStringList cleanUris{"https://cdn.test/a/v360/index.m3u8", "https://cdn.test/a/v240/index.m3u8"};
        QTest::newRow("clean") << clean << QList<qint64>{800000, 400000} << QList<int>{360, 240} << cleanUris << false;
        QString bom = clean;
        bom.replace("\n", "\r\n");
        // The expected values equal those of the clean row: neither the leading U+FEFF nor the
        // carriage returns may reach the header check, the numbers or the URIs.
        QTest::newRow("BOM and CRLF") << QString(QChar(0xFEFF)) + bom << QList<qint64>{800000, 400000}
                                      << QList<int>{360, 240} << cleanUris << false;
        // With both attributes present the average is the one taken, 700000 and not 900000. The
        // absolute URI on another host is left unresolved.
        QTest::newRow("AVERAGE-BANDWIDTH first")
            << "#EXTM3U\n#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=700000,BANDWIDTH=900000\nhttps://other.test/x.m3u8\n"
            << QList<qint64>{700000} << QList<int>{-1} << QStringList{"https://other.test/x.m3u8"} << false;
        // The first variant names the group "aud", whose MEDIA tag has its own URI, so its audio
        // lies outside the variant's playlist. "../v1.m3u8" climbs out of /a/ and resolves to
        // /v1.m3u8.
        QTest::newRow("audio group with its own URI")
            << "#EXTM3U\n#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"aud\",NAME=\"fa\",URI=\"audio/fa.m3u8\"\n"
               "#EXT-X-STREAM-INF:BANDWIDTH=100,AUDIO=\"aud\"\n../v1.m3u8\n#EXT-X-STREAM-INF:BANDWIDTH=50\nv2.m3u8\n"
            << QList<qint64>{100, 50} << QList<int>{-1, -1}
            << QStringList{"https://cdn.test/v1.m3u8", "https://cdn.test/a/v2.m3u8"} << true;
    }
    void parseMasterPlaylist()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, bandwidths);
        QFETCH(QList<int>, heights);
        QFETCH(QStringList, uris);
        QFETCH(bool, externalAudio);
        const QList<HlsVariant> variants =
            HlsVariantPlaylistService::parseMasterPlaylist(text, QUrl(QStringLiteral("https://cdn.test/a/master.m3u8")));
        // A failing QCOMPARE leaves the function, so this size check also guards the at(i) calls
        // and first() below against a shorter list.
        QCOMPARE(variants.size(), bandwidths.size());
        for (int i = 0; i < variants.size(); ++i) {
            QCOMPARE(variants.at(i).index, i);
            QCOMPARE(variants.at(i).bandwidth, bandwidths.at(i));
            QCOMPARE(variants.at(i).height.value_or(-1), heights.at(i));
            QCOMPARE(variants.at(i).uri.toString(), uris.at(i));
        }
        QCOMPARE(variants.first().hasExternalAudio, externalAudio);
    }

    void pickVariant_data()
    {
        QTest::addColumn<QList<HlsVariant>>("variants");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QStringList>("menu");
        QTest::addColumn<int>("picked");
        // For 1080p there is no exact match among 480, 720 and 2160, so the nearest height above
        // wins, index 2. The menu stays empty in these rows because the heights alone decide.
        const QList<HlsVariant> three{variant(0, 1000, 480), variant(1, 3000, 720), variant(2, 9000, 2160)};
        QTest::newRow("auto takes the highest") << three << "Auto" << QStringList() << 2;
        QTest::newRow("1080 takes the next above") << three << "1080p" << QStringList() << 2;
        QTest::newRow("720 exact") << three << "720p" << QStringList() << 1;
        const QList<HlsVariant> low{variant(0, 1000, 480), variant(1, 3000, 720)};
        QTest::newRow("none above: highest bandwidth") << low << "1080p" << QStringList() << 1;
        // Without heights, the variants are ranked by bandwidth and matched to the menu by place.
        // The ranking is 5000, 2000, 800, and "720p" is second in the menu, so the 2000 variant at
        // index 0 is picked.
        const QList<HlsVariant> bare{variant(0, 2000, std::nullopt), variant(1, 5000, std::nullopt),
                                     variant(2, 800, std::nullopt)};
        const QStringList menu{"1080p", "720p", "480p"};
        QTest::newRow("no resolution: second in menu") << bare << "720p" << menu << 0;
        // "480p" is third in the menu but there are only two variants, so the place is clamped to
        // the last one, index 1.
        QTest::newRow("no resolution: clamped") << QList<HlsVariant>{variant(0, 2000, std::nullopt), variant(1, 800, std::nullopt)}
                                                << "480p" << menu << 1;
        // A label that the menu lacks has no place to map, so no variant is chosen, shown here as
        // -1.
        QTest::newRow("not in menu") << bare << "360p" << menu << -1;
    }
    void pickVariant()
    {
        QFETCH(QList<HlsVariant>, variants);
        QFETCH(QString, label);
        QFETCH(QStringList, menu);
        QFETCH(int, picked);
        const std::optional<HlsVariant> chosen = HlsVariantPlaylistService::pickVariant(variants, label, menu);
        QCOMPARE(chosen ? chosen->index : -1, picked);
    }

    // A failed fetch is kept for 600 s for that URL; another URL is fetched.
    void failedFetchIsNotRetriedForTenMinutes()
    {
        FakeClock clock;
        m_transport->on("GET", "/a/master.m3u8", FakeAnswer::text(500, "down"));
        m_transport->on("GET", "/b/master.m3u8", FakeAnswer::text(200, "#EXTM3U\n#EXT-X-STREAM-INF:BANDWIDTH=5\nv.m3u8\n"));
        HlsVariantPlaylistService playlists;
        const QString a = QStringLiteral("http://127.0.0.1:9/a/master.m3u8");
        // A 500 answer surfaces as an empty list, not as an exception. The second call must be
        // answered from memory, which the request count of 1 proves.
        QVERIFY(runTask(playlists.variantsFor(a)).isEmpty());
        QVERIFY(runTask(playlists.variantsFor(a)).isEmpty());
        QCOMPARE(m_transport->requests().size(), 1);
        QCOMPARE(runTask(playlists.variantsFor(QStringLiteral("http://127.0.0.1:9/b/master.m3u8"))).size(), 1);
        QCOMPARE(m_transport->requests().size(), 2);
        // Playlist requests must go out without the user's authorization header.
        QVERIFY(!m_transport->requests().first().headers.contains(QStringLiteral("authorization")));
        // Exactly 600000 ms later the remembered failure has lapsed, so the boundary itself
        // already allows a new request.
        clock.advance(600000);
        runTask(playlists.variantsFor(a));
        QCOMPARE(m_transport->requests().size(), 3);
    }

    // One change at a time in the whole process.
    void secondChangeDuringOneAnswersFalse()
    {
        FakeAnswer slow = FakeAnswer::text(200, "#EXTM3U\n");
        // The delayed response head keeps the first change pending long enough for the second call
        // to meet a busy service.
        slow.headDelayMs = 100;
        m_transport->on("GET", "/master.m3u8", slow);
        NewPageVideoPlayerController controller(nullptr, {});
        PlaybackManifest m;
        m.streamUrl = QStringLiteral("http://127.0.0.1:9/master.m3u8");
        m.qualities = {"auto", "720p", "480p"};
        controller.applyManifest(m);
        QCOMPARE(controller.stream().streamUrl(), m.streamUrl);
        auto &quality = locator().get<PlayerQualityService>();
        auto first = quality.changeQuality(QStringLiteral("480p"), &controller.stream(), controller.player());
        QVERIFY(quality.isBusy());
        QVERIFY(!runTask(quality.changeQuality(QStringLiteral("720p"), &controller.stream(), controller.player())));
        // The first change fails too, because the playlist has no variants. It must finish before
        // the controller leaves scope, since it was given pointers to the controller's stream and
        // player.
        QVERIFY(!runTask(std::move(first)));
        // The busy mark has to be cleared on the failing path as well, or no later change could
        // start.
        QVERIFY(!quality.isBusy());
    }

    // A menu with one real choice: the label is stored, the engine left
    // alone.
    void noRealChoiceOnlyStoresTheLabel()
    {
        NewPageVideoPlayerController controller(nullptr, {});
        PlaybackManifest m;
        m.streamUrl = QStringLiteral("http://127.0.0.1:9/master.m3u8");
        m.qualities = {"720p"};
        controller.applyManifest(m);
        auto *engine = qobject_cast<FakePlayerEngine *>(controller.player());
        // The call answers true although nothing is reopened. "720" is matched to the menu's
        // "720p", and that normalised form is what ends up stored.
        QVERIFY(runTask(
            locator().get<PlayerQualityService>().changeQuality(QStringLiteral("720"), &controller.stream(), engine)));
        QCOMPARE(controller.content().currentQualityLabel, QStringLiteral("720p"));
        QVERIFY(engine->calls().isEmpty());
        QVERIFY(m_transport->requests().isEmpty());
    }
};

QTEST_MAIN(TestPlayerQuality)
#include "tst_player_quality.moc"
