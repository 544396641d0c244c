#pragma once

#include "app/core/models/comment_data_model.h"
#include "app/core/models/video.h"
#include "app/core/models/eposiod.h"
#include "app/core/resources/width_classes.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QPair>
#include <QVariantMap>

#include <optional>
#include <utility>

// The decisions of the title page's views, as plain functions: which
// arrangement a width gets, what the hero, the actions, the seasons and the
// comments show. The views only draw what these answer.
namespace DetailPageRules {

// --- Page ---------------------------------------------------------------------

using WidthClass = TitlePageWidth;

// mobile up to and including 600, desktop from 1200, tablet between.
inline WidthClass widthClassOf(qreal width) { return titlePageWidthOf(width); }
// The tablet arrangement puts the sidebar under the main column below 920.
bool isStacked(bool tablet, qreal width);

// --- Hero and info ------------------------------------------------------------

QString detailHeroImageUrl(const Video &video);
// The mobile info card's title: "فیلم" removed and trimmed, else the title
// unchanged; nullopt without a title.
std::optional<QString> infoDisplayTitle(const std::optional<QString> &title);
// The desktop hero's title: "فیلم" and "سریال" removed and trimmed, else
// "جزئیات عنوان".
QString heroDisplayTitle(const std::optional<QString> &title);
// "4K", "1080p", "720p", "480p" by the first non-empty link; "" for none.
QString bestQualityLabel(const Video &video);
// The rating with one decimal digit; "0.0" when it does not read as a number.
QString imdbText(const std::optional<QString> &imdb);
// The mobile IMDb chip: a rating other than "0".
bool showsImdbChip(const std::optional<QString> &imdb);

struct Pill
{
    QString kind; // "kind", "imdb", "subtitle", "dubbing", "special"
    QString label;
    bool operator==(const Pill &) const = default;
};
// The desktop hero's pills, in order.
QList<Pill> heroPills(const Video &video);
// The mobile facts, in order, as (kind, text): "year", "duration", "views",
// "imdb", "quality", "subtitle", "dubbing".
QList<std::pair<QString, QString>> infoChips(const Video &video);
// The desktop facts line: year, duration and views.
QList<std::pair<QString, QString>> heroFacts(const Video &video);
// Tag chips: mobile skips blanks and keeps 8; desktop keeps the first 4.
QStringList tagChips(const Video &video, bool desktop);
// The sidebar's info rows (label, value); "نوع" always.
QList<std::pair<QString, QString>> infoPanelRows(const Video &video);

// --- Actions ------------------------------------------------------------------

bool isFilm(const std::optional<QString> &type);
bool isFreeTitle(const Video &video);
// The premium test of every play control and of the episode gate: the
// stored user status and expiry, or the premium flag.
bool currentUserIsPremium();
bool mayPlayDirectly(const Video &video, bool premiumUser);

enum class PlayVariant { play, premiumOffer };
PlayVariant playVariant(const Video &video, bool premiumUser);
// The play button's label: "تماشای فیلم" (card) or "تماشا" (hero) when the
// user may play, "برای کاربران بی‌نهایت" otherwise.
QString playLabel(PlayVariant variant, bool desktop);
bool partyAllowed(bool v2, const std::optional<QString> &type);

// The controls of the actions section, in order: "play" (films), "start"
// (series, hero only), "like", "bookmark", "share", "party", "download"
// (films, card only; it draws nothing).
QStringList actionButtons(const std::optional<QString> &type, bool desktop, bool v2);

// The text put on the clipboard by "اشتراک".
QString shareText(const Video &video, const QString &publicWebAddress);

// --- Description --------------------------------------------------------------

QString cleanDescription(const QString &raw);

// --- Seasons and episodes -----------------------------------------------------

QString seriesResumeKey(const Video &video);
struct Resume
{
    int season = 0;
    int episode = 0;
    bool operator==(const Resume &) const = default;
};
// The stored record when it points at an existing episode.
std::optional<Resume> readResume(const QVariant &stored, const QList<Eposiod> &seasons);
QVariantMap resumeValue(Resume resume);

int episodeCount(const Eposiod &season);
// The lock look (and the episode gate): not free and not premium, with no
// ad to watch on this build.
bool isSeriesLocked(const Video &video, bool premiumUser, bool adsSupported = false, bool quotaReached = true);

enum class SeasonPicker { none, chips, dialog };
SeasonPicker seasonPickerFor(int seasonCount);

constexpr int episodePage = 24;
// The episodes shown of a season.
int shownEpisodes(int visible, int total);
// After the show-more tap.
int moreEpisodes(int visible, int total);
// "نمایش <k> قسمت دیگر"; "" when nothing is hidden.
QString showMoreLabel(int visible, int total);
// The selected season clamped to the list (season 0 past its end).
int clampSeason(int selected, int seasonCount);

QString seasonLabel(const Eposiod &season, int index);
QString episodeLabel(const EpisoidsData &episode, int index);
QString episodeSummary(int episodes, int selectedSeason, int seasonCount);
// The resume card's second line.
QString resumeSecondLine(const QList<Eposiod> &seasons, Resume target);
QString episodeImageUrl(const EpisoidsData &episode, const Video &series);

QList<EpisoidsData> flattenEpisodes(const QList<Eposiod> &seasons);
int flatIndex(const QList<Eposiod> &seasons, int season, int episode);

// --- Comments -----------------------------------------------------------------

enum class CommentsBody { loading, empty, list };
CommentsBody commentsBody(int commentCount, bool loading, bool loaded);

constexpr int foldedComments = 5;
int shownComments(int count, bool showAll);
// The fold button's label, "" when there is none.
QString foldLabel(int count, bool showAll);

// The base-10 score, 0 when absent or unreadable.
int commentScore(const std::optional<QString> &score);

// Like and dislike marks of one key; a flip that sets one mark clears the
// other.
struct Marks
{
    std::optional<bool> liked;
    std::optional<bool> disliked;
};
Marks seedMarks(Marks marks, const std::optional<QString> &userLiked);
Marks flipMark(Marks marks, bool like);

int repliedTotal(const std::optional<QString> &totalReplied);
// The "نمایش <n> پاسخ" control.
bool showsRepliesControl(const std::optional<QString> &totalReplied, int loadedReplies, bool requested);
QString repliesControlLabel(const std::optional<QString> &totalReplied);
// The replies block: a link and a chip once there are more than two.
bool repliesBlockHasMore(int replies);
QString repliesMoreChip(int replies);
// The all-replies dialog's width for a screen width.
qreal repliesDialogWidth(qreal screenWidth);

enum class WriteOutcome { loginPrompt, emptyText, submit };
// The inline composer tests the login first.
WriteOutcome composerOutcome(bool loggedIn, const QString &text);
// The dialogs test the text first.
WriteOutcome dialogOutcome(bool loggedIn, const QString &text);

// The report reasons, (label, key) in display order.
QList<std::pair<QString, QString>> reportReasons();

} // namespace DetailPageRules
