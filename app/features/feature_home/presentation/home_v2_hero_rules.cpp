/*
 * Derives what the hero banner shows and how it moves from one card or a few plain values, with no
 * state kept between calls. The text functions build chips, badges and the meta line, and the two
 * watchlist key functions write cards and watchlist entries in one form so they can be compared.
 * autoAdvances() tells whether the slides may move on by themselves, and nextIndex() gives the
 * slide that follows.
 */
#include "app/features/feature_home/presentation/home_v2_hero_rules.h"

#include <QRegularExpression>

namespace HomeV2HeroRules {

QStringList tagChips(const HomeItemData &item)
{
    // The two tag fields are not merged: video_tags is read only when tags is absent or blank.
    QString source;
    if (item.tags && !item.tags->trimmed().isEmpty())
        source = *item.tags;
    else if (item.video_tags && !item.video_tags->trimmed().isEmpty())
        source = *item.video_tags;
    static const QRegularExpression separators(QStringLiteral("[,،|]"));
    QStringList chips;
    // Splits at the Latin comma, the Persian comma or a bar, and keeps the first two distinct
    // parts: "a, b|a|c" gives "a" and "b". An empty source yields one empty part, which is
    // skipped.
    for (const QString &part : source.split(separators)) {
        const QString chip = part.trimmed();
        if (chip.isEmpty() || chips.contains(chip))
            continue;
        chips.append(chip);
        if (chips.size() == 2)
            break;
    }
    return chips;
}

QString kindBadge(const HomeItemData &item)
{
    return item.type && *item.type == QLatin1String("session") ? QStringLiteral("سریال") : QStringLiteral("فیلم");
}

QString itemWatchlistKey(const HomeItemData &item)
{
    // The id comes before the tag here, the reverse of sectionItemKey(), because
    // entryWatchlistKey() is built from the id. A card with id "7" and no type gives "video:7",
    // the same as a non-series entry with that id.
    return item.type.value_or(QStringLiteral("video")) + QLatin1Char(':') + item.id.value_or(item.tag.value_or(QString()));
}

std::optional<QString> entryWatchlistKey(const SearchVideo &entry)
{
    // Without this an entry lacking an id would give a bare "video:", equal to the key of a card
    // that has neither id nor tag.
    if (!entry.id || entry.id->isEmpty())
        return std::nullopt;
    const bool series = entry.type && *entry.type == QLatin1String("session");
    return (series ? QStringLiteral("session:") : QStringLiteral("video:")) + *entry.id;
}

QString watchlistContentType(const HomeItemData &item)
{
    return item.type && *item.type == QLatin1String("session") ? QStringLiteral("series") : QStringLiteral("movie");
}

QString playPicture(const HomeItemData &item)
{
    // An empty large picture falls through to the small one, not only an absent one.
    if (item.thumbnail_2x && !item.thumbnail_2x->isEmpty())
        return *item.thumbnail_2x;
    return item.thumbnail_1x.value_or(QString());
}

QString heroTag(const HomeItemData &item)
{
    return QStringLiteral("home-v2-hero-") + item.tag.value_or(QString());
}

MetaRow metaRow(const HomeItemData &item)
{
    MetaRow row;
    row.rating = item.imdb.value_or(QString());
    const QString subtitle = item.subtitle.value_or(QString()).trimmed();
    // A subtitle with a percent sign is the kind continueProgress() reads as progress, so it is
    // kept out of the meta text.
    if (!subtitle.contains(QLatin1Char('%')))
        row.metaText = subtitle;
    // The separator needs text on both sides, while either side alone is enough to show the row.
    row.separator = !row.rating.isEmpty() && !row.metaText.isEmpty();
    row.visible = !row.rating.isEmpty() || !row.metaText.isEmpty();
    return row;
}

bool autoAdvances(int itemCount, double visibleFraction, bool pressed)
{
    // A single slide has nothing to move on to, and a visible fraction exactly at the threshold
    // does not count.
    return itemCount >= 2 && visibleFraction > visibleThreshold && !pressed;
}

int nextIndex(int index, int itemCount)
{
    // Guards the remainder below against a division by zero. With five slides, index 4 wraps to 0.
    if (itemCount <= 0)
        return 0;
    return (index + 1) % itemCount;
}

bool isShort(double height)
{
    return height < 430;
}

QString watchPartyTitle(bool hasParty)
{
    return hasParty ? QStringLiteral("اتاق تماشای فعال") : QStringLiteral("تماشای گروهی");
}

QString watchPartySubtitle(const std::optional<QString> &inviteCode)
{
    if (!inviteCode)
        return QStringLiteral("همزمان با دوستان تماشا کنید · پیوستن یا ساخت اتاق");
    return QStringLiteral("کد ") + *inviteCode + QStringLiteral(" — برای ادامه بزنید");
}

} // namespace HomeV2HeroRules
