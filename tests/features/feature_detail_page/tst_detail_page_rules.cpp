/*
 * Checks the decision functions behind a title page by calling them with small inputs and
 * comparing the returned values. Most of the larger checks are table-driven: a slot ending in
 * _data declares columns and named rows, and Qt Test runs the slot of the same name once per row,
 * where QFETCH and QTEST read the columns by name. Two helpers build the inputs, one a title with
 * a fixed tag, the other a list of seasons with numbered episodes. The slots keep no state between
 * them, so they can run alone and in any order.
 */
#include "app/core/media/poster_image_tier.h"
#include "app/core/routes/detail_route.h"
#include "app/features/feature_critism/data_sender_critism.h"
#include "app/features/feature_detail_page/presentation/detail_page_rules.h"
#include "tests/support/test_metatypes.h"

#include <QTest>

using namespace DetailPageRules;
using namespace DetailRoute;

namespace {
// Builds a title whose tag is t1, which the expected addresses, share texts and resume keys below
// contain. The access class is left unset unless one is passed, so a call with the type alone
// tests a title without an access class, which is a different case from one marked free.
Video typed(const std::optional<QString> &type, std::optional<VideoTypeEnum> access = std::nullopt)
{
    Video video;
    video.tag = QStringLiteral("t1");
    video.title = QStringLiteral("عنوان");
    video.type = type;
    // Testing the optional itself, not its value, keeps an explicit class apart from an absent
    // one, whatever number the enumerator has.
    if (access)
        video.video_type = VideoType{access};
    return video;
}

// Makes one season per count and gives its episodes ids of the form season-episode, both from
// zero. For {10, 8, 12} the fifth episode of the third season gets "2-4", so a test can tell from
// an id where an episode came from.
QList<Eposiod> seasonsOf(const QList<int> &counts)
{
    QList<Eposiod> seasons;
    for (int count : counts) {
        Eposiod season;
        // The episode list is created even for a count of 0, so such a season has a present but
        // empty list.
        season.episoids.emplace();
        for (int i = 0; i < count; ++i) {
            EpisoidsData episode;
            // The season is appended after its episodes are made, so the size of the list is still
            // the index of the season being built.
            episode.id = QString::number(seasons.size()) + QLatin1Char('-') + QString::number(i);
            season.episoids->append(episode);
        }
        seasons.append(season);
    }
    return seasons;
}
} // namespace

// The decisions of the title page's views.
class TestDetailPageRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows sit on both sides of the two limits: 600 is still mobile and 601 is tablet, 1199 is
    // still tablet and 1200 is desktop. The classes travel through the table as ints.
    void widthClasses_data()
    {
        QTest::addColumn<qreal>("width");
        QTest::addColumn<int>("cls");
        QTest::newRow("600") << 600.0 << int(WidthClass::mobile);
        QTest::newRow("601") << 601.0 << int(WidthClass::tablet);
        QTest::newRow("1199") << 1199.0 << int(WidthClass::tablet);
        QTest::newRow("1200") << 1200.0 << int(WidthClass::desktop);
    }
    void widthClasses()
    {
        QFETCH(qreal, width);
        QFETCH(int, cls);
        QCOMPARE(int(widthClassOf(width)), cls);
    }

    // The limit is exclusive: 919 stacks and 920 does not. With the first argument false even 700
    // does not stack, so the width alone never decides.
    void tabletStacksBelow920()
    {
        QVERIFY(isStacked(true, 919));
        QVERIFY(!isStacked(true, 920));
        QVERIFY(!isStacked(false, 700));
    }

    // The rows fix the order of sources for the three values: a usable argument comes first, then
    // the location, where the tag is read from the path and the other two from the query. An empty
    // string in the last three columns means that no source gave a value.
    void routeValues_data()
    {
        QTest::addColumn<QVariantMap>("arguments");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("pic");
        QTest::addColumn<QString>("hero");
        // All three values are present in both sources here, so the row shows the arguments
        // winning over zz, q.jpg and x. The blanks around the tag are trimmed as well.
        QTest::newRow("argument wins") << QVariantMap{{"tag", " a1 "}, {"pic", "p.jpg"}, {"heroTag", "h"}}
                                       << "/detail/zz?pic=q.jpg&hero=x" << "a1" << "p.jpg" << "h";
        // An argument of blanks is empty once trimmed and then counts as not given, so the tag
        // comes from the path.
        QTest::newRow("blank argument falls back to the path")
            << QVariantMap{{"tag", "   "}} << "/detail/b2" << "b2" << "" << "";
        QTest::newRow("escaped blank") << QVariantMap() << "/detail/a%20b" << "a b" << "" << "";
        QTest::newRow("escaped persian") << QVariantMap() << "/detail/%D9%81" << QString::fromUtf8("ف") << "" << "";
        // %zz is not a hexadecimal escape. The segment is then kept as it was written instead of
        // being decoded in part or dropped.
        QTest::newRow("malformed escape stays raw") << QVariantMap() << "/detail/a%zzb" << "a%zzb" << "" << "";
        // %FF is a well-formed escape, but the byte 0xFF cannot occur in UTF-8. The raw segment is
        // kept, so no replacement character gets into a tag.
        QTest::newRow("not utf-8 stays raw") << QVariantMap() << "/detail/a%FF" << "a%FF" << "" << "";
        // The query calls the value hero while the resulting map calls it heroTag. The escaped
        // slash in img%2F1.jpg is decoded on the way.
        QTest::newRow("link: hero and pic from the query")
            << QVariantMap() << "/detail/c3?pic=img%2F1.jpg&hero=card-7" << "c3" << "img/1.jpg" << "card-7";
        QTest::newRow("pic argument before the query")
            << QVariantMap{{"pic", "arg.jpg"}} << "/detail/c3?pic=query.jpg" << "c3" << "arg.jpg" << "";
        // The key is in the map but holds an invalid QVariant. Testing for the key alone would let
        // it hide the value from the query.
        QTest::newRow("null argument counts as absent")
            << QVariantMap{{"heroTag", QVariant()}} << "/detail/c3?hero=q" << "c3" << "" << "q";
    }
    // A key that is not in the result reads as an empty string through value().toString(), so
    // these comparisons do not tell an absent key from an empty value.
    void routeValues()
    {
        QFETCH(QVariantMap, arguments);
        QFETCH(QString, location);
        const QVariantMap out = screenArguments(location, arguments);
        QTEST(out.value("tag").toString(), "tag");
        QTEST(out.value("pic").toString(), "pic");
        QTEST(out.value("heroTag").toString(), "hero");
    }

    // Tags that begin with gp_ or mb_ take the plain image address of their thumbnail, while other
    // tags go through the poster rule at the hero size. The expected addresses come from the same
    // resolvers the page can use, so the test fixes which rule is chosen and hardly anything about
    // the hosts.
    void heroImageUrl()
    {
        Video video = typed(QStringLiteral("video"));
        video.thumbnail_1x = QStringLiteral("posters/a.jpg");
        for (const char *tag : {"gp_1", "mb_1"}) {
            video.tag = QLatin1String(tag);
            QCOMPARE(detailHeroImageUrl(video), resolveImageUrl(QStringLiteral("posters/a.jpg")));
        }
        video.tag = QStringLiteral("t1");
        QCOMPARE(detailHeroImageUrl(video), resolvePosterUrl(video.thumbnail_1x, video.tag, PosterImageTier::hero));
        // Without a thumbnail only the poster rule has an address: the image
        // host's hero size for the tag.
        video.thumbnail_1x = QString();
        // A null string in the thumbnail gives the same address as no thumbnail at all. The next
        // check makes sure the tag really is part of that address.
        QCOMPARE(detailHeroImageUrl(video), resolvePosterUrl(std::nullopt, video.tag, PosterImageTier::hero));
        QVERIFY(detailHeroImageUrl(video).contains(QStringLiteral("/t1.jpg")));
        // A prefixed tag keeps to the plain rule even without a thumbnail, so it gets the result
        // for an empty path and no address made from the tag.
        video.tag = QStringLiteral("mb_1");
        QCOMPARE(detailHeroImageUrl(video), resolveImageUrl(QString()));
    }

    // Both functions take the leading kind word off a title, so "فیلم آغاز" becomes "آغاز". They
    // part ways when nothing would remain: the info title keeps the word and stays empty for an
    // absent title, while the hero falls back to a general heading in both cases.
    void titles()
    {
        QCOMPARE(infoDisplayTitle(QStringLiteral("فیلم")), std::optional<QString>(QStringLiteral("فیلم")));
        QCOMPARE(heroDisplayTitle(QStringLiteral("فیلم")), QStringLiteral("جزئیات عنوان"));
        QCOMPARE(infoDisplayTitle(QStringLiteral("فیلم آغاز")), std::optional<QString>(QStringLiteral("آغاز")));
        QCOMPARE(heroDisplayTitle(QStringLiteral("سریال آغاز")), QStringLiteral("آغاز"));
        QVERIFY(!infoDisplayTitle(std::nullopt));
        QCOMPARE(heroDisplayTitle(std::nullopt), QStringLiteral("جزئیات عنوان"));
    }

    // The fields are filled in step by step on one title, so each check adds to the one before. A
    // 1440 source alone gives no label, 720 gives 720p, and 2160 wins over the 720 that is still
    // set.
    void quality()
    {
        Video video = typed(QStringLiteral("video"));
        video.quality_1440 = QStringLiteral("x.m3u8");
        QCOMPARE(bestQualityLabel(video), QString());
        video.quality_720 = QStringLiteral("y.m3u8");
        QCOMPARE(bestQualityLabel(video), QStringLiteral("720p"));
        video.quality_2160 = QStringLiteral("z.m3u8");
        QCOMPARE(bestQualityLabel(video), QStringLiteral("4K"));
    }

    // One raw rating feeds three displays with different rules, so none of them can be worked out
    // from another. The text is parsed and rounded to one decimal, the chip has its own condition,
    // and the pill repeats the raw string.
    void imdb_data()
    {
        QTest::addColumn<std::optional<QString>>("imdb");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("mobileChip");
        QTest::addColumn<QString>("pill"); // "" when none
        QTest::newRow("7") << std::optional<QString>("7") << "7.0" << true << "IMDb 7";
        // The text trims and rounds 8.26 to 8.3. The pill does not trim, which is why two blanks
        // follow IMDb and one stands at the end.
        QTest::newRow("blanks around") << std::optional<QString>(" 8.26 ") << "8.3" << true << "IMDb  8.26 ";
        // An unreadable rating shows as 0.0 and still gets a chip, whereas the row for "0" has the
        // same text and no chip. The chip's condition therefore cannot be a test of the parsed
        // number alone.
        QTest::newRow("abc") << std::optional<QString>("abc") << "0.0" << true << "IMDb abc";
        QTest::newRow("0") << std::optional<QString>("0") << "0.0" << false << "IMDb 0";
        QTest::newRow("absent") << std::optional<QString>() << "0.0" << false << "";
    }
    // The pill is looked up by its kind, so its position among the others does not matter. If
    // there is none, the null string left in shown compares equal to the empty column.
    void imdb()
    {
        QFETCH(std::optional<QString>, imdb);
        QFETCH(QString, pill);
        QTEST(imdbText(imdb), "text");
        QTEST(showsImdbChip(imdb), "mobileChip");
        Video video = typed(QStringLiteral("video"));
        video.imdb = imdb;
        QString shown;
        for (const Pill &p : heroPills(video)) {
            if (p.kind == QLatin1String("imdb"))
                shown = p.label;
        }
        QCOMPARE(shown, pill);
    }

    // A paid title gets no special pill although it is not free; of the two classes tried, premium
    // alone adds one. The kinds are compared as a list, so their order counts too, and the kind
    // pill has to stay first.
    void specialPillOnlyForPremium()
    {
        const auto kinds = [](const Video &v) {
            QStringList out;
            for (const Pill &p : heroPills(v))
                out << p.kind;
            return out;
        };
        QCOMPARE(kinds(typed(QStringLiteral("video"), VideoTypeEnum::premium)), QStringList({"kind", "special"}));
        QCOMPARE(kinds(typed(QStringLiteral("video"), VideoTypeEnum::paid)), QStringList({"kind"}));
        QCOMPARE(heroPills(typed(QStringLiteral("session"))).first().label, QStringLiteral("سریال"));
    }

    // The flag changes both the limit and the treatment of blanks. With it set, the first four
    // entries are taken as they are, blank one included; without it, blanks are dropped first and
    // up to eight of the nine remaining tags are shown, so "i" is cut off.
    void tagsAndInfoRows()
    {
        Video video = typed(QStringLiteral("video"));
        video.tag_data = QStringList{" ", "a", "b", "c", "d", "e", "f", "g", "h", "i"};
        QCOMPARE(tagChips(video, true), QStringList({" ", "a", "b", "c"}));
        QCOMPARE(tagChips(video, false), QStringList({"a", "b", "c", "d", "e", "f", "g", "h"}));
        // The tag, the title and the tag list add no rows to the panel: with nothing else set, the
        // kind is the single row.
        const auto rows = infoPanelRows(video);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().first, QStringLiteral("نوع"));
        QCOMPARE(rows.first().second, QStringLiteral("فیلم"));
        // The year adds a second row, while a view count of blanks adds none, so the total is 2
        // and not 3.
        video.year = QStringLiteral("1402");
        video.view = QStringLiteral("  ");
        QCOMPARE(infoPanelRows(video).size(), 2);
    }

    // A free title plays for anybody. Premium, paid and unclassified titles play for a premium
    // user and show the offer to others, so an absent class is treated as restricted and not as
    // free.
    void playVariants_data()
    {
        QTest::addColumn<int>("access"); // -1: absent
        QTest::addColumn<bool>("premium");
        QTest::addColumn<int>("variant");
        const int play = int(PlayVariant::play), offer = int(PlayVariant::premiumOffer);
        QTest::newRow("free, guest") << int(VideoTypeEnum::free) << false << play;
        QTest::newRow("free, premium") << int(VideoTypeEnum::free) << true << play;
        QTest::newRow("premium title, other user") << int(VideoTypeEnum::premium) << false << offer;
        QTest::newRow("premium title, premium user") << int(VideoTypeEnum::premium) << true << play;
        QTest::newRow("paid title, other user") << int(VideoTypeEnum::paid) << false << offer;
        QTest::newRow("paid title, premium user") << int(VideoTypeEnum::paid) << true << play;
        QTest::newRow("no access class, guest") << -1 << false << offer;
        QTest::newRow("no access class, premium user") << -1 << true << play;
    }
    void playVariants()
    {
        QFETCH(int, access);
        QFETCH(bool, premium);
        QFETCH(int, variant);
        // The table stores the class as an int, and -1 is turned back into an empty optional here.
        // Without that step the cast would make an enumerator that does not exist.
        const Video video = typed(QStringLiteral("video"), access < 0 ? std::nullopt
                                                                      : std::optional<VideoTypeEnum>(VideoTypeEnum(access)));
        QCOMPARE(int(playVariant(video, premium)), variant);
        // The label is checked through the variant just computed, so the wording and the decision
        // cannot drift apart.
        QCOMPARE(playLabel(playVariant(video, premium), false),
                 variant == int(PlayVariant::play) ? QStringLiteral("تماشای فیلم") : QStringLiteral("برای کاربران بی‌نهایت"));
    }

    // The type, the desktop flag and the v2 flag together choose the list. Download appears on
    // cards and not in the desktop hero, party needs v2, and a session has no play button: it gets
    // start in the hero and just the common three on a card. An unknown or absent type also gets
    // the common three.
    void buttonsByType_data()
    {
        QTest::addColumn<std::optional<QString>>("type");
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<bool>("v2");
        QTest::addColumn<QStringList>("buttons");
        const QStringList common{"like", "bookmark", "share"};
        QTest::newRow("movie card v2") << std::optional<QString>("movie") << false << true
                                       << (QStringList{"play"} + common + QStringList{"party", "download"});
        QTest::newRow("video card legacy") << std::optional<QString>("video") << false << false
                                           << (QStringList{"play"} + common + QStringList{"download"});
        QTest::newRow("session card v2") << std::optional<QString>("session") << false << true << common;
        QTest::newRow("other card") << std::optional<QString>("clip") << false << true << common;
        QTest::newRow("movie hero v2") << std::optional<QString>("movie") << true << true
                                       << (QStringList{"play"} + common + QStringList{"party"});
        QTest::newRow("video hero legacy") << std::optional<QString>("video") << true << false
                                           << (QStringList{"play"} + common);
        QTest::newRow("session hero v2") << std::optional<QString>("session") << true << true
                                         << (QStringList{"start"} + common);
        QTest::newRow("other hero") << std::optional<QString>() << true << true << common;
    }
    // The names are compared as a list, so a change in the order of the buttons fails just like an
    // added or lost one.
    void buttonsByType()
    {
        QFETCH(std::optional<QString>, type);
        QFETCH(bool, desktop);
        QFETCH(bool, v2);
        QTEST(actionButtons(type, desktop, v2), "buttons");
    }

    // The slot has the same name as the function under test. Inside the class the plain name would
    // find the slot, so the calls need the namespace in front; the same holds for cleanDescription
    // and commentsBody below.
    void shareText()
    {
        Video video = typed(QStringLiteral("video"));
        video.title = QStringLiteral("آغاز");
        video.thumbnail_1x = QStringLiteral("p/1 a.jpg");
        // The thumbnail path is escaped as a query value: "p/1 a.jpg" turns into p%2F1%20a.jpg,
        // slash included. Otherwise the blank could end the link early in a message.
        QCOMPARE(DetailPageRules::shareText(video, QStringLiteral("https://w.test")),
                 QStringLiteral("آغاز \n/detail/t1?type=video&pic=p%2F1%20a.jpg\n\n دانلود اپلیکیشن Lunaveo! از لینک زیر \n https://w.test"));
        // With neither a type nor a picture the query disappears together with its question mark,
        // and the link ends after the tag.
        video.type.reset();
        video.thumbnail_1x = QString();
        QCOMPARE(DetailPageRules::shareText(video, QStringLiteral("https://w.test")),
                 QStringLiteral("آغاز \n/detail/t1\n\n دانلود اپلیکیشن Lunaveo! از لینک زیر \n https://w.test"));
    }

    // Several rows depend on the order in which the text is processed: tags go first, entities are
    // decoded afterwards, and blanks are tidied at the end. Moving a step changes results even if
    // the step itself stays the same.
    void cleanDescription_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("clean");
        // The paragraphs end up one empty line apart, and no line feeds are left before the first
        // or after the last one.
        QTest::newRow("paragraphs") << "<p>A</p><p>B</p>" << "A\n\nB";
        QTest::newRow("br") << "Line one<br/>Line two" << "Line one\nLine two";
        QTest::newRow("BR any case") << "Line one<BR >Line two" << "Line one\nLine two";
        QTest::newRow("inline tag") << "<b>bold</b> text" << "bold text";
        QTest::newRow("nbsp") << "a&nbsp;&nbsp;b" << "a b";
        QTest::newRow("numeric") << "&#1587;&#x644;&#1575;&#x645;" << QStringLiteral("\u0633\u0644\u0627\u0645");
        // Tags are removed before entities are decoded, so a tag that comes into being by decoding
        // is left in the text.
        QTest::newRow("produced tag stays") << "&lt;br&gt;" << "<br>";
        // Whatever stands between < and > counts as a tag, even in ordinary prose. " y and z "
        // goes with the two signs, and the two blanks left over become one.
        QTest::newRow("lt to gt is a tag") << "x < y and z > w" << "x w";
        // The ampersand is decoded before the quote, so &amp;quot; first becomes &quot; and then a
        // quotation mark. In the next row &nbsp; appears too late to be replaced, which places the
        // ampersand after the nbsp step.
        QTest::newRow("escaped quot") << "&amp;quot;" << "\"";
        QTest::newRow("escaped nbsp") << "&amp;nbsp;" << "&nbsp;";
        QTest::newRow("space before punctuation") << "Hello , world !" << "Hello, world!";
        QTest::newRow("persian punctuation") << QStringLiteral("سلام \u060C خوبی \u061F")
                                             << QStringLiteral("سلام\u060C خوبی\u061F");
        // Blanks next to line feeds are dropped, and the four line feeds that then follow one
        // another shrink to two.
        QTest::newRow("four line feeds") << "a  \n \n\n\n  b" << "a\n\nb";
        QTest::newRow("crlf") << "a\r\nb\rc" << "a\nb\nc";
        // Number entities accept ASCII digits alone. A pattern in which a digit is any Unicode
        // digit would wrongly match this text.
        QTest::newRow("persian digits are not numbers") << QStringLiteral("&#\u06F1\u06F2;") << QStringLiteral("&#\u06F1\u06F2;");
        QTest::newRow("nul stays") << "a&#0;b" << "a&#0;b";
        // 55357 is 0xD83D, half of a surrogate pair and not a character by itself. Decoding it
        // would put an unpaired surrogate into the string.
        QTest::newRow("surrogate stays") << "a&#55357;b" << "a&#55357;b";
        QTest::newRow("hex surrogate stays") << "a&#xD800;b" << "a&#xD800;b";
        // 0x110000 is one above the last code point, 0x10FFFF; the next row has the same number in
        // decimal, 1114112.
        QTest::newRow("beyond unicode stays") << "a&#x110000;b" << "a&#x110000;b";
        QTest::newRow("decimal beyond unicode stays") << "a&#1114112;b" << "a&#1114112;b";
        // Decimal and hexadecimal differ once the number no longer fits 64 bits: the decimal
        // entity turns into a blank, while the hexadecimal one in the next row stays as written.
        QTest::newRow("decimal past 64 bits is a blank") << "a&#99999999999999999999;b" << "a b";
        QTest::newRow("hex past 64 bits stays") << "a&#x1FFFFFFFFFFFFFFFF;b" << "a&#x1FFFFFFFFFFFFFFFF;b";
        // 128512 is 0x1F600, beyond 16 bits, so the result has to be a surrogate pair of two
        // QChars and not one truncated unit.
        QTest::newRow("astral") << "&#128512;" << QString::fromUcs4(U"\U0001F600", 1);
    }
    void cleanDescription()
    {
        QFETCH(QString, raw);
        QTEST(DetailPageRules::cleanDescription(raw), "clean");
    }

    // The stored indexes count from zero and are checked against seasons of 10, 8 and 12 episodes.
    // Season 2 with episode 11 is thus the last valid position, and season 1 with episode 8 is
    // just past the end. A bad value voids the whole position; it is not moved to the nearest
    // valid one.
    void resume_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("season"); // -1: none
        QTest::addColumn<int>("episode");
        QTest::newRow("text values") << QVariant(QVariantMap{{"season", "1"}, {"episode", "0"}}) << 1 << 0;
        QTest::newRow("integers") << QVariant(QVariantMap{{"season", 2}, {"episode", 11}}) << 2 << 11;
        QTest::newRow("season out of range") << QVariant(QVariantMap{{"season", 5}, {"episode", 2}}) << -1 << 0;
        QTest::newRow("episode out of range") << QVariant(QVariantMap{{"season", 1}, {"episode", 8}}) << -1 << 0;
        QTest::newRow("negative") << QVariant(QVariantMap{{"season", -1}, {"episode", 0}}) << -1 << 0;
        QTest::newRow("unparsable") << QVariant(QVariantMap{{"season", "x"}, {"episode", 0}}) << -1 << 0;
        // A string that contains JSON is not parsed: the stored value must already be a map.
        QTest::newRow("not a map") << QVariant(QStringLiteral("{\"season\":0}")) << -1 << 0;
        QTest::newRow("absent") << QVariant() << -1 << 0;
    }
    void resume()
    {
        QFETCH(QVariant, stored);
        QFETCH(int, season);
        QFETCH(int, episode);
        const auto found = readResume(stored, seasonsOf({10, 8, 12}));
        if (season < 0) {
            QVERIFY(!found);
            return;
        }
        QVERIFY(found);
        // The extra parentheses keep the comma inside the braces from being read by the macro as a
        // separator between its arguments.
        QCOMPARE(*found, (Resume{season, episode}));
    }

    // The common tag takes precedence over the title's own tag, so titles with the same common tag
    // share one stored position. With neither, the key is the bare prefix and the function still
    // returns normally.
    void resumeKey()
    {
        Video video = typed(QStringLiteral("session"));
        QCOMPARE(seriesResumeKey(video), QStringLiteral("series_resume_t1"));
        video.common_tag = QStringLiteral("c9");
        QCOMPARE(seriesResumeKey(video), QStringLiteral("series_resume_c9"));
        video.common_tag.reset();
        video.tag.reset();
        QCOMPARE(seriesResumeKey(video), QStringLiteral("series_resume_"));
    }

    // The flat index is the number of episodes in the earlier seasons plus the index in the season
    // itself: 10 + 8 + 4 = 22. Looking up entry 22 in the flattened list and finding id 2-4 shows
    // that both functions count in the same order.
    void flatIndexAcrossSeasons()
    {
        const QList<Eposiod> seasons = seasonsOf({10, 8, 12});
        QCOMPARE(flattenEpisodes(seasons).size(), 30);
        QCOMPARE(flatIndex(seasons, 2, 4), 22);
        QCOMPARE(flattenEpisodes(seasons).at(22).id, std::optional<QString>(QStringLiteral("2-4")));
        QCOMPARE(flatIndex(seasons, 0, 0), 0);
        // A season without episodes adds nothing.
        QCOMPARE(flatIndex(seasonsOf({10, 0, 8, 12}), 3, 4), 22);
    }

    // A page has 24 episodes, and the label names what the next tap would add, not what is left.
    // With 60 episodes 36 remain at first but the label says 24; after one tap 48 are shown and it
    // says 12. An empty label means there is nothing more to show.
    void paging_data()
    {
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("taps");
        QTest::addColumn<int>("shown");
        QTest::addColumn<QString>("label");
        QTest::newRow("30") << 30 << 0 << 24 << "نمایش 6 قسمت دیگر";
        QTest::newRow("30 after a tap") << 30 << 1 << 30 << "";
        QTest::newRow("60") << 60 << 0 << 24 << "نمایش 24 قسمت دیگر";
        QTest::newRow("60 after a tap") << 60 << 1 << 48 << "نمایش 12 قسمت دیگر";
        QTest::newRow("10") << 10 << 0 << 10 << "";
    }
    void paging()
    {
        QFETCH(int, total);
        QFETCH(int, taps);
        // Taps are replayed from the initial page size. That size may exceed the total, as with 10
        // episodes, so the number shown has to be limited separately.
        int visible = episodePage;
        for (int i = 0; i < taps; ++i)
            visible = moreEpisodes(visible, total);
        QTEST(shownEpisodes(visible, total), "shown");
        QTEST(showMoreLabel(visible, total), "label");
    }

    // One season needs no picker, two to six get chips, and seven is where the dialog starts. An
    // index out of range goes back to the first season: clampSeason(5, 3) is 0, not the last index
    // 2.
    void pickerForm()
    {
        QCOMPARE(seasonPickerFor(1), SeasonPicker::none);
        QCOMPARE(seasonPickerFor(2), SeasonPicker::chips);
        QCOMPARE(seasonPickerFor(6), SeasonPicker::chips);
        QCOMPARE(seasonPickerFor(7), SeasonPicker::dialog);
        QCOMPARE(clampSeason(5, 3), 0);
        QCOMPARE(clampSeason(2, 3), 2);
    }

    // Indexes come in from zero and are shown from one, so {2, 4} reads as season 3, episode 5.
    // When there is a single season, the season part is left out of both texts.
    void seasonTexts()
    {
        const QList<Eposiod> one = seasonsOf({10});
        QCOMPARE(episodeSummary(10, 0, 1), QStringLiteral("10 قسمت"));
        QCOMPARE(resumeSecondLine(one, {0, 0}), QStringLiteral("قسمت 1"));
        QList<Eposiod> three = seasonsOf({10, 8, 12});
        three[1].title = QString();
        QCOMPARE(episodeSummary(12, 2, 3), QStringLiteral("12 قسمت \u00B7 فصل 3 از 3"));
        QCOMPARE(resumeSecondLine(three, {2, 4}), QStringLiteral("فصل 3 \u00B7 قسمت 5"));
        QCOMPARE(seasonLabel(three[1], 1), QString()); // an empty title is kept
        QCOMPARE(episodeLabel(EpisoidsData(), 3), QStringLiteral("قسمت 4"));
    }

    // Locking follows the same pattern as the play button: free is open, while premium or no class
    // at all is locked when the flag is false. With the flag true a paid series is open.
    void lockLook()
    {
        QVERIFY(!isSeriesLocked(typed(QStringLiteral("session"), VideoTypeEnum::free), false));
        QVERIFY(isSeriesLocked(typed(QStringLiteral("session"), VideoTypeEnum::premium), false));
        QVERIFY(isSeriesLocked(typed(QStringLiteral("session")), false));
        QVERIFY(!isSeriesLocked(typed(QStringLiteral("session"), VideoTypeEnum::paid), true));
    }

    // Existing comments win over the loading state, so a reload does not replace the list by a
    // spinner. The empty text needs a finished load with none running; otherwise it would flash up
    // before the first answer.
    void commentsBody_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("loading");
        QTest::addColumn<bool>("loaded");
        QTest::addColumn<int>("body");
        QTest::newRow("empty while loading") << 0 << true << true << int(CommentsBody::loading);
        QTest::newRow("empty before the first load") << 0 << false << false << int(CommentsBody::loading);
        QTest::newRow("empty and loaded") << 0 << false << true << int(CommentsBody::empty);
        QTest::newRow("list while reloading") << 3 << true << false << int(CommentsBody::list);
    }
    void commentsBody()
    {
        QFETCH(int, count);
        QFETCH(bool, loading);
        QFETCH(bool, loaded);
        QTEST(int(DetailPageRules::commentsBody(count, loading, loaded)), "body");
    }

    // Five comments fit without folding. With six, five are shown and the label counts the one
    // that is hidden; once unfolded, the label offers to show less.
    void folding()
    {
        QCOMPARE(shownComments(5, false), 5);
        QCOMPARE(foldLabel(5, false), QString());
        QCOMPARE(shownComments(6, false), 5);
        QCOMPARE(foldLabel(6, false), QStringLiteral("مشاهده 1 نظر دیگر"));
        QCOMPARE(shownComments(6, true), 6);
        QCOMPARE(foldLabel(6, true), QStringLiteral("نمایش کمتر"));
    }

    void marks()
    {
        // Seeded once from the server; a later answer is not consulted.
        Marks m = seedMarks({}, QStringLiteral("1"));
        QCOMPARE(m.liked, std::optional<bool>(true));
        // The second argument picks the mark: true flips the like, false the dislike.
        m = flipMark(m, true);
        QCOMPARE(m.liked, std::optional<bool>(false));
        // The like was just taken back by the user. Seeding again with the server's "1" must not
        // bring it back, so the stored false has to count as already seeded.
        m = seedMarks(m, QStringLiteral("1"));
        QCOMPARE(m.liked, std::optional<bool>(false));
        // A dislike clears the like; the disliked mark is never seeded.
        m = flipMark(seedMarks({}, QStringLiteral("1")), false);
        QCOMPARE(m.disliked, std::optional<bool>(true));
        // The like becomes an explicit false and not an unset value, so a later seeding cannot
        // restore it.
        QCOMPARE(m.liked, std::optional<bool>(false));
        // This tests whether the optional holds a value, not whether it is true: a "0" from the
        // server leaves the like unset.
        QVERIFY(!seedMarks({}, QStringLiteral("0")).liked);
    }

    // The control needs a total that reads as a number above zero, no replies loaded yet and no
    // request made. Setting the requested flag at the tap hides it at once, before the answer
    // arrives, which prevents a second request.
    void repliesControl_data()
    {
        QTest::addColumn<std::optional<QString>>("total");
        QTest::addColumn<int>("loaded");
        QTest::addColumn<bool>("requested");
        QTest::addColumn<bool>("shown");
        QTest::newRow("3 not loaded") << std::optional<QString>("3") << 0 << false << true;
        QTest::newRow("requested at the tap") << std::optional<QString>("3") << 0 << true << false;
        QTest::newRow("loaded") << std::optional<QString>("3") << 3 << false << false;
        QTest::newRow("absent") << std::optional<QString>() << 0 << false << false;
        QTest::newRow("0") << std::optional<QString>("0") << 0 << false << false;
        QTest::newRow("not a number") << std::optional<QString>("many") << 0 << false << false;
    }
    void repliesControl()
    {
        QFETCH(std::optional<QString>, total);
        QFETCH(int, loaded);
        QFETCH(bool, requested);
        QTEST(showsRepliesControl(total, loaded, requested), "shown");
        QCOMPARE(repliesControlLabel(QStringLiteral("3")), QStringLiteral("نمایش 3 پاسخ"));
    }

    // The block shows two replies, so a third brings up the chip, which counts 3 - 2 = 1. The
    // dialog is 48 narrower than the space it gets, between 0 and 460: 300 gives 252, 2000 stops
    // at 460, and 20 would give -28 and is raised to 0.
    void repliesBlockAndDialog()
    {
        QVERIFY(!repliesBlockHasMore(2));
        QVERIFY(repliesBlockHasMore(3));
        QCOMPARE(repliesMoreChip(3), QStringLiteral("مشاهده 1 پاسخ دیگر"));
        QCOMPARE(repliesDialogWidth(300), 252.0);
        QCOMPARE(repliesDialogWidth(2000), 460.0);
        QCOMPARE(repliesDialogWidth(20), 0.0);
    }

    void writeOrder()
    {
        // The composer asks for a login first, the dialogs for text first.
        QCOMPARE(composerOutcome(false, QString()), WriteOutcome::loginPrompt);
        QCOMPARE(dialogOutcome(false, QString()), WriteOutcome::emptyText);
        QCOMPARE(dialogOutcome(false, QStringLiteral("خوب")), WriteOutcome::loginPrompt);
        // Text made of blanks and line feeds counts as empty in both places, even though the
        // string itself is not.
        QCOMPARE(composerOutcome(true, QStringLiteral("  \n ")), WriteOutcome::emptyText);
        QCOMPARE(dialogOutcome(true, QStringLiteral("  ")), WriteOutcome::emptyText);
        QCOMPARE(dialogOutcome(true, QStringLiteral(" خوب ")), WriteOutcome::submit);
        QCOMPARE(reportReasons().last(), (std::pair<QString, QString>(QStringLiteral("سایر"), QStringLiteral("other"))));
    }

    // The keys are compared letter by letter and in order, so their spelling belongs to what is
    // sent. The text goes out untrimmed, here as two blanks. An answer counts as accepted when it
    // starts with success; the word further on in the text is not enough.
    void criticism()
    {
        const auto query = criticismQuery(QStringLiteral("  "), QStringLiteral("42"), QStringLiteral("m"));
        QStringList keys;
        for (const auto &item : query)
            keys << item.first;
        QCOMPARE(keys, QStringList({"critcism_type", "critcism_text", "version", "market"}));
        QCOMPARE(query.at(0).second, QStringLiteral("0"));
        QCOMPARE(query.at(1).second, QStringLiteral("  "));
        QVERIFY(isCriticismAccepted(QStringLiteral("success: thanks")));
        QVERIFY(!isCriticismAccepted(QStringLiteral("ok success")));
    }
};

// Runs the slots under a QCoreApplication, so no display is needed. The moc include below belongs
// to it, because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(TestDetailPageRules)
#include "tst_detail_page_rules.moc"
