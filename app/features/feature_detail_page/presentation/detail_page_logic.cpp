/*
 * Turns calls from QML into calls to the plain functions of DetailPageRules and turns their
 * answers into values QML can use. A title arrives as a JSON map and is parsed into a Video on
 * each call; the class has no fields, so nothing is kept between calls. Enums go back as words,
 * lists of pairs as two parallel string lists, and unset optionals as empty text or absent keys.
 * Login and premium state are read from UserInfoService at the moment of the call.
 */
#include "app/features/feature_detail_page/presentation/detail_page_logic.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/media/poster_image_tier.h"
#include "app/core/services/user_info_service.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_detail_page/domain/comment_order.h"
#include "app/features/feature_detail_page/presentation/detail_page_controller.h"
#include "app/features/feature_detail_page/presentation/detail_page_rules.h"

using namespace DetailPageRules;

namespace {
Video videoOf(const QVariantMap &map) { return Video::fromJson(map); }

// Keeps "no value" apart from empty text, since the rules treat the two differently. Undefined and
// null from QML both become nullopt, while a number such as 12 becomes the text "12", which the
// rules then parse.
std::optional<QString> textOf(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

// An unknown name falls through to the card tier, which is also how "card" itself is answered.
PosterImageTier tierOf(const QString &name)
{
    if (name == QLatin1String("thumb"))
        return PosterImageTier::thumb;
    if (name == QLatin1String("row"))
        return PosterImageTier::row;
    if (name == QLatin1String("hero"))
        return PosterImageTier::hero;
    if (name == QLatin1String("full"))
        return PosterImageTier::full;
    return PosterImageTier::card;
}

QString outcomeWord(WriteOutcome outcome)
{
    // The submit case leaves the switch and is answered by the return below it. With no default
    // branch, the compiler can warn when an outcome is added without a word here.
    switch (outcome) {
    case WriteOutcome::loginPrompt:
        return QStringLiteral("loginPrompt");
    case WriteOutcome::emptyText:
        return QStringLiteral("emptyText");
    case WriteOutcome::submit:
        break;
    }
    return QStringLiteral("submit");
}

// Together with seconds() this splits one list of pairs for QML. Both keep the order, so index i
// in one result belongs to index i in the other as long as both are called for the same title.
template<typename Pairs>
QStringList firsts(const Pairs &pairs)
{
    QStringList out;
    for (const auto &pair : pairs)
        out << pair.first;
    return out;
}

template<typename Pairs>
QStringList seconds(const Pairs &pairs)
{
    QStringList out;
    for (const auto &pair : pairs)
        out << pair.second;
    return out;
}
} // namespace

QString DetailPageLogic::widthClass(qreal width) const { return titlePageWidthName(width); }

// The namespace is spelled out because the bare name would find this method first, despite the
// using directive. The same holds for the other methods that share a rule's name.
bool DetailPageLogic::isStacked(bool tablet, qreal width) const { return DetailPageRules::isStacked(tablet, width); }
bool DetailPageLogic::useV2() const { return useV2Api(); }
bool DetailPageLogic::isLoggedIn() const { return UserInfoService::isLoggedIn(); }

QString DetailPageLogic::heroImageUrl(const QVariantMap &video) const { return detailHeroImageUrl(videoOf(video)); }

QString DetailPageLogic::heroDisplayTitle(const QVariantMap &video) const
{
    return DetailPageRules::heroDisplayTitle(videoOf(video).title);
}

QString DetailPageLogic::infoDisplayTitle(const QVariantMap &video) const
{
    return DetailPageRules::infoDisplayTitle(videoOf(video).title).value_or(QString());
}

QString DetailPageLogic::imdbText(const QVariantMap &video) const { return DetailPageRules::imdbText(videoOf(video).imdb); }

QStringList DetailPageLogic::pillKinds(const QVariantMap &video) const
{
    // Pills are structs with kind and label rather than pairs, so firsts() and seconds() can't
    // split them. This loop and the one in pillLabels() must walk the same heroPills() result to
    // stay parallel.
    QStringList out;
    for (const Pill &pill : heroPills(videoOf(video)))
        out << pill.kind;
    return out;
}

QStringList DetailPageLogic::pillLabels(const QVariantMap &video) const
{
    QStringList out;
    for (const Pill &pill : heroPills(videoOf(video)))
        out << pill.label;
    return out;
}

QStringList DetailPageLogic::chipKinds(const QVariantMap &video) const { return firsts(infoChips(videoOf(video))); }
QStringList DetailPageLogic::chipTexts(const QVariantMap &video) const { return seconds(infoChips(videoOf(video))); }
QStringList DetailPageLogic::factKinds(const QVariantMap &video) const { return firsts(heroFacts(videoOf(video))); }
QStringList DetailPageLogic::factTexts(const QVariantMap &video) const { return seconds(heroFacts(videoOf(video))); }

QStringList DetailPageLogic::tagChips(const QVariantMap &video, bool desktop) const
{
    return DetailPageRules::tagChips(videoOf(video), desktop);
}

QStringList DetailPageLogic::infoLabels(const QVariantMap &video) const { return firsts(infoPanelRows(videoOf(video))); }
QStringList DetailPageLogic::infoValues(const QVariantMap &video) const { return seconds(infoPanelRows(videoOf(video))); }

bool DetailPageLogic::premiumUser() const { return currentUserIsPremium(); }

QString DetailPageLogic::playVariant(const QVariantMap &video) const
{
    // The word follows the user's premium state as well as the title: a free title gives "play" to
    // everyone, another title only to a premium user.
    return DetailPageRules::playVariant(videoOf(video), currentUserIsPremium()) == PlayVariant::play
               ? QStringLiteral("play")
               : QStringLiteral("premiumOffer");
}

QString DetailPageLogic::playLabel(const QVariantMap &video, bool desktop) const
{
    // The label is derived from the same variant playVariant() reports, so the button's text and
    // its action agree for the same title and user.
    return DetailPageRules::playLabel(DetailPageRules::playVariant(videoOf(video), currentUserIsPremium()), desktop);
}

QStringList DetailPageLogic::actionButtons(const QVariantMap &video, bool desktop) const
{
    return DetailPageRules::actionButtons(videoOf(video).type, desktop, useV2Api());
}

QString DetailPageLogic::cleanDescription(const QString &raw) const { return DetailPageRules::cleanDescription(raw); }

QString DetailPageLogic::posterUrl(const QString &path, const QString &id, const QString &tier) const
{
    return resolvePosterUrl(path, id, tierOf(tier));
}

QString DetailPageLogic::imageUrl(const QString &path) const { return resolveImageUrl(path); }

QString DetailPageLogic::galleryPath(const QVariant &entry) const
{
    // Text is tested first because toMap() on it gives an empty map. For a map, the presence of
    // "url" decides, not its content, so "image" is read only when that key is absent. An entry
    // that is neither text nor a map ends as an empty path.
    if (entry.typeId() == QMetaType::QString)
        return entry.toString();
    const QVariantMap map = entry.toMap();
    if (map.contains(QStringLiteral("url")))
        return map.value(QStringLiteral("url")).toString();
    return map.value(QStringLiteral("image")).toString();
}

QString DetailPageLogic::loadingPoster(const QString &widthClass, const QString &pic, const QString &tag) const
{
    if (widthClass != QLatin1String("mobile"))
        return pic;
    // An empty picture is passed as no path at all, leaving the resolver to work from the tag and
    // the hero tier.
    return resolvePosterUrl(pic.isEmpty() ? std::nullopt : std::optional<QString>(pic), tag, PosterImageTier::hero);
}

QList<int> DetailPageLogic::commentOrder(QObject *controller, const QString &order) const
{
    // The result lists positions in the controller's own list, so the view can reach the original
    // comments by index. If sorting puts the third comment first, then the first and the second,
    // the result is 2, 0, 1. A null controller or an object of another type gives an empty list.
    QList<int> rows;
    const auto *detail = qobject_cast<DetailPageController *>(controller);
    if (!detail)
        return rows;
    // Each copy carries its row in a field the order does not read.
    QList<CommentDataModel> tagged = detail->comments();
    // Writing through the index detaches the implicitly shared list, so the controller's comments
    // keep their own vid_tag.
    for (int i = 0; i < tagged.size(); ++i)
        tagged[i].vid_tag = QString::number(i);
    // A word that names no order counts as newest first.
    const CommentOrder chosen = commentOrderFromWord(order).value_or(CommentOrder::newest);
    for (const CommentDataModel &comment : sortedComments(tagged, chosen))
        rows.append(comment.vid_tag.value_or(QString()).toInt());
    return rows;
}

QString DetailPageLogic::commentsBody(int count, bool loading, bool loaded) const
{
    // As in outcomeWord(), the list case leaves the switch and is answered after it.
    switch (DetailPageRules::commentsBody(count, loading, loaded)) {
    case CommentsBody::loading:
        return QStringLiteral("loading");
    case CommentsBody::empty:
        return QStringLiteral("empty");
    case CommentsBody::list:
        break;
    }
    return QStringLiteral("list");
}

int DetailPageLogic::shownComments(int count, bool showAll) const { return DetailPageRules::shownComments(count, showAll); }
QString DetailPageLogic::foldLabel(int count, bool showAll) const { return DetailPageRules::foldLabel(count, showAll); }
// Going through textOf() lets the score come as a number or as text: 5 and "5" both give 5.
int DetailPageLogic::commentScore(const QVariant &score) const { return DetailPageRules::commentScore(textOf(score)); }

bool DetailPageLogic::showsRepliesControl(const QVariant &totalReplied, int loadedReplies, bool requested) const
{
    return DetailPageRules::showsRepliesControl(textOf(totalReplied), loadedReplies, requested);
}

QString DetailPageLogic::repliesControlLabel(const QVariant &totalReplied) const
{
    return DetailPageRules::repliesControlLabel(textOf(totalReplied));
}

int DetailPageLogic::repliedTotal(const QVariant &totalReplied) const
{
    return DetailPageRules::repliedTotal(textOf(totalReplied));
}

QString DetailPageLogic::repliesMoreChip(int replies) const { return DetailPageRules::repliesMoreChip(replies); }
qreal DetailPageLogic::repliesDialogWidth(qreal screenWidth) const { return DetailPageRules::repliesDialogWidth(screenWidth); }

QVariantMap DetailPageLogic::flipMark(const QVariant &liked, const QVariant &disliked, bool like) const
{
    // A mark that is undefined or null stays unset instead of becoming false, so the rule can tell
    // an untouched mark from a cleared one.
    Marks marks;
    if (liked.isValid() && !liked.isNull())
        marks.liked = liked.toBool();
    if (disliked.isValid() && !disliked.isNull())
        marks.disliked = disliked.toBool();
    marks = DetailPageRules::flipMark(marks, like);
    // Only marks that are set get a key. With both undefined, a tap on like gives liked true and
    // disliked false. With liked true and disliked undefined, the same tap gives liked false and
    // no disliked key.
    QVariantMap out;
    if (marks.liked)
        out.insert(QStringLiteral("liked"), *marks.liked);
    if (marks.disliked)
        out.insert(QStringLiteral("disliked"), *marks.disliked);
    return out;
}

QString DetailPageLogic::composerOutcome(const QString &text) const
{
    return outcomeWord(DetailPageRules::composerOutcome(UserInfoService::isLoggedIn(), text));
}

QString DetailPageLogic::dialogOutcome(const QString &text) const
{
    // Differs from composerOutcome() when a logged-out user has typed nothing: this one answers
    // "emptyText", the composer "loginPrompt".
    return outcomeWord(DetailPageRules::dialogOutcome(UserInfoService::isLoggedIn(), text));
}

// Labels and keys come from the same fixed list, so the key to send for a chosen label is the one
// at the same index.
QStringList DetailPageLogic::reportReasonLabels() const { return firsts(reportReasons()); }
QStringList DetailPageLogic::reportReasonKeys() const { return seconds(reportReasons()); }

void DetailPageLogic::snack(const QString &message, const QString &mode) const
{
    MySnackBar::Options options;
    // Any mode other than "error", an empty one included, shows as success.
    options.mode = mode == QLatin1String("error") ? AlertMode::error : AlertMode::success;
    MySnackBar::show(message, options);
}
