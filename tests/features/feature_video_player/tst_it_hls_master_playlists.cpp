/*
 * Runs HlsVariantPlaylistService against master playlists served by the sandbox and checks what it
 * lists and which variant it picks. Each row names a playlist folder and gives parallel lists,
 * whose entries at one position together describe one variant. The sandbox has to be up before any
 * row runs, and runTask turns each asynchronous fetch into a plain result.
 */
#include "app/features/feature_video_player/domain/player_quality_service.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"

#include <QTest>

// Master playlists as stream hosts send them, fetched over HTTP from the
// sandbox: the variants, their order, heights, bandwidths and addresses.
class TestItHlsMasterPlaylists : public QObject
{
    Q_OBJECT

    const Sandbox &sandbox = Sandbox::instance();

private Q_SLOTS:
    // When initTestCase fails, Qt Test runs none of the test functions, so a sandbox that is down
    // gives one clear error instead of a failure per row.
    void initTestCase() { QVERIFY2(sandbox.isRunning(), qPrintable(sandbox.error())); }

    void variants_data()
    {
        QTest::addColumn<QString>("playlist");
        QTest::addColumn<QList<qint64>>("bandwidths");
        // A height of -1 stands for a variant that has none.
        QTest::addColumn<QList<int>>("heights");
        // Addresses relative to the sandbox's base.
        QTest::addColumn<QStringList>("uris");
        QTest::addColumn<bool>("externalAudio");

        QTest::newRow("byte order mark and CRLF lines")
            << "bom-crlf" << QList<qint64>{2500000, 800000} << QList<int>{720, 360}
            << QStringList{"/media/hls-cases/bom-crlf/v720/index.m3u8", "/media/hls-cases/bom-crlf/v360/index.m3u8"}
            << false;
        // The reader takes the first "BANDWIDTH=" it meets, which is the
        // average one when a host writes that first.
        QTest::newRow("AVERAGE-BANDWIDTH before BANDWIDTH")
            << "average-bandwidth" << QList<qint64>{1900000, 600000} << QList<int>{1080, 480}
            << QStringList{"/media/hls-cases/average-bandwidth/v1080/index.m3u8",
                           "/media/hls-cases/average-bandwidth/v480/index.m3u8"}
            << false;
        // Variants keep the playlist's own order and are not sorted: high, low, mid, with
        // bandwidths 5000000, 1200000 and 2500000.
        QTest::newRow("no RESOLUTION")
            << "no-resolution" << QList<qint64>{5000000, 1200000, 2500000} << QList<int>{-1, -1, -1}
            << QStringList{"/media/hls-cases/no-resolution/high.m3u8", "/media/hls-cases/no-resolution/low.m3u8",
                           "/media/hls-cases/no-resolution/mid.m3u8"}
            << false;
        // The request goes to "moved", but the expected addresses lie under "relocated"; resolving
        // against the requested address would give paths under "moved".
        QTest::newRow("relative URIs behind a redirect resolve against where it led")
            << "moved" << QList<qint64>{2500000, 800000} << QList<int>{720, 360}
            << QStringList{"/media/hls-cases/relocated/deep/v720/index.m3u8", "/media/hls-cases/relocated/v360/index.m3u8"}
            << false;
        // The flag is expected on each variant of the playlist, not just on the first.
        QTest::newRow("an audio group with its own URI")
            << "audio-group" << QList<qint64>{1500000, 500000} << QList<int>{720, 360}
            << QStringList{"/media/hls-cases/audio-group/v720/index.m3u8",
                           "/media/hls-cases/audio-group/v360/index.m3u8"}
            << true;
    }
    void variants()
    {
        QFETCH(QString, playlist);
        QFETCH(QList<qint64>, bandwidths);
        QFETCH(QList<int>, heights);
        QFETCH(QStringList, uris);
        QFETCH(bool, externalAudio);

        HlsVariantPlaylistService playlists;
        const QString url = sandbox.url() + QStringLiteral("/media/hls-cases/%1/master.m3u8").arg(playlist);
        const QList<HlsVariant> variants = runTask(playlists.variantsFor(url));
        // A failed QCOMPARE leaves the function, so a wrong count ends the test before the loop
        // can index past the expected lists. The other lists of a row must be as long as
        // bandwidths.
        QCOMPARE(variants.size(), bandwidths.size());
        for (int i = 0; i < variants.size(); ++i) {
            QCOMPARE(variants.at(i).index, i);
            QCOMPARE(variants.at(i).bandwidth, bandwidths.at(i));
            QCOMPARE(variants.at(i).height.value_or(-1), heights.at(i));
            QCOMPARE(variants.at(i).uri.toString(), sandbox.url() + uris.at(i));
            QCOMPARE(variants.at(i).hasExternalAudio, externalAudio);
        }
    }

    // Without heights the menu's order picks: the second label of a
    // three-label menu is the second-highest bandwidth.
    void pickWithoutHeightsFollowsTheMenu()
    {
        HlsVariantPlaylistService playlists;
        const QList<HlsVariant> variants =
            runTask(playlists.variantsFor(sandbox.url() + QStringLiteral("/media/hls-cases/no-resolution/master.m3u8")));
        // "720p" is at position 1 of the menu. By falling bandwidth the variants are high
        // (5000000), mid (2500000) and low (1200000), so position 1 is mid. Position 1 of the
        // unsorted list would be low, so the result also shows that the ranking goes by bandwidth.
        const std::optional<HlsVariant> picked = HlsVariantPlaylistService::pickVariant(
            variants, QStringLiteral("720p"), {QStringLiteral("1080p"), QStringLiteral("720p"), QStringLiteral("480p")});
        QVERIFY(picked);
        QCOMPARE(picked->uri.path(), QStringLiteral("/media/hls-cases/no-resolution/mid.m3u8"));
    }
};

QTEST_GUILESS_MAIN(TestItHlsMasterPlaylists)
#include "tst_it_hls_master_playlists.moc"
