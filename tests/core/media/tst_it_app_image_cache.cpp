#include "app/core/media/app_image_cache.h"
#include "app/core/media/cached_image_rules.h"
#include "tests/support/fake_clock.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {
// A 1200 × 400 banner, the widest picture the sandbox serves.
const QString kBanner = QStringLiteral("/orvanta/images/banners/bn_501.jpg");
const QString kOtherBanner = QStringLiteral("/orvanta/images/banners/bn_502.jpg");
const QString kThirdBanner = QStringLiteral("/orvanta/images/banners/bn_503.jpg");

QString sandboxUrl(const QString &path) { return Sandbox::instance().url(0) + path; }
int requestsFor(const QString &path) { return int(Sandbox::instance().requests(0, path).size()); }
} // namespace

class TestItAppImageCache : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FakeClock> m_clock;

    AppImageCacheSettings settings() const
    {
        AppImageCacheSettings s;
        s.directory = m_dir->path();
        return s;
    }
    QImage load(AppImageCache &cache, const QString &path, std::optional<int> width)
    {
        return runTask(cache.image(sandboxUrl(path), width));
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(Sandbox::instance().isRunning(), qPrintable(Sandbox::instance().error())); }
    void init()
    {
        Sandbox::instance().reset();
        m_dir = std::make_unique<QTemporaryDir>();
        m_clock = std::make_unique<FakeClock>(QDateTime::currentDateTime());
    }
    void cleanup()
    {
        m_clock.reset();
        m_dir.reset();
    }

    // Each tier decodes at its width, never at the picture's full size;
    // `full` keeps the picture's own size.
    void decodesAtTheTierWidth_data()
    {
        QTest::addColumn<int>("tier");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::newRow("card") << int(PosterImageTier::card) << 200 << 67;
        QTest::newRow("hero") << int(PosterImageTier::hero) << 720 << 240;
        QTest::newRow("full") << int(PosterImageTier::full) << 1200 << 400;
    }
    void decodesAtTheTierWidth()
    {
        QFETCH(int, tier);
        QFETCH(int, width);
        QFETCH(int, height);
        AppImageCache cache(settings());
        const QImage image = load(cache, kBanner, CachedImage::decodeWidth(std::nullopt, PosterImageTier(tier)));
        QCOMPARE(image.size(), QSize(width, height));
    }

    // A blank URL and URLs the cache does not fetch send nothing and give no
    // picture.
    void refusedUrlsSendNothing_data()
    {
        QTest::addColumn<QString>("url");
        QTest::newRow("blank") << QStringLiteral("   ");
        QTest::newRow("file") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("credentials") << sandboxUrl(kBanner).replace(QStringLiteral("://"), QStringLiteral("://u:p@"));
    }
    void refusedUrlsSendNothing()
    {
        QFETCH(QString, url);
        AppImageCache cache(settings());
        QVERIFY(runTask(cache.image(url, 200)).isNull());
        QCOMPARE(Sandbox::instance().requests(0).size(), 0);
        QCOMPARE(cache.diskCount(), 0);
    }

    // Two views of one URL at once share one download; a failed download
    // gives a null picture and stores nothing.
    void concurrentRequestsShareOneDownload()
    {
        AppImageCache cache(settings());
        const QString url = sandboxUrl(kBanner);
        auto both = [](AppImageCache &c, QString u) -> QCoro::Task<bool> {
            auto first = c.image(u, 200);
            auto second = c.image(u, 720);
            const QImage a = co_await std::move(first);
            const QImage b = co_await std::move(second);
            co_return a.width() == 200 && b.width() == 720;
        };
        QVERIFY(runTask(both(cache, url)));
        QCOMPARE(requestsFor(kBanner), 1);

        Sandbox::instance().setAnswer(QJsonObject{{"path", kOtherBanner}, {"status", 500}});
        QVERIFY(load(cache, kOtherBanner, 200).isNull());
        QVERIFY(!cache.isOnDisk(sandboxUrl(kOtherBanner)));
    }

    // A stored object survives a new cache instance and is served from disk;
    // one older than the stale period is fetched again.
    void diskEntriesSurviveAndGoStale()
    {
        {
            AppImageCache cache(settings());
            QVERIFY(!load(cache, kBanner, 200).isNull());
        }
        QCOMPARE(requestsFor(kBanner), 1);
        {
            AppImageCache cache(settings());
            QVERIFY(cache.isOnDisk(sandboxUrl(kBanner)));
            QCOMPARE(load(cache, kBanner, 200).width(), 200);
            QCOMPARE(requestsFor(kBanner), 1);
            m_clock->setNow(m_clock->now().addSecs(14 * 24 * 3600));
            QVERIFY(!load(cache, kBanner, 300).isNull());
            QCOMPARE(requestsFor(kBanner), 1);
            m_clock->setNow(m_clock->now().addSecs(1));
            QVERIFY(!load(cache, kBanner, 400).isNull());
            QCOMPARE(requestsFor(kBanner), 2);
        }
        // The stored file is named by the URL's hash.
        QVERIFY(QFile::exists(QDir(m_dir->path())
                                  .filePath(QStringLiteral("lunaveo_posters_v1/") + AppImageCache::objectName(sandboxUrl(kBanner)))));
    }

    // Past the object bound the least recently used object goes.
    void diskBoundEvictsLeastRecentlyUsed()
    {
        AppImageCacheSettings small = settings();
        small.maxDiskObjects = 2;
        small.maxMemoryImages = 0;
        AppImageCache cache(small);
        QVERIFY(!load(cache, kBanner, 100).isNull());
        QVERIFY(!load(cache, kOtherBanner, 100).isNull());
        QVERIFY(!load(cache, kBanner, 100).isNull()); // used again: now the most recent
        QVERIFY(!load(cache, kThirdBanner, 100).isNull());
        QCOMPARE(cache.diskCount(), 2);
        QVERIFY(cache.isOnDisk(sandboxUrl(kBanner)));
        QVERIFY(!cache.isOnDisk(sandboxUrl(kOtherBanner)));
        QVERIFY(cache.isOnDisk(sandboxUrl(kThirdBanner)));
        QCOMPARE(QDir(cache.folder()).entryList({QStringLiteral("*")}, QDir::Files).size(), 3); // + index
    }

    // The memory cache holds its count and byte bounds, least recently used
    // out first, and answers a kept image without going to disk or network.
    void memoryBoundsHold()
    {
        AppImageCacheSettings small = settings();
        small.maxMemoryImages = 2;
        small.maxMemoryBytes = 130000; // two 200-wide decodes, or one 300-wide
        AppImageCache cache(small);
        QVERIFY(!load(cache, kBanner, 200).isNull());
        QVERIFY(!load(cache, kOtherBanner, 200).isNull());
        QCOMPARE(cache.memoryCount(), 2);
        QVERIFY(!load(cache, kThirdBanner, 200).isNull());
        QCOMPARE(cache.memoryCount(), 2);
        QVERIFY(cache.memoryBytes() <= small.maxMemoryBytes);
        // A wider decode does not fit beside the others: they make room.
        QVERIFY(!load(cache, kBanner, 300).isNull());
        QVERIFY(cache.memoryBytes() <= small.maxMemoryBytes);
        QCOMPARE(cache.memoryCount(), 1);
        // An image larger than the whole budget is not kept.
        QVERIFY(!load(cache, kBanner, std::nullopt).isNull());
        QVERIFY(cache.memoryBytes() <= small.maxMemoryBytes);
        QCOMPARE(requestsFor(kBanner), 1);
    }
};

QTEST_MAIN(TestItAppImageCache)
#include "tst_it_app_image_cache.moc"
