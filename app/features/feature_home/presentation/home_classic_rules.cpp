/*
 * Turns home rows, history records and window widths into plain values that views can show: which
 * view a row gets, its colours and sizes, and where a tap leads. Most functions depend on their
 * arguments alone, and unreadable input falls back to a default or an empty result.
 * openHomeRowItem is the exception that acts, carrying out the target that homeRowItemTarget has
 * worked out.
 */
#include "app/features/feature_home/presentation/home_classic_rules.h"

#include "app/core/utils/constants.h"
#include "app/features/feature_home/presentation/launch_secure_url.h"
#include "toolkit/async.h"
#include "toolkit/router.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <cmath>

namespace {
// A missing list and an empty one both count as no cards.
bool hasCards(const HomeCatagoryItemModel &row) { return row.items && !row.items->isEmpty(); }

const QString &defaultRowColor()
{
    static const QString color = QStringLiteral("#1A1A2E");
    return color;
}

std::optional<QString> jsonText(const QJsonValue &value)
{
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A whole number stored as JSON: an integral double.
std::optional<qint64> jsonInteger(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // JSON numbers arrive as doubles, so 12.0 passes while 12.5 is refused and not rounded.
    if (!std::isfinite(number) || std::trunc(number) != number)
        return std::nullopt;
    return qint64(number);
}

// Pads but never cuts: 7 becomes "07" and 123 stays "123".
QString padded(qint64 value) { return QString::number(value).rightJustified(2, QLatin1Char('0')); }
} // namespace

std::optional<int> interleavedBannerItem(const QList<HomeCatagoryItemModel> &rows, int index)
{
    if (index < 0 || index >= rows.size())
        return std::nullopt;
    // The row at index is counted but not itself tested to be a grid; buildLegacyHomeRow calls
    // this from its grid branch.
    int grids = 0;
    for (int i = 0; i <= index; ++i)
        if (rows.at(i).viewName == HomeViewName::grid)
            ++grids;
    if (grids < 1 || grids % 2 != 0)
        return std::nullopt;
    const auto carousel = std::find_if(rows.cbegin(), rows.cend(), [](const HomeCatagoryItemModel &row) {
        return row.viewName == HomeViewName::carouselSlider;
    });
    // Just the first carousel is considered. If it has no cards there is no banner, even when a
    // later carousel has some.
    if (carousel == rows.cend() || !hasCards(*carousel))
        return std::nullopt;
    const int n = int(carousel->items->size());
    // Here grids is at least 2 and n at least 1, so the result is a valid item index. With 3
    // cards, the 2nd, 4th and 6th grids get items 0, 1 and 2, and the 8th starts again at 0.
    return (grids / 2 - 1) % n;
}

LegacyHomeRow buildLegacyHomeRow(const QList<HomeCatagoryItemModel> &rows, int index, bool signedIn, bool hasHistory)
{
    LegacyHomeRow result;
    if (index < 0 || index >= rows.size() || !hasCards(rows.at(index)))
        return result;
    const QString name = rows.at(index).viewName.value_or(QString());
    if (name == HomeViewName::carouselSlider) {
        result.view = LegacyRowView::gallery;
        // Set for the gallery alone; the other views leave it false even for a signed-in user.
        result.signedIn = signedIn;
    } else if (name == HomeViewName::extendedSlider) {
        result.view = LegacyRowView::extendedSlider;
    } else if (name == HomeViewName::banner) {
        result.view = LegacyRowView::banner;
    } else if (name == HomeViewName::catagory) {
        result.view = LegacyRowView::catagory;
    } else if (name == HomeViewName::miniSlider) {
        result.view = LegacyRowView::miniSlider;
    } else if (name == HomeViewName::grid) {
        result.view = LegacyRowView::grid;
        result.bannerItem = interleavedBannerItem(rows, index);
    } else if (name == HomeViewName::continueWatchin && hasHistory) {
        // Without history the condition above fails and the row keeps its default view, nothing.
        result.view = LegacyRowView::continueWatching;
    }
    return result;
}

QString legacyRowViewName(LegacyRowView view)
{
    // There is no default label, so compilers can warn when a new enumerator has no case. The
    // nothing case leaves the switch for the shared return below.
    switch (view) {
    case LegacyRowView::gallery:
        return QStringLiteral("gallery");
    case LegacyRowView::extendedSlider:
        return QStringLiteral("extendedSlider");
    case LegacyRowView::banner:
        return QStringLiteral("banner");
    case LegacyRowView::catagory:
        return QStringLiteral("catagory");
    case LegacyRowView::miniSlider:
        return QStringLiteral("miniSlider");
    case LegacyRowView::grid:
        return QStringLiteral("grid");
    case LegacyRowView::continueWatching:
        return QStringLiteral("continueWatching");
    case LegacyRowView::nothing:
        break;
    }
    return QStringLiteral("nothing");
}

// Splits the text at the first plus sign into colour and opacity. "#FF0000+0.5" gives the digits
// FF0000 and the opacity 0.5, a half-transparent red; without a plus sign the opacity is 0.8.
QColor parseRowColor(const QString &text)
{
    const qsizetype plus = text.indexOf(QLatin1Char('+'));
    QString opacityText = QStringLiteral("0.8");
    if (plus >= 0) {
        const qsizetype next = text.indexOf(QLatin1Char('+'), plus + 1);
        // A second plus sign ends the opacity, so "#112233+0.5+x" still reads 0.5; a length of -1
        // takes the whole rest.
        opacityText = text.mid(plus + 1, next < 0 ? -1 : next - plus - 1);
    }
    const QString colorPart = plus >= 0 ? text.left(plus) : text;
    QString digits = colorPart;
    const qsizetype hash = digits.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        digits.remove(hash, 1);
    if (colorPart.size() == 6)
        digits.prepend(QStringLiteral("ff"));
    bool digitsRead = false;
    const quint64 value = digits.trimmed().toULongLong(&digitsRead, 16);
    // The default colour always parses, so this recursion goes one level deep. An opacity given
    // with the bad digits is dropped too, and the result has 0.8.
    if (!digitsRead || digits.trimmed().isEmpty())
        return parseRowColor(defaultRowColor());
    bool opacityRead = false;
    double opacity = opacityText.trimmed().toDouble(&opacityRead);
    if (!opacityRead || !std::isfinite(opacity))
        opacity = 0.8;
    // Reads the low 24 bits only, so leading alpha digits have no effect and the alpha comes from
    // the opacity text.
    QColor color(int((value >> 16) & 0xFF), int((value >> 8) & 0xFF), int(value & 0xFF));
    color.setAlphaF(float(std::clamp(opacity, 0.0, 1.0)));
    return color;
}

QColor legacyRowColor(const std::optional<QString> &viewColor, const std::optional<QString> &colorAlpha)
{
    QColor color = parseRowColor(viewColor.value_or(defaultRowColor()));
    bool read = false;
    const qlonglong alpha = colorAlpha.value_or(QStringLiteral("255")).trimmed().toLongLong(&read);
    // The mask wraps and does not clamp: 256 becomes 0, 300 becomes 44 and -1 becomes 255.
    color.setAlpha(read ? int(alpha & 0xFF) : 255);
    return color;
}

double legacyRowSize(const std::optional<QString> &text)
{
    bool read = false;
    const double value = text.value_or(QString()).trimmed().toDouble(&read);
    return read && std::isfinite(value) ? value : 200.0;
}

// Blends card width and scale linearly between window widths of 800 and 1300. For a card of 200 in
// a window of 1050, d is 240 and t is 0.5, giving a width of 220 and a scale of 1.175. Both ends
// meet the fixed branches, so nothing jumps while the window is resized.
MoviesSeriesMetrics MoviesSeriesMetrics::forWidth(double cardWidth, double windowWidth)
{
    const double c = std::clamp(windowWidth, 0.0, 1400.0);
    // Cards already wider than 240 keep their width, and then the scale alone grows.
    const double d = cardWidth > 240 ? cardWidth : 240;
    if (c <= 800)
        return {cardWidth, 1};
    if (c >= 1300)
        return {d, 1.35};
    const double t = (c - 800) / 500;
    return {cardWidth + (d - cardWidth) * t, 1 + 0.35 * t};
}

QString formatWatchTime(qint64 seconds)
{
    // For 3725 seconds this gives 1 hour, then 2 minutes from the remaining 125 seconds and a rest
    // of 5, shown as "01:02:05".
    const qint64 hours = qint64(std::trunc(double(seconds) / 3600));
    const qint64 minutes = qint64(std::trunc(double(seconds - hours * 3600) / 60));
    // The remainder operator takes the sign of its left operand, so adding 60 keeps the result
    // within 0 to 59.
    const qint64 rest = ((seconds % 60) + 60) % 60;
    const QString clock = padded(minutes) + QLatin1Char(':') + padded(rest);
    return hours > 0 ? padded(hours) + QLatin1Char(':') + clock : clock;
}

HomeRowItemTarget homeRowItemTarget(const HomeCatagoryItemModel &row, int index)
{
    HomeRowItemTarget target;
    // The untouched target has the kind none, on which openHomeRowItem does nothing.
    if (!row.items || index < 0 || index >= row.items->size())
        return target;
    const HomeItemData &item = row.items->at(index);
    const QString valueType = row.valueType.value_or(QString());
    if (valueType == QStringLiteral("video")) {
        if (!item.tag)
            return target;
        target.kind = HomeRowItemTarget::title;
        target.tag = *item.tag;
        target.type = item.type;
        target.commonTag = item.common_tag;
        target.heroTag = QStringLiteral("home-item-") + *item.tag;
    } else if (valueType == QStringLiteral("data")) {
        if (!item.tags)
            return target;
        // The comparison is case-sensitive and asks for https, so other text counts as a play
        // list.
        if (item.tags->startsWith(QStringLiteral("https://"))) {
            target.kind = HomeRowItemTarget::externalLink;
            target.link = *item.tags;
            return target;
        }
        // The play list is addressed by the item's id; its tags merely decided that there is
        // something to open.
        target.kind = HomeRowItemTarget::playList;
        target.playListArguments = {
            {QStringLiteral("homeCatagoryItemID"), item.id.value_or(QString())},
            {QStringLiteral("type"), QStringLiteral("custom")},
            {QStringLiteral("backGroundImage"), item.thumbnail_1x.value_or(QString())},
            {QStringLiteral("title"), item.title.value_or(QString())},
        };
    }
    return target;
}

void openHomeRowItem(const HomeCatagoryItemModel &row, int index, const QString &image)
{
    const HomeRowItemTarget target = homeRowItemTarget(row, index);
    switch (target.kind) {
    case HomeRowItemTarget::title:
        Constants::openDetailPage(image, target.tag, target.type, target.commonTag, target.heroTag);
        break;
    case HomeRowItemTarget::externalLink:
        // The answer is not needed: a link that did not open was reported.
        startDetached(launchSecureUrl(target.link), QStringLiteral("launchSecureUrl"));
        break;
    case HomeRowItemTarget::playList:
        Router::instance().toNamed(QStringLiteral("/play_list"), target.playListArguments);
        break;
    case HomeRowItemTarget::none:
        break;
    }
}

ResponsiveConfig ResponsiveConfig::forWidth(double availableWidth)
{
    switch (deviceTypeOf(availableWidth)) {
    case DeviceType::mobile:
        // The values fill the struct by position, so reordering its fields would silently change
        // their meaning. A mobile width of 400 gives cards of 180.
        return {DeviceType::mobile, 0.45 * availableWidth, 320, 8, 16, 13, 12, 16, 12};
    case DeviceType::tablet:
        return {DeviceType::tablet, 0.28 * availableWidth, 360, 12, 18, 14, 16, 20, 16};
    case DeviceType::desktop:
        break;
    }
    return {DeviceType::desktop, 0.18 * availableWidth, 380, 15, 20, 15, 20, 24, 20};
}

WatchProgress watchProgress(qint64 position, qint64 duration)
{
    WatchProgress progress;
    // Dividing as doubles turns a zero duration into infinity or NaN and not a crash, and the next
    // line maps both to 0.
    const double value = double(position) / double(duration);
    progress.value = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    // The bounds are exclusive: 0.75 is orange, and so is exactly 0.8, while exactly 0.5 is
    // redAccent.
    progress.barColor = progress.value > 0.8   ? QStringLiteral("green")
                        : progress.value > 0.5 ? QStringLiteral("orange")
                                               : QStringLiteral("redAccent");
    progress.checkBadge = progress.value > 0.9;
    return progress;
}

bool bannerShowsTopRating(const std::optional<QString> &imdb)
{
    if (!imdb)
        return false;
    bool read = false;
    const double rating = imdb->trimmed().toDouble(&read);
    // Unreadable text leaves read false and hides the chip, as an absent rating does.
    return read && rating >= 8.0;
}

std::optional<HistoryCard> historyCardOf(const QVariantMap &row)
{
    const QJsonDocument document = QJsonDocument::fromJson(row.value(QStringLiteral("data")).toString().toUtf8());
    if (!document.isArray() || document.array().isEmpty())
        return std::nullopt;
    const QJsonValue last = document.array().last();
    if (!last.isObject())
        return std::nullopt;
    const QJsonObject entry = last.toObject();
    // A number stored as text, such as "120", is not accepted and drops the whole card.
    const std::optional<qint64> position = jsonInteger(entry.value(QStringLiteral("vid_time")));
    const std::optional<qint64> duration = jsonInteger(entry.value(QStringLiteral("vid_duration")));
    const std::optional<QString> image = jsonText(entry.value(QStringLiteral("image")));
    const std::optional<QString> title = jsonText(entry.value(QStringLiteral("title")));
    if (!position || !duration || !image || !title)
        return std::nullopt;
    HistoryCard card;
    // A missing tag does not reject the card, unlike the four fields tested above; it becomes an
    // empty string.
    card.tag = jsonText(entry.value(QStringLiteral("tag"))).value_or(QString());
    card.image = *image;
    card.title = *title;
    card.position = *position;
    card.duration = *duration;
    card.type = jsonText(entry.value(QStringLiteral("type")));
    card.commonTag = jsonText(entry.value(QStringLiteral("commonTag")));
    return card;
}

// An episode, of type "session", with common_tag "abc" opens "abc" in v2 mode and "abc_session"
// otherwise.
QString historyOpenTag(const QVariantMap &videoDetail, bool v2)
{
    const QString ownTag = videoDetail.value(QStringLiteral("tag")).toString();
    const QVariant common = videoDetail.value(QStringLiteral("common_tag"));
    const QString commonTag = common.isNull() ? QString() : common.toString();
    if (videoDetail.value(QStringLiteral("type")).toString() != QStringLiteral("session") || commonTag.isEmpty())
        return ownTag;
    return v2 ? commonTag : commonTag + QStringLiteral("_session");
}

int historyGridColumns(double width)
{
    // Both bounds are inclusive: 900 gives three columns and 620 gives two.
    if (width >= 900)
        return 3;
    if (width >= 620)
        return 2;
    return 1;
}
