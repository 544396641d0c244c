/*
 * Checks how a playback answer becomes a PlaybackManifest with its skip markers, expiry, track
 * lists and ad settings. Three rules run through the cases: the text fields tried here accept
 * other scalars in their text form, numbers and nested parts of the wrong kind throw
 * JsonTypeError, and flags react only to real booleans. The last tests cover what an ad keeps when
 * it is written and read back, and how copyWith() renews part of a manifest.
 */
#include "app/core/utils/record_json.h"
#include "app/core/models/playback_manifest.h"
#include "tests/support/record_fixtures.h"

#include <QTest>

// There is no init() here because the tests share no state: each one parses its own input.
class TestPlaybackManifest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void emptyAnswerGivesTheDefaults()
    {
        const PlaybackManifest m = PlaybackManifest::fromJson(QVariantMap());
        // This comparison alone would still pass if a default changed, since both sides would
        // change together. The checks below pin the values themselves.
        QCOMPARE(m, PlaybackManifest());
        QCOMPARE(m.sessionId, QString(""));
        QCOMPARE(m.streamType, QStringLiteral("hls"));
        QVERIFY(!m.expiresAt && !m.intro && !m.recap && !m.nextEpisode && !m.ad);
        QVERIFY(m.qualities.isEmpty() && m.subtitles.isEmpty() && m.audios.isEmpty());
        QCOMPARE(m.resumePositionSec, 0);
        QVERIFY(!m.drmRequired && !m.subscriptionActive);
    }

    void fullAnswer()
    {
        const PlaybackManifest m = PlaybackManifest::fromJson(fixtureObject("records/playback_manifest_full.json"));
        QCOMPARE(m.sessionId, QStringLiteral("sess-8f2c"));
        QCOMPARE(m.streamUrl, QStringLiteral("https://stream.example/hls/1204/master.m3u8"));
        QCOMPARE(m.expiresAt, QDateTime(QDate(2024, 3, 1), QTime(10, 15, 30, 250), Qt::UTC));
        // The list is compared in order and entry by entry, the text "null" included, so reading
        // it may neither drop nor sort anything.
        QCOMPARE(m.qualities, QStringList({"1080p", "720p", "null", "480"}));
        QCOMPARE(m.subtitles.size(), 1);
        QCOMPARE(m.subtitles.at(0).label, QStringLiteral("فارسی"));
        QCOMPARE(m.audios.size(), 2);
        QVERIFY(!m.audios.at(1).label.has_value());
        // The braces give start and end, in that order. Wrapping the marker in an optional makes
        // an absent intro fail the comparison.
        QCOMPARE(m.intro, std::optional<SkipMarker>(SkipMarker{10, 70}));
        QVERIFY(!m.recap.has_value());
        QCOMPARE(m.nextEpisode->contentId, QStringLiteral("905"));
        QCOMPARE(m.resumePositionSec, 95);
        QCOMPARE(m.seasonNumber, std::optional<qint64>(2));
        QCOMPARE(m.durationSeconds, std::optional<qint64>(2710));
        QCOMPARE(m.title, QStringLiteral("قسمت ۴"));
        QVERIFY(!m.drmRequired);           // the text "true" is not true
        QVERIFY(m.subscriptionActive);

        // The ad is dereferenced without a check, like nextEpisode above, so the fixture has to
        // contain both.
        const VideoAdConfig &ad = *m.ad;
        QCOMPARE(ad.campaignId, QStringLiteral("7"));
        QCOMPARE(ad.eventUrl, QStringLiteral("/video-ads/7/event"));
        QCOMPARE(ad.skipOffsetSec, 3);
        QCOMPARE(ad.durationSec, std::optional<qint64>(15));
        QCOMPARE(ad.provider, QStringLiteral("custom_video"));
        QCOMPARE(ad.placement, QStringLiteral("preroll"));
        QCOMPARE(ad.ctaText, QStringLiteral("مشاهده پیشنهاد"));
        QCOMPARE(ad.admobAdType, QStringLiteral("interstitial"));
        QVERIFY(ad.fallbackToAdmob);       // null counts as true
        QVERIFY(!ad.showForSubscribers);   // 1 is not true
    }

    void skipMarkers_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("start");   // -1: no marker
        QTest::addColumn<qint64>("end");
        // The casts are needed because Qt Test wants a row value to have exactly the type of its
        // column, and a plain literal is an int. A start of -1 tells skipMarkers() to expect no
        // marker; the end is then ignored.
        QTest::newRow("zero window") << QByteArray(R"({"intro": {"start": 0, "end": 0}})") << qint64(-1) << qint64(0);
        QTest::newRow("missing") << QByteArray("{}") << qint64(-1) << qint64(0);
        // A window that ends before it starts is treated as no marker, not as an error and not as
        // 5 to 10.
        QTest::newRow("reversed") << QByteArray(R"({"intro": {"start": 10, "end": 5}})") << qint64(-1) << qint64(0);
        // Both ends are cut to whole seconds, so 10.9 to 70.2 becomes 10 to 70 and not 11 to 70.
        QTest::newRow("truncated reals") << QByteArray(R"({"intro": {"start": 10.9, "end": 70.2}})") << qint64(10) << qint64(70);
        // A missing start counts as 0, which makes an end of 30 enough for a marker.
        QTest::newRow("start absent") << QByteArray(R"({"intro": {"end": 30}})") << qint64(0) << qint64(30);
        // Null is the same as missing, but a list in this place throws, as
        // valuesOfTheWrongKindFail() shows.
        QTest::newRow("null object") << QByteArray(R"({"intro": null})") << qint64(-1) << qint64(0);
    }
    void skipMarkers()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, start);
        QFETCH(qint64, end);
        const auto intro = PlaybackManifest::fromJson(jsonObject(json)).intro;
        if (start < 0) {
            QVERIFY(!intro.has_value());
        } else {
            QCOMPARE(intro->start, start);
            QCOMPARE(intro->end, end);
        }
    }

    // Numbers are never read out of text or booleans, and a fault deep inside a marker, a track or
    // the ad makes the whole manifest fail. Callers get a complete manifest or an exception.
    void valuesOfTheWrongKindFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("resume as text") << QByteArray(R"({"resume_position_sec": "95"})");
        QTest::newRow("resume as boolean") << QByteArray(R"({"resume_position_sec": true})");
        QTest::newRow("season as text") << QByteArray(R"({"season_number": "2"})");
        QTest::newRow("marker start as text") << QByteArray(R"({"recap": {"start": "1", "end": 9}})");
        QTest::newRow("stream a text") << QByteArray(R"({"stream": "x"})");
        QTest::newRow("intro a list") << QByteArray(R"({"intro": []})");
        QTest::newRow("qualities a text") << QByteArray(R"({"qualities": "720p"})");
        QTest::newRow("subtitles an object") << QByteArray(R"({"subtitles": {}})");
        QTest::newRow("audio element a number") << QByteArray(R"({"audios": [1]})");
        QTest::newRow("subscription status a boolean") << QByteArray(R"({"user_subscription_status": true})");
        QTest::newRow("ad a text") << QByteArray(R"({"ad": "none"})");
        QTest::newRow("ad skip offset as text") << QByteArray(R"({"ad": {"skip_offset_sec": "5"}})");
        // Null is accepted for tracking_urls, see adEventPath_data(); an empty list is not.
        QTest::newRow("ad tracking a list") << QByteArray(R"({"ad": {"tracking_urls": []}})");
    }
    void valuesOfTheWrongKindFail()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(JsonTypeError, PlaybackManifest::fromJson(jsonObject(json)));
    }

    void textFieldsTakeTheTextForm()
    {
        const auto m = PlaybackManifest::fromJson(jsonObject(R"({"session_id": 42, "playback_token": 4.5, "title": true})"));
        QCOMPARE(m.sessionId, QStringLiteral("42"));
        QCOMPARE(m.playbackToken, QStringLiteral("4.5"));
        QCOMPARE(m.title, QStringLiteral("true"));
        // Truncation goes towards zero, so -3.9 becomes -3 where rounding down would give -4. A
        // negative position is also not raised to 0.
        QCOMPARE(PlaybackManifest::fromJson(jsonObject(R"({"resume_position_sec": -3.9})")).resumePositionSec, -3);
    }

    void expiry_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");  // invalid: no expiry
        const QDate day(2024, 3, 1);
        QTest::newRow("empty") << "" << QDateTime();
        QTest::newRow("zulu") << "2024-03-01T10:15:30Z" << QDateTime(day, QTime(10, 15, 30), Qt::UTC);
        // The offset is converted to UTC: 10:15:30 less 3:30 is 06:45:30. In the next row -0100
        // adds an hour and gives 11:15:30.
        QTest::newRow("offset") << "2024-03-01T10:15:30+03:30" << QDateTime(day, QTime(6, 45, 30), Qt::UTC);
        QTest::newRow("negative offset, compact") << "20240301T101530-0100" << QDateTime(day, QTime(11, 15, 30), Qt::UTC);
        // QDateTime holds milliseconds, so .123456 is cut to 123.
        QTest::newRow("fraction") << "2024-03-01 10:15:30.123456Z" << QDateTime(day, QTime(10, 15, 30, 123), Qt::UTC);
        // Without a zone the text is taken as local time, and a date alone as local midnight.
        QTest::newRow("local time") << "2024-03-01T10:15:30" << QDateTime(day, QTime(10, 15, 30), Qt::LocalTime);
        QTest::newRow("date only") << "2024-03-01" << QDateTime(day, QTime(0, 0), Qt::LocalTime);
        // Text that is no date gives no expiry and does not throw, since the value is of the right
        // kind.
        QTest::newRow("not a date") << "tomorrow" << QDateTime();
        // An impossible month must be refused, not carried over into January 2025.
        QTest::newRow("month 13") << "2024-13-01T00:00:00Z" << QDateTime();
    }
    void expiry()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        // The expiry sits inside the "stream" object of the answer, so the text is wrapped in two
        // maps.
        QVariantMap stream;
        stream.insert("expires_at", text);
        QVariantMap json;
        json.insert("stream", stream);
        const auto expiresAt = PlaybackManifest::fromJson(json).expiresAt;
        if (!expected.isValid()) {
            QVERIFY(!expiresAt.has_value());
        } else {
            QVERIFY(expiresAt.has_value());
            QCOMPARE(*expiresAt, expected);
            // QDateTime compares instants, so on a machine whose zone is UTC a local time and a
            // UTC time would be equal. The time spec is therefore checked on its own.
            QCOMPARE(expiresAt->timeSpec(), expected.timeSpec());
        }
    }

    void adEventPath_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("eventUrl");  // "<none>" for absent
        QTest::newRow("no campaign, no tracking") << QByteArray(R"({"title": "x"})") << "<none>";
        QTest::newRow("campaign number") << QByteArray(R"({"campaign_id": 7})") << "/video-ads/7/event";
        // An event path given by the answer wins over the one built from the campaign id. A null
        // one, in the next row, falls back to the built path.
        QTest::newRow("tracking event wins") << QByteArray(R"({"campaign_id": 7, "tracking_urls": {"event": "/e/1"}})")
                                             << "/e/1";
        QTest::newRow("null tracking event") << QByteArray(R"({"campaign_id": "c9", "tracking_urls": {"event": null}})")
                                             << "/video-ads/c9/event";
        QTest::newRow("null campaign") << QByteArray(R"({"campaign_id": null, "tracking_urls": null})") << "<none>";
        // An empty id would leave an empty segment in the path, so no address is built at all.
        QTest::newRow("empty campaign") << QByteArray(R"({"campaign_id": ""})") << "<none>";
        // Placed in the path, ".." would turn /video-ads/../event into /event, so this id gives no
        // address.
        QTest::newRow("campaign that walks up") << QByteArray(R"({"campaign_id": ".."})") << "<none>";
        // The id must stay a single path segment. The slash becomes %2F and the question mark %3F,
        // otherwise they would add a segment and start a query.
        QTest::newRow("campaign with a slash and a query") << QByteArray(R"({"campaign_id": "a/b?x"})")
                                                           << "/video-ads/a%2Fb%3Fx/event";
    }
    void adEventPath()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, eventUrl);
        QCOMPARE(VideoAdConfig::fromJson(jsonObject(json)).eventUrl.value_or(QStringLiteral("<none>")), eventUrl);
    }

    void adFlags_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("fallbackToAdmob");
        QTest::addColumn<bool>("showForSubscribers");
        // The two flags lean in opposite directions. The fallback is on unless the value is the
        // boolean false, and showing to subscribers is off unless it is the boolean true. Hence
        // the text "false" and the number 0 both leave the fallback on.
        QTest::newRow("absent") << QByteArray("{}") << true << false;
        QTest::newRow("false and true") << QByteArray(R"({"fallback_to_admob": false, "show_for_subscribers": true})")
                                        << false << true;
        QTest::newRow("texts") << QByteArray(R"({"fallback_to_admob": "false", "show_for_subscribers": "true"})")
                               << true << false;
        QTest::newRow("numbers") << QByteArray(R"({"fallback_to_admob": 0, "show_for_subscribers": 1})") << true << false;
    }
    void adFlags()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, fallbackToAdmob);
        QFETCH(bool, showForSubscribers);
        const VideoAdConfig ad = VideoAdConfig::fromJson(jsonObject(json));
        QCOMPARE(ad.fallbackToAdmob, fallbackToAdmob);
        QCOMPARE(ad.showForSubscribers, showForSubscribers);
    }

    void adWrittenAndReadBack()
    {
        const VideoAdConfig ad = VideoAdConfig::fromJson(jsonObject(
            R"({"campaign_id": "c1", "tracking_urls": {"event": "/custom"}, "fallback_to_admob": false, "duration_sec": 20})"));
        const QJsonObject json = ad.toJson();
        // Fields without a value are counted too, because they are written as null, as video_url
        // shows.
        QCOMPARE(json.size(), 18);
        QVERIFY(!json.contains("tracking_urls"));
        QVERIFY(json.value("video_url").isNull());
        // The input gave no skip offset, so this is the default of 5, written out like a value
        // that was sent.
        QCOMPARE(json.value("skip_offset_sec").toInt(), 5);
        const VideoAdConfig back = VideoAdConfig::fromJson(reread(json));
        QCOMPARE(back.eventUrl, QStringLiteral("/video-ads/c1/event"));  // the event path is not written
        VideoAdConfig expected = ad;
        // The event path is the one field expected to change, from "/custom" to the path built
        // from the campaign id. Taking it over lets a single comparison cover the rest.
        expected.eventUrl = back.eventUrl;
        QCOMPARE(back, expected);
    }

    void copyWithReplacesOnlyWhatIsGiven()
    {
        const PlaybackManifest m = PlaybackManifest::fromJson(fixtureObject("records/playback_manifest_full.json"));
        // The arguments are the expiry, the token and the stream address, in that order, and
        // nullopt keeps the current value. It follows that copyWith() can't remove an expiry, only
        // replace it.
        const PlaybackManifest renewed = m.copyWith(std::nullopt, QStringLiteral("tok-2"));
        QCOMPARE(renewed.playbackToken, QStringLiteral("tok-2"));
        QCOMPARE(renewed.streamUrl, m.streamUrl);
        QCOMPARE(renewed.expiresAt, m.expiresAt);
        QCOMPARE(renewed.sessionId, m.sessionId);

        const QDateTime later(QDate(2024, 3, 2), QTime(0, 0), Qt::UTC);
        const PlaybackManifest swapped = m.copyWith(later, std::nullopt, QStringLiteral("https://stream.example/b.m3u8"));
        QCOMPARE(swapped.expiresAt, later);
        QCOMPARE(swapped.playbackToken, m.playbackToken);
        QCOMPARE(swapped.streamUrl, QStringLiteral("https://stream.example/b.m3u8"));
        // Parts that copyWith() has no argument for in these calls, such as the ad, have to be
        // carried over unchanged.
        QCOMPARE(swapped.ad, m.ad);
        QCOMPARE(m.copyWith(), m);
    }
};

QTEST_GUILESS_MAIN(TestPlaybackManifest)
#include "tst_playback_manifest.moc"
