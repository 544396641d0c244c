/*
 * Checks how a poster tier maps to decode sizes and URL sizes, and how a poster path or id becomes
 * a full address. The rows feed resolvePosterUrl a path, an id and a tier: a usable path wins,
 * otherwise the id names a file on the image host, and with neither the result is empty. Image and
 * file bases come from shared settings, which individual tests override through DotEnv or the
 * key-value store. Setup therefore has to run again before each test.
 */
#include "app/core/media/poster_image_tier.h"
#include "platform/dotenv.h"
#include "tests/support/media_hosts.h"
#include "tests/support/temp_key_value_store.h"

#include <memory>

#include <QTest>

class TestPosterImageTier : public QObject
{
    Q_OBJECT
    std::unique_ptr<TempKeyValueStore> m_store;
private Q_SLOTS:
    // Qt Test runs this before each test function and before each data row, so a base overridden
    // by one test is set up again for the next.
    void init()
    {
        useTestMediaHosts();
        // The new store is constructed before the assignment destroys the previous one, so for a
        // moment both exist.
        m_store = std::make_unique<TempKeyValueStore>();
    }
    void cleanupTestCase()
    {
        // DotEnv is a process-wide instance, so the hosts set here would otherwise outlive the
        // test class.
        DotEnv::instance().clear();
        m_store.reset();
    }

    void tierNumbers()
    {
        QCOMPARE(posterTierDecodeWidth(PosterImageTier::thumb), std::optional<int>(120));
        QCOMPARE(posterTierDecodeHeight(PosterImageTier::card), std::optional<int>(300));
        QCOMPARE(posterTierDecodeHeight(PosterImageTier::hero), std::optional<int>(1080));
        // The full tier has no decode width, yet it still has a URL size, 600, because an address
        // by id needs a number in its path.
        QVERIFY(!posterTierDecodeWidth(PosterImageTier::full).has_value());
        QCOMPARE(posterTierUrlSize(PosterImageTier::row), 300);
        QCOMPARE(posterTierUrlSize(PosterImageTier::full), 600);
    }

    // The tier travels as a plain int column and is cast back to the enum in resolvePoster.
    void resolvePoster_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("tier");
        QTest::addColumn<QString>("expected");
        const int card = int(PosterImageTier::card);
        const int hero = int(PosterImageTier::hero);
        QTest::newRow("empty path and id") << "" << "" << card << "";
        QTest::newRow("blanks") << "   " << "  " << card << "";
        QTest::newRow("id at hero") << "" << "123" << hero << kImageHost + "/files/image/videos/600/123.jpg";
        // A blank path counts as no path, so the trimmed id is used; the card tier puts 300 in the
        // address where hero puts 600.
        QTest::newRow("id at card, trimmed") << " " << " 123 " << card << kImageHost + "/files/image/videos/300/123.jpg";
        // The slash, question mark and hash are percent-encoded, so the id can't add a path level,
        // a query or a fragment.
        QTest::newRow("id stays in its segment") << "" << "../a?b#c" << card
                                                 << kImageHost + "/files/image/videos/300/..%2Fa%3Fb%23c.jpg";
        // The path wins although an id is given too, and only its scheme changes.
        QTest::newRow("http upgraded") << "http://cdn.example/a.jpg" << "x" << card << "https://cdn.example/a.jpg";
        QTest::newRow("capital scheme upgraded") << "HTTP://cdn.example/a.jpg" << "" << card << "https://cdn.example/a.jpg";
        QTest::newRow("https kept") << " https://cdn.example/a.jpg " << "" << card << "https://cdn.example/a.jpg";
        QTest::newRow("ftp kept") << "ftp://files.example/a.jpg" << "" << card << "ftp://files.example/a.jpg";
        // A relative path also wins over the id, and it goes under the file base; the tier leaves
        // no trace in the address.
        QTest::newRow("relative") << "posters/a.jpg" << "9" << hero << kFileBase + "/orvanta/images/posters/a.jpg";
        // The blank makes the text fail the absolute-address test, so it is appended as it stands,
        // neither upgraded nor encoded.
        QTest::newRow("blank inside is not absolute") << "http://cdn.example/a b.jpg" << "" << card
                                                      << kFileBase + "/orvanta/images/http://cdn.example/a b.jpg";
    }
    // A poster path is often resolved twice (once when the layout is read,
    // once when the card asks for its picture): an address on a plain-http
    // base the app is configured with resolves to itself, while any other
    // plain-http address is still upgraded.
    void resolvingAgainOnAPlainHttpBase()
    {
        DotEnv::instance().set(QStringLiteral("IMAGE_HOST_URL"), QStringLiteral("http://sandbox.test"));
        // The trailing slash is deliberate: the expected address below has a single slash after
        // the host.
        DotEnv::instance().set(QStringLiteral("FILE_HOST_URL"), QStringLiteral("http://sandbox.test/"));
        const QString once = resolvePosterUrl(QStringLiteral("posters/a.jpg"), std::nullopt, PosterImageTier::card);
        QCOMPARE(once, QStringLiteral("http://sandbox.test/orvanta/images/posters/a.jpg"));
        QCOMPARE(resolvePosterUrl(once, std::nullopt, PosterImageTier::card), once);
        // An address by id is built on the image base, so this pair covers the other configured
        // host.
        const QString byId = resolvePosterUrl(std::nullopt, QStringLiteral("12"), PosterImageTier::card);
        QCOMPARE(resolvePosterUrl(byId, std::nullopt, PosterImageTier::card), byId);
        // The same host on another port is not the configured base, so the upgrade applies.
        QCOMPARE(resolvePosterUrl(QStringLiteral("http://sandbox.test:9090/a.jpg"), std::nullopt, PosterImageTier::card),
                 QStringLiteral("https://sandbox.test:9090/a.jpg"));
        // This host only begins with the configured name; comparing text prefixes alone would
        // wrongly leave it on plain http.
        QCOMPARE(resolvePosterUrl(QStringLiteral("http://sandbox.test.evil.example/a.jpg"), std::nullopt,
                                  PosterImageTier::card),
                 QStringLiteral("https://sandbox.test.evil.example/a.jpg"));
    }

    void resolvePoster()
    {
        QFETCH(QString, path);
        QFETCH(QString, id);
        QFETCH(int, tier);
        QFETCH(QString, expected);
        QCOMPARE(resolvePosterUrl(path, id, PosterImageTier(tier)), expected);
        // For the same arguments posterUrlOf must agree with resolvePosterUrl in every row.
        QCOMPARE(posterUrlOf(path, id, PosterImageTier(tier)), expected);
    }

    void absentArgumentsCountAsEmpty()
    {
        QCOMPARE(resolvePosterUrl(std::nullopt, std::nullopt), QString());
        // With the tier left out, the address uses size 300.
        QCOMPARE(resolvePosterUrl(std::nullopt, QStringLiteral("5")),
                 kImageHost + "/files/image/videos/300/5.jpg");
    }

    void fileBaseTrailingSlashesAreRemoved()
    {
        // The remote configuration names the file base.
        m_store->store().write(QStringLiteral("config"),
                               QStringLiteral("{\"config\":{\"fileUrl\":\"https://remote.test.invalid//\"}}"));
        QCOMPARE(resolvePosterUrl(QStringLiteral("posters/a.jpg"), std::nullopt),
                 QStringLiteral("https://remote.test.invalid/orvanta/images/posters/a.jpg"));
        // resolveImageUrl keeps the path as given, leading slash included.
        QCOMPARE(resolveImageUrl(QStringLiteral(" /p.jpg")),
                 QStringLiteral("https://remote.test.invalid/orvanta/images/ /p.jpg"));
        // An empty path still yields the bare image folder here, whereas resolvePosterUrl answers
        // an absent path and id with an empty string.
        QCOMPARE(resolveImageUrl(QString()), QStringLiteral("https://remote.test.invalid/orvanta/images/"));
    }

    // Absolute means http, https or ftp in any letter case, then a host that doesn't start with a
    // dot, more than one character after the slashes, and no white space anywhere.
    void absoluteImageUrls_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("absolute");
        QTest::newRow("https") << "https://a.b/c.jpg" << true;
        QTest::newRow("Ftp") << "Ftp://a.b" << true;
        QTest::newRow("host starts with dot") << "http://.a.b" << false;
        QTest::newRow("one character only") << "http://a" << false;
        QTest::newRow("blank") << "http://a.b/c d" << false;
        // In a regular expression a plain $ also matches before a final newline, so this row needs
        // a check that covers the whole text.
        QTest::newRow("trailing newline") << "http://a.b/c\n" << false;
        QTest::newRow("other scheme") << "file://a.b" << false;
        QTest::newRow("relative") << "posters/a.jpg" << false;
    }
    void absoluteImageUrls()
    {
        QFETCH(QString, text);
        QFETCH(bool, absolute);
        QCOMPARE(isAbsoluteImageUrl(text), absolute);
    }
};

QTEST_GUILESS_MAIN(TestPosterImageTier)
#include "tst_poster_image_tier.moc"
