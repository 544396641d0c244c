/*
 * Turns the categories layout, a JSON-like map of sections, into the row model the home page uses.
 * mapCategoriesLayout() walks the sections in order, drops repeats by their key, picks a mapper by
 * the section's type and keeps the rows that have content. Collections fetched beforehand come in
 * as a map by slug; a collection without such an entry is built from its own items.
 * categoriesFallbackDocument() goes the other way, from a plain genre list to a layout of the same
 * shape, so both sources can use one mapping.
 */
#include "app/features/feature_categories/data/categories_layout_mapping.h"

#include "app/core/api/layout_home_mapper.h"
#include "app/core/utils/persian_digits.h"
#include "app/core/utils/record_json.h"

#include <QSet>

#include <cmath>

namespace {
const QString kCategoriesRecord = QStringLiteral("categories layout");
const QString kSections = QStringLiteral("sections");
const QString kItems = QStringLiteral("items");
const QString kDestination = QStringLiteral("destination");
const QString kSlug = QStringLiteral("slug");
const QString kType = QStringLiteral("type");
const QString kRowColor = QStringLiteral("#1A1A2E");
const QString kRowAlpha = QStringLiteral("255");

// The text form of a value; absent or null stays absent.
std::optional<QString> categoriesText(const QVariantMap &map, const QString &key)
{
    return RecordJson::textFormAt(map, key);
}

// For building keys: an absent value becomes the word "null", so each part keeps its place in the
// key.
QString categoriesRawText(const QVariantMap &map, const QString &key)
{
    return categoriesText(map, key).value_or(QStringLiteral("null"));
}

// The items of a section whose elements must be objects.
QList<QVariantMap> categoriesItemObjects(const QVariantMap &section)
{
    // An absent "items" gives an empty list; a present one is checked element by element.
    QList<QVariantMap> out;
    const QVariantList items = RecordJson::optList(section, kItems, kCategoriesRecord).value_or(QVariantList());
    for (const QVariant &element : items)
        out.append(RecordJson::requireMapElement(element, kItems, kCategoriesRecord));
    return out;
}

std::optional<QVariantMap> categoriesObjectAt(const QVariantMap &item, const QString &key)
{
    return RecordJson::optMap(item, key, kCategoriesRecord);
}

// "<count> عنوان" for a JSON number above 0, rounded half away from zero.
std::optional<QString> genreCountLine(const std::optional<QVariantMap> &meta)
{
    if (!meta)
        return std::nullopt;
    const QVariant count = meta->value(QStringLiteral("content_count"));
    const RecordJson::Kind kind = RecordJson::kindOf(count);
    // Only real numbers count: a count sent as the text "12" gives no line.
    if (kind != RecordJson::Kind::Integer && kind != RecordJson::Kind::Real)
        return std::nullopt;
    const double value = count.toDouble();
    // Written as a negation so that NaN, which compares false with everything, is turned away
    // along with 0 and negative numbers.
    if (!(value > 0))
        return std::nullopt;
    // 12.5 becomes 13, shown as "۱۳ عنوان".
    const qint64 rounded = qint64(std::round(value));
    return toPersianDigits(QString::number(rounded)) + QStringLiteral(" عنوان");
}

HomeItemData mapGenreItem(const QVariantMap &item)
{
    HomeItemData card;
    card.id = categoriesText(item, QStringLiteral("content_id"));
    card.title = categoriesText(item, QStringLiteral("title"));
    const std::optional<QVariantMap> destination = categoriesObjectAt(item, kDestination);
    // The tag is the destination's slug or empty. Unlike the inline collection's cards, the item's
    // id is not brought in here.
    card.tag = destination ? categoriesText(*destination, kSlug).value_or(QString()) : QString();
    const std::optional<QString> image = categoriesText(item, QStringLiteral("image_url"));
    // The layout has one image per item, so both sizes get the same address.
    card.thumbnail_1x = image;
    card.thumbnail_2x = image;
    card.type = QStringLiteral("genre");
    card.subtitle = genreCountLine(categoriesObjectAt(item, QStringLiteral("meta")));
    return card;
}

HomeItemData mapInlineCollectionItem(const QVariantMap &item)
{
    HomeItemData card;
    const QString id = categoriesText(item, QStringLiteral("content_id")).value_or(QString());
    // Always present, if only as an empty text, because the same value is handed to the slug rule
    // below; a genre card's id can stay absent.
    card.id = id;
    card.title = categoriesText(item, QStringLiteral("title"));
    // Kind checks of the destination come first; the slug rule is the home's.
    categoriesObjectAt(item, kDestination);
    card.tag = LayoutHomeMapper::destinationSlug(item, id);
    const std::optional<QString> image = categoriesText(item, QStringLiteral("image_url"));
    card.thumbnail_1x = image;
    card.thumbnail_2x = image;
    const QString contentType = categoriesText(item, QStringLiteral("content_type")).value_or(QStringLiteral("movie"));
    // Only "series" becomes "session". A missing type counts as "movie" and ends as "video", as
    // does any other value.
    card.type = contentType == QStringLiteral("series") ? QStringLiteral("session") : QStringLiteral("video");
    return card;
}

// The common end of the three section mappers: they choose view name, title and sizes, while the
// tracking id and the colours are set here alike for all. Items and title are taken by value and
// moved into the row.
HomeCatagoryItemModel categoriesRow(const QVariantMap &section, const QString &viewName, std::optional<QString> title,
                                    const QString &valueType, const QString &width, const QString &height,
                                    QList<HomeItemData> items)
{
    HomeCatagoryItemModel row(std::move(items), std::move(title), viewName);
    row.id = categoriesText(section, QStringLiteral("tracking_id"));
    row.valueType = valueType;
    row.viewWidth = width;
    row.viewHeight = height;
    row.viewColor = kRowColor;
    row.colorAlpha = kRowAlpha;
    return row;
}

QList<HomeItemData> genreItemsOf(const QVariantMap &section)
{
    QList<HomeItemData> items;
    for (const QVariantMap &item : categoriesItemObjects(section))
        items.append(mapGenreItem(item));
    return items;
}
} // namespace

// The identity by which repeated sections are found. A collection with slug "drama" is
// "collection:drama" whatever its tracking id, so two sections naming the same collection count as
// one. Otherwise type and tracking id are joined; without a tracking id, type, title and order:
// type "banner" with no title and order 3 gives "banner:null:3".
QString categoriesSectionKey(const QVariantMap &section)
{
    if (const std::optional<QString> slug = categoriesCollectionSlug(section))
        return QStringLiteral("collection:") + *slug;
    const QString type = categoriesRawText(section, kType);
    const std::optional<QString> trackingId = categoriesText(section, QStringLiteral("tracking_id"));
    if (trackingId && !trackingId->isEmpty())
        return type + QLatin1Char(':') + *trackingId;
    return type + QLatin1Char(':') + categoriesRawText(section, QStringLiteral("title")) + QLatin1Char(':')
        + categoriesRawText(section, QStringLiteral("order"));
}

// Finds which collection a section stands for: its own destination first, then the first item
// whose destination has a slug. Values of the wrong kind are passed over here, not reported; the
// strict checks are made by the mapping itself.
std::optional<QString> categoriesCollectionSlug(const QVariantMap &section)
{
    if (categoriesText(section, kType) != QStringLiteral("collection"))
        return std::nullopt;
    const auto slugOfDestination = [](const QVariant &value) -> std::optional<QString> {
        if (value.typeId() != QMetaType::QVariantMap)
            return std::nullopt;
        const QVariantMap destination = value.toMap();
        if (!destination.contains(kSlug))
            return std::nullopt;
        // A null slug comes out absent, so the search goes on to the items.
        return categoriesText(destination, kSlug);
    };
    if (const std::optional<QString> slug = slugOfDestination(section.value(kDestination)))
        return slug;
    const QVariant items = section.value(kItems);
    if (items.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    for (const QVariant &element : items.toList()) {
        if (element.typeId() != QMetaType::QVariantMap)
            continue;
        if (const std::optional<QString> slug = slugOfDestination(element.toMap().value(kDestination)))
            return slug;
    }
    return std::nullopt;
}

HomeCatagoryItemModel mapCategoriesGenreGrid(const QVariantMap &section)
{
    // The grid falls back to a fixed title, while the genre row below leaves a missing title
    // absent.
    return categoriesRow(section, HomeViewName::genreGrid,
                         categoriesText(section, QStringLiteral("title")).value_or(CategoriesLayout::gridTitle),
                         QStringLiteral("genre"), QStringLiteral("160"), QStringLiteral("120"), genreItemsOf(section));
}

HomeCatagoryItemModel mapCategoriesGenreRow(const QVariantMap &section)
{
    return categoriesRow(section, HomeViewName::genreRow, categoriesText(section, QStringLiteral("title")),
                         QStringLiteral("genre"), QStringLiteral("178"), QStringLiteral("120"), genreItemsOf(section));
}

// Builds a collection from the items in the layout itself, for when no fetched document is at hand
// under its slug.
HomeCatagoryItemModel mapCategoriesCollection(const QVariantMap &section)
{
    QList<HomeItemData> items;
    for (const QVariantMap &item : categoriesItemObjects(section))
        items.append(mapInlineCollectionItem(item));
    HomeCatagoryItemModel row =
        categoriesRow(section, HomeViewName::miniSlider, categoriesText(section, QStringLiteral("title")),
                      QStringLiteral("video"), QStringLiteral("320"), QStringLiteral("200"), std::move(items));
    // The row's full list is the collection it names, as when it was fetched
    // (without the slug the list would ask for the tracking id).
    row.slug = categoriesCollectionSlug(section);
    return row;
}

// Throws on a malformed section instead of skipping it, so one bad section fails the whole layout.
// Unknown types, on the other hand, are passed over quietly.
HomeCatagory mapCategoriesLayout(const QVariantMap &layout, const QMap<QString, QVariantMap> &collections)
{
    QList<HomeCatagoryItemModel> rows;
    QSet<QString> seen;
    const QVariantList sections = RecordJson::optList(layout, kSections, kCategoriesRecord).value_or(QVariantList());
    for (const QVariant &element : sections) {
        const QVariantMap section = RecordJson::requireMapElement(element, kSections, kCategoriesRecord);
        const QString key = categoriesSectionKey(section);
        if (seen.contains(key))
            continue;
        // Noted before the row is built, so the first section with a key wins even if it yields no
        // row; a later one with the same key is not tried in its place.
        seen.insert(key);
        // A present "items" must be a list whatever the section's type.
        RecordJson::optList(section, kItems, kCategoriesRecord);

        const QString type = categoriesText(section, kType).value_or(QString());
        std::optional<HomeCatagoryItemModel> row;
        if (type == HomeViewName::promoBanner) {
            row = LayoutHomeMapper::mapPromoBannerSection(section);
        } else if (type == HomeViewName::genreGrid) {
            row = mapCategoriesGenreGrid(section);
        } else if (type == HomeViewName::genreRow) {
            row = mapCategoriesGenreRow(section);
        } else if (type == QStringLiteral("collection")) {
            const std::optional<QString> slug = categoriesCollectionSlug(section);
            // The fetched document has priority. If it gives a row without content, the section is
            // dropped below; its inline items are not used as a second try.
            if (slug && collections.contains(*slug))
                row = LayoutHomeMapper::collectionRow(section, collections.value(*slug));
            else if (!RecordJson::optList(section, kItems, kCategoriesRecord).value_or(QVariantList()).isEmpty())
                row = mapCategoriesCollection(section);
        }
        // Covers both an unknown type, which leaves the row unset, and a known one with nothing to
        // show.
        if (!row || !HomeCatagoryItemModel::hasContent(*row))
            continue;
        rows.append(LayoutHomeMapper::withRowDefaults(std::move(*row)));
    }

    HomeCatagoryData page;
    page.page = QStringLiteral("categories");
    page.rows = rows;
    HomeCatagory result;
    // Fixed values, also for a page with no rows: a result from here means only that the layout
    // could be read. Problems leave the function as exceptions.
    result.status = QStringLiteral("success");
    result.code = QStringLiteral("200");
    result.data = page;
    return result;
}

// Writes the same keys the genre mapper reads, so the result can go through mapCategoriesLayout()
// like a received layout. An empty genre list still gives one section, whose items are empty.
QVariantMap categoriesFallbackDocument(const QList<TypeShow> &genres)
{
    QVariantList items;
    for (const TypeShow &genre : genres) {
        QVariantMap item;
        item.insert(QStringLiteral("content_type"), QStringLiteral("genre"));
        // A missing id or title is stored as an explicit null, which the mapper reads as absent.
        // The image key is left out instead, with the same effect.
        item.insert(QStringLiteral("content_id"), genre.id ? QVariant(*genre.id) : QVariant::fromValue(nullptr));
        item.insert(QStringLiteral("title"), genre.typeShowTitle ? QVariant(*genre.typeShowTitle) : QVariant::fromValue(nullptr));
        if (genre.iconUrl)
            item.insert(QStringLiteral("image_url"), *genre.iconUrl);
        // The mapper takes the card's tag from this slug, so it has to hold the genre's own key
        // and not its title.
        item.insert(kDestination, QVariantMap{{QStringLiteral("route"), QStringLiteral("genre_detail")},
                                              {kSlug, genre.typeShow.value_or(QString())}});
        // Empty because the genre list has no counts here; the card then gets no subtitle.
        item.insert(QStringLiteral("meta"), QVariantMap());
        items.append(item);
    }
    QVariantMap section;
    section.insert(kType, HomeViewName::genreGrid);
    section.insert(QStringLiteral("title"), CategoriesLayout::gridTitle);
    section.insert(QStringLiteral("source"), QStringLiteral("dynamic"));
    section.insert(QStringLiteral("tracking_id"), CategoriesLayout::fallbackTrackingId);
    section.insert(kItems, items);
    return QVariantMap{{kSections, QVariantList{section}}};
}
