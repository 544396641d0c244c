/*
 * Decides what the title page shows and allows: display titles, pills and chips, buttons, cleaned
 * descriptions, season and episode choices, resume positions, and the state of comments and
 * replies. The functions take a Video, optional texts or plain flags and return a value without
 * storing page state. The user's premium state is fetched by currentUserIsPremium() and passed to
 * the other rules as a flag. Several functions work in pairs that must agree, such as
 * resumeValue() with readResume() and flattenEpisodes() with flatIndex().
 */
#include "app/features/feature_detail_page/presentation/detail_page_rules.h"

#include "app/core/media/poster_image_tier.h"
#include "app/core/services/user_info_service.h"
#include "app/core/widgets/movie_card/movie_card_rules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace DetailPageRules {

namespace {
// These two words are both stripped from display titles and shown as the kind in the pills and the
// info panel, so editing one changes both uses.
const QString kFilmWord = QStringLiteral("فیلم");
const QString kSeriesWord = QStringLiteral("سریال");

// Blank also covers text made of spaces, which isEmptyText() below counts as present.
bool isBlank(const std::optional<QString> &value) { return !value || value->trimmed().isEmpty(); }
bool isEmptyText(const std::optional<QString> &value) { return !value || value->isEmpty(); }

// The character of a code point an entity names; nullopt for one no text
// can hold (0, a surrogate, beyond U+10FFFF), which stays as written.
std::optional<QString> entityCharacter(qulonglong codePoint)
{
    if (codePoint == 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return std::nullopt;
    // fromUcs4() writes a code point above U+FFFF as two UTF-16 units, so 128512 gives a string of
    // length 2.
    const char32_t value = char32_t(codePoint);
    return QString::fromUcs4(&value, 1);
}

// Replaces each match with what the callback returns, for cases where the new text must be
// computed. Matching runs on the original text, so inserted text is not scanned again. For
// "a&#65;b" the match covers positions 1 to 5: "a" is copied, "A" is added, and the tail is copied
// from position 6.
template<typename Replace>
QString replaceMatches(const QString &text, const QRegularExpression &pattern, Replace replace)
{
    QString out;
    qsizetype last = 0;
    auto it = pattern.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        out += replace(m);
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out;
}

QString textOr(const std::optional<QString> &value) { return value.value_or(QString()); }
} // namespace

// --- Page -----------------------------------------------------------------------

bool isStacked(bool tablet, qreal width) { return tablet && width < 920; }

// --- Hero and info --------------------------------------------------------------

QString detailHeroImageUrl(const Video &video)
{
    // A missing tag becomes empty text, matches neither prefix and so takes the poster path. The
    // two prefixes resolve the thumbnail as a plain image, without tag or tier.
    const QString tag = textOr(video.tag);
    if (tag.startsWith(QLatin1String("gp_")) || tag.startsWith(QLatin1String("mb_")))
        return resolveImageUrl(textOr(video.thumbnail_1x));
    return resolvePosterUrl(video.thumbnail_1x, tag, PosterImageTier::hero);
}

std::optional<QString> infoDisplayTitle(const std::optional<QString> &title)
{
    if (!title)
        return std::nullopt;
    // Strips the film word only, so the series word stays here, unlike in heroDisplayTitle(). A
    // title that consists of nothing but the film word is returned as it was, rather than as empty
    // text.
    QString cleaned = *title;
    cleaned = cleaned.remove(kFilmWord).trimmed();
    return cleaned.isEmpty() ? *title : cleaned;
}

QString heroDisplayTitle(const std::optional<QString> &title)
{
    // Both kind words go. A missing title, or one with nothing left, gets the fixed fallback, so
    // the hero is never without a heading.
    QString cleaned = textOr(title);
    cleaned = cleaned.remove(kFilmWord).remove(kSeriesWord).trimmed();
    return cleaned.isEmpty() ? QStringLiteral("جزئیات عنوان") : cleaned;
}

QString bestQualityLabel(const Video &video)
{
    // Checked from the highest resolution down, so the first one present wins: a title with 1080
    // and 480 gives "1080p". Empty text means that none is present, and infoChips() then leaves
    // the chip out.
    if (!isEmptyText(video.quality_2160))
        return QStringLiteral("4K");
    if (!isEmptyText(video.quality_1080))
        return QStringLiteral("1080p");
    if (!isEmptyText(video.quality_720))
        return QStringLiteral("720p");
    if (!isEmptyText(video.quality_480))
        return QStringLiteral("480p");
    return QString();
}

QString imdbText(const std::optional<QString> &imdb)
{
    bool ok = false;
    const double value = textOr(imdb).trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return QStringLiteral("0.0");
    return QString::number(value, 'f', 1);
}

// The comparison is on the text as received, before imdbText() formats it as a number.
bool showsImdbChip(const std::optional<QString> &imdb) { return imdb && *imdb != QLatin1String("0"); }

QList<Pill> heroPills(const Video &video)
{
    QList<Pill> pills;
    // This pill is added unconditionally, so the list is never empty. Only "session" counts as a
    // series; every other type, a missing one included, shows as a film.
    pills.append({QStringLiteral("kind"), video.type == QStringLiteral("session") ? kSeriesWord : kFilmWord});
    // The rating appears as received, while the chip in infoChips() formats it: "7" reads "IMDb 7"
    // here and "7.0" there.
    if (!isBlank(video.imdb))
        pills.append({QStringLiteral("imdb"), QStringLiteral("IMDb ") + *video.imdb});
    // Comparing an optional with text is false when it is unset, so a missing flag needs no check
    // of its own.
    if (video.subtitle == QStringLiteral("1"))
        pills.append({QStringLiteral("subtitle"), QStringLiteral("زیرنویس فارسی")});
    if (video.dubble == QStringLiteral("1"))
        pills.append({QStringLiteral("dubbing"), QStringLiteral("دوبله")});
    if (video.video_type && video.video_type->value == VideoTypeEnum::premium)
        pills.append({QStringLiteral("special"), QStringLiteral("ویژه")});
    return pills;
}

QList<std::pair<QString, QString>> infoChips(const Video &video)
{
    QList<std::pair<QString, QString>> chips;
    if (video.year)
        chips.append({QStringLiteral("year"), *video.year});
    if (!isBlank(video.duration))
        chips.append({QStringLiteral("duration"), *video.duration});
    if (!isBlank(video.view))
        chips.append({QStringLiteral("views"), *video.view + QStringLiteral(" بازدید")});
    if (showsImdbChip(video.imdb))
        chips.append({QStringLiteral("imdb"), imdbText(video.imdb)});
    // The order of the appends is the order in which the chips are shown, so quality comes after
    // the rating and before the language chips.
    const QString quality = bestQualityLabel(video);
    if (!quality.isEmpty())
        chips.append({QStringLiteral("quality"), quality});
    if (video.subtitle == QStringLiteral("1"))
        chips.append({QStringLiteral("subtitle"), QStringLiteral("زیرنویس فارسی")});
    if (video.dubble == QStringLiteral("1"))
        chips.append({QStringLiteral("dubbing"), QStringLiteral("دوبله فارسی")});
    return chips;
}

QList<std::pair<QString, QString>> heroFacts(const Video &video)
{
    QList<std::pair<QString, QString>> facts;
    if (!isBlank(video.year))
        facts.append({QStringLiteral("year"), *video.year});
    if (!isBlank(video.duration))
        facts.append({QStringLiteral("duration"), *video.duration});
    if (!isBlank(video.view))
        facts.append({QStringLiteral("views"), *video.view + QStringLiteral(" بازدید")});
    return facts;
}

QStringList tagChips(const Video &video, bool desktop)
{
    const QStringList tags = video.tag_data.value_or(QStringList());
    // Desktop takes the first four tags as they stand, blank ones included; mid() gives fewer when
    // the list is shorter. Elsewhere blanks are skipped and the limit is eight. For "a", " ", "b"
    // desktop gets all three and the other layout gets "a" and "b".
    if (desktop)
        return tags.mid(0, 4);
    QStringList out;
    for (const QString &tag : tags) {
        if (tag.trimmed().isEmpty())
            continue;
        out.append(tag);
        if (out.size() == 8)
            break;
    }
    return out;
}

QList<std::pair<QString, QString>> infoPanelRows(const Video &video)
{
    QList<std::pair<QString, QString>> rows;
    rows.append({QStringLiteral("نوع"), video.type == QStringLiteral("session") ? kSeriesWord : kFilmWord});
    // The table fixes the order of the rows after the kind. A fact with blank text loses its whole
    // row, so a label never stands without a value.
    const std::pair<QString, std::optional<QString>> facts[] = {
        {QStringLiteral("سال انتشار"), video.year},
        {QStringLiteral("مدت زمان"), video.duration},
        {QStringLiteral("بازدید"), video.view},
        {QStringLiteral("امتیاز IMDb"), video.imdb},
    };
    for (const auto &fact : facts) {
        if (!isBlank(fact.second))
            rows.append({fact.first, *fact.second});
    }
    return rows;
}

// --- Actions --------------------------------------------------------------------

bool isFilm(const std::optional<QString> &type)
{
    // A missing type equals neither word, so it is no film and gets no play, party or download
    // button.
    return type == QStringLiteral("movie") || type == QStringLiteral("video");
}

bool isFreeTitle(const Video &video)
{
    // A title with no video_type is not free, so playing it directly takes a premium user.
    return video.video_type && video.video_type->value == VideoTypeEnum::free;
}

bool currentUserIsPremium() { return UserInfoService::isPremium(); }

bool mayPlayDirectly(const Video &video, bool premiumUser) { return isFreeTitle(video) || premiumUser; }

PlayVariant playVariant(const Video &video, bool premiumUser)
{
    return mayPlayDirectly(video, premiumUser) ? PlayVariant::play : PlayVariant::premiumOffer;
}

QString playLabel(PlayVariant variant, bool desktop)
{
    // The offer text is the same in both layouts; only the play text depends on desktop.
    if (variant == PlayVariant::premiumOffer)
        return QStringLiteral("برای کاربران بی‌نهایت");
    return desktop ? QStringLiteral("تماشا") : QStringLiteral("تماشای فیلم");
}

bool partyAllowed(bool v2, const std::optional<QString> &type) { return v2 && isFilm(type); }

QStringList actionButtons(const std::optional<QString> &type, bool desktop, bool v2)
{
    QStringList out;
    // The order here is the order of the buttons. A movie outside desktop with v2 gives play,
    // like, bookmark, share, party, download. A session on desktop gives start, like, bookmark,
    // share, and outside desktop it has no leading button.
    const bool film = isFilm(type);
    if (film)
        out << QStringLiteral("play");
    else if (desktop && type == QStringLiteral("session"))
        out << QStringLiteral("start");
    out << QStringLiteral("like") << QStringLiteral("bookmark") << QStringLiteral("share");
    if (partyAllowed(v2, type))
        out << QStringLiteral("party");
    if (film && !desktop)
        out << QStringLiteral("download");
    return out;
}

QString shareText(const Video &video, const QString &publicWebAddress)
{
    // Missing tag or thumbnail go into the link as empty text, while the type is passed on as an
    // optional.
    const QString link =
        DeepLinkingHelper::detailPath(textOr(video.tag), textOr(video.thumbnail_1x), video.type);
    return textOr(video.title) + QStringLiteral(" \n") + link
           + QStringLiteral("\n\n دانلود اپلیکیشن Lunaveo! از لینک زیر \n ") + publicWebAddress;
}

// --- Description ----------------------------------------------------------------

QString cleanDescription(const QString &raw)
{
    using P = QRegularExpression;
    // The patterns are static so that they are built once, on the first call. The word boundary
    // after the tag name keeps longer names that merely begin with it from matching.
    static const P brTag(QStringLiteral("<\\s*br\\b[^>]*>"), P::CaseInsensitiveOption);
    static const P blockCloseTag(QStringLiteral("<\\s*/\\s*(?:p|div|li|h[1-6]|blockquote)\\s*>"),
                                 P::CaseInsensitiveOption);
    static const P blockOpenTag(QStringLiteral("<\\s*(?:p|div|li|h[1-6]|blockquote)\\b[^>]*>"),
                                P::CaseInsensitiveOption);
    // The negated class also matches line breaks, so a tag spread over several lines is removed
    // whole.
    static const P anyTag(QStringLiteral("<[^>]*>"));
    static const P decimalEntity(QStringLiteral("&#(\\d+);"));
    static const P hexEntity(QStringLiteral("&#x([0-9a-fA-F]+);"));
    static const P spaces(QStringLiteral("[ \\t]+"));
    static const P lineSpaces(QStringLiteral(" *\\n *"));
    static const P extraNewlines(QStringLiteral("\\n{3,}"));
    static const P spaceBeforePunctuation(QStringLiteral(" +([\u060C,.;:!\u061F?\u2026])"));
    // Applied in this order, so entries after "&amp;" also see what that one produced: "&amp;lt;"
    // becomes "&lt;" and then "<".
    static const std::pair<QString, QString> named[] = {
        {QStringLiteral("&nbsp;"), QStringLiteral(" ")},       {QStringLiteral("&amp;"), QStringLiteral("&")},
        {QStringLiteral("&lt;"), QStringLiteral("<")},         {QStringLiteral("&gt;"), QStringLiteral(">")},
        {QStringLiteral("&quot;"), QStringLiteral("\"")},      {QStringLiteral("&#39;"), QStringLiteral("'")},
        {QStringLiteral("&apos;"), QStringLiteral("'")},       {QStringLiteral("&hellip;"), QStringLiteral("\u2026")},
        {QStringLiteral("&mdash;"), QStringLiteral("\u2014")}, {QStringLiteral("&ndash;"), QStringLiteral("\u2013")},
        {QStringLiteral("&zwnj;"), QStringLiteral("\u200C")},  {QStringLiteral("&zwj;"), QStringLiteral("\u200D")},
        {QStringLiteral("&lrm;"), QStringLiteral("\u200E")},   {QStringLiteral("&rlm;"), QStringLiteral("\u200F")},
    };

    // The steps depend on their order. "<p>Hi <b>there</b> !</p>" first gets line breaks for the
    // paragraph tags and spaces for the bold ones, then the doubled spaces collapse, the space
    // before "!" goes, and trimming leaves "Hi there!".
    QString text = raw;
    text.replace(brTag, QStringLiteral("\n"));
    text.replace(blockCloseTag, QStringLiteral("\n\n"));
    text.replace(blockOpenTag, QStringLiteral("\n"));
    // Must follow the three replacements above, since it would match their tags too and lose the
    // line breaks. A space rather than nothing keeps the words on either side of a tag apart.
    text.replace(anyTag, QStringLiteral(" "));
    // Pairs go before single carriage returns; the other way round, each pair would turn into two
    // line breaks.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // Entities are decoded after the tags are gone, so a "<" written as an entity stays in the
    // text instead of being taken for a tag.
    for (const auto &entity : named)
        text.replace(entity.first, entity.second);
    text = replaceMatches(text, decimalEntity, [](const QRegularExpressionMatch &m) {
        bool ok = false;
        const qulonglong value = m.captured(1).toULongLong(&ok, 10);
        // A number past 64 bits reads as a blank.
        if (!ok || value > qulonglong(std::numeric_limits<qint64>::max()))
            return QStringLiteral(" ");
        return entityCharacter(value).value_or(m.captured(0));
    });
    // Unlike the decimal case, a number too large to parse stays as written. "&#x41;" gives 65 and
    // so "A".
    text = replaceMatches(text, hexEntity, [](const QRegularExpressionMatch &m) {
        bool ok = false;
        const qulonglong value = m.captured(1).toULongLong(&ok, 16);
        if (!ok)
            return m.captured(0);
        return entityCharacter(value).value_or(m.captured(0));
    });
    // Tabs become spaces here, which is why the next pattern looks for spaces alone. That one then
    // pulls line breaks together, so breaks with spaces between them count as a run and are cut to
    // two, one blank line.
    text.replace(spaces, QStringLiteral(" "));
    text.replace(lineSpaces, QStringLiteral("\n"));
    text.replace(extraNewlines, QStringLiteral("\n\n"));
    text.replace(spaceBeforePunctuation, QStringLiteral("\\1"));
    return text.trimmed();
}

// --- Seasons and episodes -------------------------------------------------------

QString seriesResumeKey(const Video &video)
{
    QString key;
    // common_tag wins whenever it is set, so titles that share one also share a resume position.
    // With neither tag, the key is just the prefix.
    if (video.common_tag)
        key = *video.common_tag;
    else if (video.tag)
        key = *video.tag;
    return QStringLiteral("series_resume_") + key;
}

std::optional<Resume> readResume(const QVariant &stored, const QList<Eposiod> &seasons)
{
    // A stored position is accepted only if it still fits the given seasons, because the list may
    // have changed since it was saved. Anything else means no resume, so callers can index with
    // the result without checking again.
    if (stored.typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap map = stored.toMap();
    const auto index = [&map](const char *key) {
        bool ok = false;
        // Going through text accepts both the number 2 and the text "2". A missing or malformed
        // entry becomes -1, which the range checks below turn down.
        const int value = map.value(QLatin1String(key)).toString().toInt(&ok, 10);
        return ok ? value : -1;
    };
    const int s = index("season");
    const int e = index("episode");
    // The season is checked before it is used as an index, and its episode list must exist before
    // the size is read below.
    if (s < 0 || s >= seasons.size() || !seasons[s].episoids)
        return std::nullopt;
    if (e < 0 || e >= seasons[s].episoids->size())
        return std::nullopt;
    return Resume{s, e};
}

QVariantMap resumeValue(Resume resume)
{
    // The keys must stay the same as those readResume() looks up; both indexes are zero-based.
    return QVariantMap{{QStringLiteral("season"), resume.season}, {QStringLiteral("episode"), resume.episode}};
}

int episodeCount(const Eposiod &season) { return season.episoids ? int(season.episoids->size()) : 0; }

bool isSeriesLocked(const Video &video, bool premiumUser, bool adsSupported, bool quotaReached)
{
    // One way in is enough: a free title, a premium user, or ads with quota left. For an ordinary
    // user on a paid title with ads supported, the series locks once the quota is reached.
    return !(isFreeTitle(video) || premiumUser || (adsSupported && !quotaReached));
}

SeasonPicker seasonPickerFor(int seasonCount)
{
    // No season or one needs no picker, 2 to 6 give chips, and 7 or more open a dialog.
    if (seasonCount <= 1)
        return SeasonPicker::none;
    return seasonCount > 6 ? SeasonPicker::dialog : SeasonPicker::chips;
}

int shownEpisodes(int visible, int total) { return std::min(visible, total); }

// Adds one page and stops at the total, so the last step may be shorter than a page.
int moreEpisodes(int visible, int total) { return std::min(total, visible + episodePage); }

QString showMoreLabel(int visible, int total)
{
    // The label names what the next tap adds, not everything hidden: a full page, or the rest if
    // fewer remain. Empty text means that nothing is left to show.
    const int hidden = total - shownEpisodes(visible, total);
    if (hidden <= 0)
        return QString();
    return QStringLiteral("نمایش %1 قسمت دیگر").arg(std::min(episodePage, hidden));
}

// An index out of range goes back to the first season, not to the nearest one. The answer is also
// 0 when there are no seasons, so check for an empty list before indexing with it.
int clampSeason(int selected, int seasonCount) { return selected >= 0 && selected < seasonCount ? selected : 0; }

QString seasonLabel(const Eposiod &season, int index)
{
    // A title is used as given; without one, the zero-based index is shown counting from one, so
    // index 0 is season 1.
    return season.title ? *season.title : QStringLiteral("فصل ") + QString::number(index + 1);
}

QString episodeLabel(const EpisoidsData &episode, int index)
{
    return episode.title ? *episode.title : QStringLiteral("قسمت ") + QString::number(index + 1);
}

QString episodeSummary(int episodes, int selectedSeason, int seasonCount)
{
    const QString count = QString::number(episodes) + QStringLiteral(" قسمت");
    if (seasonCount <= 1)
        return count;
    // The arg() calls apply to the literal alone, before the count is joined on. Ten episodes with
    // the first of three seasons selected read as 10 episodes, then season 1 of 3.
    return count + QStringLiteral(" \u00B7 فصل %1 از %2").arg(selectedSeason + 1).arg(seasonCount);
}

QString resumeSecondLine(const QList<Eposiod> &seasons, Resume target)
{
    const QString episode = QStringLiteral("قسمت ") + QString::number(target.episode + 1);
    // With a single season, or a season index outside the list, the line names the episode alone,
    // which also keeps the lookup below in range.
    if (seasons.size() <= 1 || target.season < 0 || target.season >= seasons.size())
        return episode;
    return seasonLabel(seasons[target.season], target.season) + QStringLiteral(" \u00B7 ") + episode;
}

QString episodeImageUrl(const EpisoidsData &episode, const Video &series)
{
    const QString thumbnail = textOr(episode.thumbnailUrl).trimmed();
    // A blank thumbnail falls back to the series picture, the 1x one if set and otherwise the 2x
    // one, together with the series tag. An episode's own picture goes with its own id, or with
    // the series tag if it has none.
    if (thumbnail.isEmpty())
        return resolvePosterUrl(series.thumbnail_1x ? series.thumbnail_1x : series.thumbnail_2x, series.tag,
                                PosterImageTier::row);
    return resolvePosterUrl(thumbnail, episode.id ? episode.id : series.tag, PosterImageTier::row);
}

QList<EpisoidsData> flattenEpisodes(const QList<Eposiod> &seasons)
{
    // Seasons without an episode list add nothing, just as episodeCount() counts them as 0.
    // flatIndex() relies on this match.
    QList<EpisoidsData> flat;
    for (const Eposiod &season : seasons) {
        if (season.episoids)
            flat.append(*season.episoids);
    }
    return flat;
}

int flatIndex(const QList<Eposiod> &seasons, int season, int episode)
{
    // Gives the position in the flattenEpisodes() result. With seasons of 3, 2 and 4 episodes,
    // season 2 and episode 1 give 1 + 3 + 2 = 6. The loop stops at the end of the list, but the
    // episode itself is not checked against its season.
    int index = episode;
    for (int i = 0; i < season && i < seasons.size(); ++i)
        index += episodeCount(seasons[i]);
    return index;
}

// --- Comments -------------------------------------------------------------------

CommentsBody commentsBody(int commentCount, bool loading, bool loaded)
{
    // Existing comments win over the flags, so a reload keeps the list on screen. Without
    // comments, the empty view needs a finished load; before the first one starts, the answer is
    // still loading.
    if (commentCount > 0)
        return CommentsBody::list;
    return !loading && loaded ? CommentsBody::empty : CommentsBody::loading;
}

int shownComments(int count, bool showAll) { return showAll ? count : std::min(count, foldedComments); }

QString foldLabel(int count, bool showAll)
{
    // Nothing is folded at or below the limit, so there is no label in either state. Above it, the
    // label offers to show less, or names how many comments are hidden.
    if (count <= foldedComments)
        return QString();
    if (showAll)
        return QStringLiteral("نمایش کمتر");
    return QStringLiteral("مشاهده ") + QString::number(count - foldedComments) + QStringLiteral(" نظر دیگر");
}

int commentScore(const std::optional<QString> &score)
{
    bool ok = false;
    const int value = textOr(score).toInt(&ok, 10);
    // Missing or non-numeric text scores 0, while negative scores are kept.
    return ok ? value : 0;
}

Marks seedMarks(Marks marks, const std::optional<QString> &userLiked)
{
    // Fills in the stored like only while the mark is unset, so a user's own tap, even one that
    // cleared it, is not overwritten.
    if (!marks.liked && userLiked == QStringLiteral("1"))
        marks.liked = true;
    return marks;
}

Marks flipMark(Marks marks, bool like)
{
    // The references point into the by-value copy, so the caller's marks stay as they were.
    // Setting one mark clears the other; clearing one leaves the other alone. A dislike on a liked
    // comment gives disliked true and liked false.
    std::optional<bool> &own = like ? marks.liked : marks.disliked;
    std::optional<bool> &other = like ? marks.disliked : marks.liked;
    own = !own.value_or(false);
    if (*own)
        other = false;
    return marks;
}

int repliedTotal(const std::optional<QString> &totalReplied)
{
    bool ok = false;
    const int value = textOr(totalReplied).toInt(&ok, 10);
    return ok ? value : 0;
}

bool showsRepliesControl(const std::optional<QString> &totalReplied, int loadedReplies, bool requested)
{
    // The control goes away once replies are loaded or asked for, so the same replies are not
    // requested twice from it.
    return repliedTotal(totalReplied) > 0 && loadedReplies == 0 && !requested;
}

QString repliesControlLabel(const std::optional<QString> &totalReplied)
{
    // Uses the total as received rather than the parsed number; it is meant for totals that
    // showsRepliesControl() has accepted.
    return QStringLiteral("نمایش ") + textOr(totalReplied) + QStringLiteral(" پاسخ");
}

bool repliesBlockHasMore(int replies) { return replies > 2; }

QString repliesMoreChip(int replies)
{
    // Two replies are taken as already shown, so 5 gives 3 more. Use it only when
    // repliesBlockHasMore() is true, as fewer than three would give zero or less.
    return QStringLiteral("مشاهده ") + QString::number(replies - 2) + QStringLiteral(" پاسخ دیگر");
}

// A screen of 400 gives 352, one of 600 is held at 460, and one narrower than 48 gives 0 rather
// than a negative width.
qreal repliesDialogWidth(qreal screenWidth) { return std::clamp(screenWidth - 48, qreal(0), qreal(460)); }

WriteOutcome composerOutcome(bool loggedIn, const QString &text)
{
    // Login is checked first here, so a logged-out user is asked to log in even with nothing
    // typed.
    if (!loggedIn)
        return WriteOutcome::loginPrompt;
    return text.trimmed().isEmpty() ? WriteOutcome::emptyText : WriteOutcome::submit;
}

WriteOutcome dialogOutcome(bool loggedIn, const QString &text)
{
    // Text is checked first here, so the login prompt appears only once there is something to
    // send.
    if (text.trimmed().isEmpty())
        return WriteOutcome::emptyText;
    return loggedIn ? WriteOutcome::submit : WriteOutcome::loginPrompt;
}

QList<std::pair<QString, QString>> reportReasons()
{
    // Each pair is the label to show, then its key.
    return {{QStringLiteral("اسپویل داستان"), QStringLiteral("spoiler")},
            {QStringLiteral("محتوای نامناسب"), QStringLiteral("inappropriate")},
            {QStringLiteral("اسپم"), QStringLiteral("spam")},
            {QStringLiteral("نفرت پراکنی"), QStringLiteral("hate")},
            {QStringLiteral("سایر"), QStringLiteral("other")}};
}

} // namespace DetailPageRules
