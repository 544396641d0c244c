/*
 * Maps loosely typed layout maps to home rows and cards. mapSections picks a builder by section
 * type, the builder turns items into cards, and a row that has content gets its missing defaults
 * before it joins the list. Fields are read through small helpers that answer absent for a missing
 * key, so the builders are largely chains of fallbacks. The functions share constants but no
 * changing state, so a row depends on the maps passed in.
 */
#include "app/core/api/layout_home_mapper.h"

#include "app/core/media/poster_image_tier.h"
#include "app/core/utils/record_json.h"

#include <QSet>

namespace {
const QString record = QStringLiteral("layout");

const QString keyType = QStringLiteral("type");
const QString keyTitle = QStringLiteral("title");
const QString keySubtitle = QStringLiteral("subtitle");
const QString keyTrackingId = QStringLiteral("tracking_id");
const QString keyOrder = QStringLiteral("order");
const QString keyItems = QStringLiteral("items");
const QString keyDestination = QStringLiteral("destination");
const QString keySlug = QStringLiteral("slug");
const QString keyImageUrl = QStringLiteral("image_url");
const QString keyVisibility = QStringLiteral("visibility_rules");

const QString typeContinueWatching = QStringLiteral("continue_watching");
const QString typePromoBanner = QStringLiteral("promo_banner");
const QString typeCollection = QStringLiteral("collection");
const QString typeEditorialCollection = QStringLiteral("editorial_collection");
const QString typeHeroCarousel = QStringLiteral("hero_carousel");
const QString typeHeroCarouselTv = QStringLiteral("hero_carousel_tv");
const QString typePosterRow = QStringLiteral("poster_row");

const QString displayHeroBanner = QStringLiteral("hero_banner");

const QString valueTypeVideo = QStringLiteral("video");
const QString cardSession = QStringLiteral("session");
const QString cardVideo = QStringLiteral("video");

// The text form of a value ("as text"); absent for null or a missing key.
std::optional<QString> text(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    if (it == map.cend())
        return std::nullopt;
    return JsonValue::textForm(*it);
}

QString textOr(const QVariantMap &map, const QString &key, const QString &fallback = QString())
{
    // The fallback stands in for an absent value only; empty text found in the map is not replaced
    // by it.
    return text(map, key).value_or(fallback);
}

std::optional<QString> nonEmpty(std::optional<QString> value)
{
    // Makes present but empty text absent, so that value_or and the "if (!x)" fallbacks also cover
    // "". Text of spaces alone is kept; firstText is the stricter test.
    if (value && value->isEmpty())
        return std::nullopt;
    return value;
}

// The first of `keys` whose text is not blank.
std::optional<QString> firstText(const QVariantMap &map, std::initializer_list<QString> keys)
{
    for (const QString &key : keys) {
        std::optional<QString> value = text(map, key);
        // Trimming serves the test only: the value is returned with its own spacing.
        if (value && !value->trimmed().isEmpty())
            return value;
    }
    return std::nullopt;
}

std::optional<QVariantMap> objectAt(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    // The type must match exactly, with no conversion. A string or a list under this key answers
    // absent, where toMap() alone would give an empty map that looks like a real but empty object.
    if (it == map.cend() || it->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return it->toMap();
}

QVariantList listOrEmpty(const QVariantMap &map, const QString &key)
{
    const auto it = map.constFind(key);
    // A missing key, a null and a value of another type all give an empty list, so callers can
    // loop over the result without a check.
    if (it == map.cend() || it->typeId() != QMetaType::QVariantList)
        return {};
    return it->toList();
}

QString decimal(int value) { return QString::number(value); }

HomeCatagoryItemModel baseRow(const QVariantMap &section)
{
    // The parts common to the builders that start here; view name, sizes and items are left to
    // them. Colour and alpha are already set, so withRowDefaults has at most the sizes to add to
    // such a row.
    HomeCatagoryItemModel row;
    row.id = text(section, keyTrackingId);
    row.title = text(section, keyTitle);
    row.valueType = valueTypeVideo;
    row.viewColor = LayoutHomeMapper::defaultViewColor;
    row.colorAlpha = LayoutHomeMapper::defaultColorAlpha;
    return row;
}

void setSize(HomeCatagoryItemModel &row, int width, int height)
{
    // The row model holds its sizes as decimal text, not as numbers.
    row.viewWidth = decimal(width);
    row.viewHeight = decimal(height);
}

// Sizes of a row whose view name comes from a display type.
void setSizeForView(HomeCatagoryItemModel &row)
{
    // viewName must be set before this call. Any view but miniSlider gets 140 by 220,
    // carouselSlider included; the 420 height of hero sections is set by contentRow itself.
    if (row.viewName == HomeViewName::miniSlider)
        setSize(row, 320, 200);
    else
        setSize(row, 140, 220);
}

std::optional<QString> destinationSlugOfSection(const QVariantMap &section)
{
    const std::optional<QVariantMap> destination = objectAt(section, keyDestination);
    // No destination object, no slug in it and an empty slug all come out as absent, so callers
    // need one test.
    return destination ? nonEmpty(text(*destination, keySlug)) : std::nullopt;
}

// The cards of a section's items; `visibleOnly` keeps only cards with a
// title or a picture. Items that are not objects carry no card.
QList<HomeItemData> sectionCards(const QVariantMap &section, bool visibleOnly)
{
    QList<HomeItemData> cards;
    const QVariantList items = listOrEmpty(section, keyItems);
    cards.reserve(items.size());
    for (const QVariant &item : items) {
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        // The test below needs the mapped card, not the raw item, because the picture URLs it
        // looks at are worked out during the mapping.
        HomeItemData card = LayoutHomeMapper::mapSectionItem(item.toMap());
        if (!visibleOnly || LayoutHomeMapper::hasVisual(card))
            cards.append(std::move(card));
    }
    return cards;
}

// Text of spaces alone counts as blank here, unlike in nonEmpty.
bool isBlank(const std::optional<QString> &value) { return !value || value->trimmed().isEmpty(); }
} // namespace

bool LayoutHomeMapper::isContentRowType(const QString &type)
{
    // Built on the first call and shared by later ones. A type added to this set reaches
    // contentRow through mapSections and is drawn as a grid there unless it gets a branch of its
    // own.
    static const QSet<QString> types = {
        typeHeroCarousel, typeHeroCarouselTv,        typePosterRow,
        QStringLiteral("landscape_row"), QStringLiteral("rail_row"), QStringLiteral("top_10"),
        QStringLiteral("editorial_grid"),
    };
    return types.contains(type);
}

bool LayoutHomeMapper::isCollectionType(const QString &type)
{
    return type == typeCollection || type == typeEditorialCollection;
}

HomeCatagory LayoutHomeMapper::mapHome(const QVariantMap &layout)
{
    HomeCatagoryData page;
    page.page = QStringLiteral("home");
    // No fetched collections are passed, so a collection section without items of its own gives no
    // row on the home page.
    page.rows = mapSections(listOrEmpty(layout, QStringLiteral("sections")), {});
    page.homeRowRhythm = textOr(layout, QStringLiteral("home_row_rhythm"), defaultRowRhythm);

    HomeCatagory home;
    // Status and code are fixed, whatever the layout holds. A malformed section shows as an
    // exception from mapSections, not as another status.
    home.status = QStringLiteral("success");
    home.code = QStringLiteral("200");
    home.data = std::move(page);
    return home;
}

QList<HomeCatagoryItemModel> LayoutHomeMapper::mapSections(const QVariantList &sections,
                                                           const QMap<QString, QVariantMap> &collections)
{
    QList<HomeCatagoryItemModel> rows;
    QSet<QString> seen;
    for (const QVariant &element : sections) {
        // One element that is not an object ends the whole mapping: the exception leaves the
        // function and the rows built so far are lost.
        const QVariantMap section = RecordJson::requireMapElement(element, QStringLiteral("sections"), record);
        const QString key = sectionKey(section);
        if (seen.contains(key))
            continue;
        // The key is recorded before a row is built, so a section that yields no row still blocks
        // later ones with its key. If the first of two "collection:noir" sections has no cards,
        // the second is skipped too.
        seen.insert(key);

        const QString type = textOr(section, keyType);
        std::optional<HomeCatagoryItemModel> row;
        if (type == typeContinueWatching) {
            row = continueWatchingRow(section);
        } else if (type == typePromoBanner) {
            row = mapPromoBannerSection(section);
        } else if (isContentRowType(type)) {
            row = contentRow(section);
        } else if (isCollectionType(type)) {
            // Items sent with the section take precedence over a fetched collection. The raw list
            // is tested, so a list whose items yield no cards does not fall back to `collections`;
            // the row simply ends up without cards.
            if (!listOrEmpty(section, keyItems).isEmpty()) {
                row = collectionSectionRow(section);
            } else if (const auto slug = destinationSlugOfSection(section)) {
                const auto found = collections.constFind(*slug);
                if (found != collections.cend())
                    row = collectionRow(section, *found);
            }
        }
        // An unset row covers unknown types, collections that were not found and promo sections
        // without a usable first item.
        if (!row || !HomeCatagoryItemModel::hasContent(*row))
            continue;
        rows.append(withRowDefaults(std::move(*row)));
    }
    return rows;
}

HomeCatagoryItemModel LayoutHomeMapper::withRowDefaults(HomeCatagoryItemModel row)
{
    // Only absent values are filled in; an empty string counts as present. The promo banner
    // builder sets no size, colour or alpha, so its rows depend on this step.
    if (!row.viewWidth)
        row.viewWidth = defaultViewWidth;
    if (!row.viewHeight)
        row.viewHeight = defaultViewHeight;
    if (!row.viewColor)
        row.viewColor = defaultViewColor;
    if (!row.colorAlpha)
        row.colorAlpha = defaultColorAlpha;
    return row;
}

QString LayoutHomeMapper::sectionKey(const QVariantMap &section)
{
    // Both collection types share one prefix, so a "collection" and an "editorial_collection"
    // section with the slug "noir" count as the same section.
    if (const auto slug = collectionSlugOf(section))
        return QStringLiteral("collection:") + *slug;
    const QString type = text(section, keyType).value_or(QStringLiteral("null"));
    // An empty tracking id must count as missing: otherwise sections of one type with empty ids
    // would share a key such as "poster_row:" and all but the first would be dropped.
    const auto trackingId = nonEmpty(text(section, keyTrackingId));
    if (trackingId)
        return type + QLatin1Char(':') + *trackingId;
    // A "poster_row" titled "New" with the order text "3" gives "poster_row:New:3". With neither
    // title nor order it gives "poster_row:null:null", so two such sections count as duplicates.
    return type + QLatin1Char(':') + text(section, keyTitle).value_or(QStringLiteral("null")) + QLatin1Char(':')
        + text(section, keyOrder).value_or(QStringLiteral("null"));
}

std::optional<QString> LayoutHomeMapper::collectionSlugOf(const QVariantMap &section)
{
    if (!isCollectionType(textOr(section, keyType)))
        return std::nullopt;
    if (const auto slug = destinationSlugOfSection(section))
        return slug;
    // Items that are not objects or have no destination slug are passed over; they do not end the
    // search.
    for (const QVariant &item : listOrEmpty(section, keyItems)) {
        if (item.typeId() != QMetaType::QVariantMap)
            continue;
        if (const auto slug = destinationSlugOfSection(item.toMap()))
            return slug;
    }
    return std::nullopt;
}

QString LayoutHomeMapper::viewNameFor(const QString &displayType)
{
    if (displayType == displayHeroBanner)
        return HomeViewName::carouselSlider;
    if (displayType == typePosterRow)
        return HomeViewName::miniSlider;
    // A display type without a view of its own, such as "top_10", falls back to the grid.
    return HomeViewName::grid;
}

std::optional<QString> LayoutHomeMapper::rowAspectOf(const QVariantMap &section)
{
    const std::optional<QVariantMap> rules = objectAt(section, keyVisibility);
    if (!rules)
        return std::nullopt;
    std::optional<QString> aspect = nonEmpty(text(*rules, QStringLiteral("row_aspect")));
    // "auto" is turned into absent, so the row does not distinguish it from a section without an
    // aspect. An absent aspect compares unequal to the text and is returned as it is.
    if (aspect == QStringLiteral("auto"))
        return std::nullopt;
    return aspect;
}

std::optional<HomeCatagoryItemModel> LayoutHomeMapper::contentRow(const QVariantMap &section)
{
    const QString type = textOr(section, keyType);
    // mapSections has tested the type already, but this builder is public and can be handed any
    // section.
    if (!isContentRowType(type))
        return std::nullopt;
    HomeCatagoryItemModel row = baseRow(section);
    row.slug = destinationSlugOfSection(section);
    if (type == typeHeroCarousel || type == typeHeroCarouselTv) {
        // Both hero types become one display type, so the row no longer tells the TV variant from
        // the other.
        row.displayType = displayHeroBanner;
        row.viewName = HomeViewName::carouselSlider;
        setSize(row, 140, 420);
    } else if (type == typePosterRow) {
        row.displayType = typePosterRow;
        row.viewName = HomeViewName::miniSlider;
        setSize(row, 320, 200);
    } else {
        // The section type is kept as the display type, so rows that share the grid view can still
        // be told apart.
        row.displayType = type;
        row.viewName = HomeViewName::grid;
        setSize(row, 140, 220);
    }
    row.rowAspect = rowAspectOf(section);
    // Cards with neither title nor picture are left out. The row is returned even if none remain;
    // dropping it is up to mapSections.
    row.items = sectionCards(section, true);
    return row;
}

std::optional<HomeCatagoryItemModel> LayoutHomeMapper::collectionSectionRow(const QVariantMap &section)
{
    if (!isCollectionType(textOr(section, keyType)))
        return std::nullopt;
    HomeCatagoryItemModel row = baseRow(section);
    const std::optional<QVariantMap> rules = objectAt(section, keyVisibility);
    const std::optional<QString> display = rules ? nonEmpty(text(*rules, QStringLiteral("display_type"))) : std::nullopt;
    // The display type is settled first, since the view name follows from it and the sizes follow
    // from the view name. With no rule the row is a "poster_row", drawn as a miniSlider of 320 by
    // 200.
    row.displayType = display.value_or(typePosterRow);
    row.viewName = viewNameFor(*row.displayType);
    setSizeForView(row);
    row.slug = destinationSlugOfSection(section);
    // The section's own destination has just been tried, so this call adds the search through the
    // items' destinations.
    if (!row.slug)
        row.slug = collectionSlugOf(section);
    row.rowAspect = rowAspectOf(section);
    row.items = sectionCards(section, true);
    return row;
}

HomeCatagoryItemModel LayoutHomeMapper::collectionRow(const QVariantMap &section, const QVariantMap &collection)
{
    HomeCatagoryItemModel row = baseRow(section);
    // Replaces the section's tracking id that baseRow put here.
    row.id = text(collection, QStringLiteral("id"));
    row.slug = text(collection, keySlug);
    // Read again through nonEmpty, because baseRow may have stored an empty title, which would
    // keep the collection's title from being used.
    row.title = nonEmpty(text(section, keyTitle));
    if (!row.title)
        row.title = text(collection, keyTitle);
    // The display type comes from the collection document here, while collectionSectionRow takes
    // it from the section's visibility rules.
    row.displayType = nonEmpty(text(collection, QStringLiteral("display_type"))).value_or(typePosterRow);
    row.viewName = viewNameFor(*row.displayType);
    setSizeForView(row);
    row.rowAspect = rowAspectOf(section);

    QList<HomeItemData> cards;
    for (const QVariant &element : listOrEmpty(collection, keyItems)) {
        // An entry that is not an object throws, while an object without a "content" object is
        // merely skipped below.
        const QVariantMap entry = RecordJson::requireMapElement(element, keyItems, QStringLiteral("collection"));
        const std::optional<QVariantMap> content = objectAt(entry, QStringLiteral("content"));
        if (!content)
            continue;
        // Looked up in the content, then in the entry, then taken as "movie". mapContentItem tests
        // only for "series", so any other value leads to a video card.
        const QString contentType = firstText(*content, {QStringLiteral("content_type")})
                                        .value_or(firstText(entry, {QStringLiteral("contentType")})
                                                      .value_or(QStringLiteral("movie")));
        std::optional<QString> titleOverride = firstText(*content, {keyTitle});
        if (!titleOverride)
            titleOverride = firstText(entry, {QStringLiteral("customTitle")});
        // Cards are added without the hasVisual test that sectionCards can apply to a section's
        // own items.
        cards.append(mapContentItem(*content, contentType, titleOverride));
    }
    row.items = std::move(cards);
    return row;
}

HomeCatagoryItemModel LayoutHomeMapper::continueWatchingRow(const QVariantMap &section)
{
    HomeCatagoryItemModel row = baseRow(section);
    row.viewName = HomeViewName::continueWatchin;
    setSize(row, 140, 160);
    // An absent or empty section title gives way to the fixed title, so this row has a heading in
    // either case.
    row.title = nonEmpty(text(section, keyTitle)).value_or(continueWatchingTitle);
    // False keeps cards that have neither title nor picture, unlike in content and collection
    // rows.
    row.items = sectionCards(section, false);
    return row;
}

std::optional<HomeCatagoryItemModel> LayoutHomeMapper::mapPromoBannerSection(const QVariantMap &section)
{
    if (textOr(section, keyType) != typePromoBanner)
        return std::nullopt;
    const QVariantList items = listOrEmpty(section, keyItems);
    // Only the first item makes the banner; further items are ignored. If the first is not an
    // object there is no row, even when a later one is.
    if (items.isEmpty() || items.first().typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    const QVariantMap item = items.first().toMap();

    QVariantMap banner;
    if (const auto own = objectAt(item, QStringLiteral("banner"))) {
        banner = *own;
    } else {
        // A banner made of the item itself, drawn as a card.
        const auto put = [&banner](const QString &key, const QVariant &value) {
            // Nulls are left out so that the banner holds a key only when there is a value for it.
            // Values go in unconverted, so a destination object stays an object in the JSON text
            // made from the banner.
            if (value.isValid() && !JsonValue::isNull(value))
                banner.insert(key, value);
        };
        if (const auto id = text(item, QStringLiteral("content_id")))
            banner.insert(QStringLiteral("id"), *id);
        // The tracking id is taken from the section, while the other copied fields come from the
        // item.
        put(keyTrackingId, section.value(keyTrackingId));
        put(keyTitle, item.value(keyTitle));
        put(keySubtitle, item.value(keySubtitle));
        put(keyImageUrl, item.value(keyImageUrl));
        put(keyDestination, item.value(keyDestination));
        banner.insert(QStringLiteral("style_config"), QVariantMap{{QStringLiteral("variant"), QStringLiteral("card")}});
    }

    std::optional<QString> image = nonEmpty(text(banner, keyImageUrl));
    // The item's picture goes to the card only; the banner written into row.values is not changed
    // by this fallback.
    if (!image)
        image = text(item, keyImageUrl);

    HomeCatagoryItemModel row;
    row.id = nonEmpty(text(banner, keyTrackingId));
    if (!row.id)
        row.id = text(section, keyTrackingId);
    row.title = nonEmpty(text(banner, keyTitle));
    if (!row.title)
        row.title = text(section, keyTitle);
    row.values = JsonValue::textForm(banner);
    row.valueType = QStringLiteral("promo");
    row.viewName = HomeViewName::promoBanner;

    HomeItemData card;
    card.id = text(banner, QStringLiteral("id"));
    card.title = text(banner, keyTitle);
    card.tag = text(banner, keySlug);
    // Both sizes get the same address as sent, without the poster tiers used for other cards.
    card.thumbnail_1x = image;
    card.thumbnail_2x = image;
    card.type = QStringLiteral("promo");
    card.subtitle = text(banner, keySubtitle);
    row.items = QList<HomeItemData>{card};
    return row;
}

QString LayoutHomeMapper::destinationSlug(const QVariantMap &item, const QString &contentId)
{
    const std::optional<QVariantMap> destination = objectAt(item, keyDestination);
    if (!destination)
        return contentId;
    // "content_slug" goes first because it is used whatever kind of destination this is, a
    // collection included.
    if (const auto contentSlug = nonEmpty(text(*destination, QStringLiteral("content_slug"))))
        return *contentSlug;
    // For a collection destination the plain slug names the collection, not this item. With
    // {"type": "collection", "slug": "noir"} and the content id "42", the result is "42".
    if (text(*destination, QStringLiteral("route")) == QStringLiteral("collection_detail")
        || text(*destination, keyType) == typeCollection)
        return contentId;
    if (const auto slug = nonEmpty(text(*destination, keySlug)))
        return *slug;
    return contentId;
}

HomeItemData LayoutHomeMapper::mapSectionItem(const QVariantMap &item)
{
    HomeItemData card;
    // A missing id becomes empty text, so card.id is set in every case. The same text is the tag
    // when the destination offers no slug.
    const QString id = textOr(item, QStringLiteral("content_id"));
    card.id = id;
    card.type = text(item, QStringLiteral("content_type")) == QStringLiteral("series") ? cardSession : cardVideo;
    // Settled before the pictures, because both poster calls below take the tag.
    const QString tag = destinationSlug(item, id);
    card.tag = tag;
    const std::optional<QString> image = text(item, keyImageUrl);
    card.thumbnail_1x = posterUrlOf(image, tag, PosterImageTier::card);
    card.thumbnail_2x = resolvePosterUrl(image, tag, PosterImageTier::hero);
    card.title = text(item, keyTitle);
    card.subtitle = text(item, keySubtitle);
    return card;
}

HomeItemData LayoutHomeMapper::mapContentItem(const QVariantMap &content, const QString &contentType,
                                              const std::optional<QString> &titleOverride)
{
    const std::optional<QString> rating = firstText(content, {QStringLiteral("imdbRating"), QStringLiteral("rating")});
    const std::optional<QString> year = nonEmpty(text(content, QStringLiteral("releaseYear")));
    const std::optional<QString> slug = text(content, keySlug);
    const std::optional<QString> poster =
        firstText(content, {QStringLiteral("image"), QStringLiteral("posterUrl"), QStringLiteral("thumbnailUrl")});
    // With no wide picture the poster serves for both sizes, so thumbnail_2x is still worked out
    // from a real picture when only a poster was sent.
    std::optional<QString> wide = firstText(content, {QStringLiteral("landscape_image"), QStringLiteral("backdropUrl")});
    if (!wide)
        wide = poster;

    HomeItemData card;
    card.id = text(content, QStringLiteral("id"));
    // An override that is present wins even if it is empty; only an absent one lets the content's
    // title through.
    card.title = titleOverride ? titleOverride : text(content, keyTitle);
    card.imdb = rating;
    card.tag = slug;
    card.desc = text(content, QStringLiteral("description"));
    card.thumbnail_1x = posterUrlOf(poster, slug, PosterImageTier::card);
    card.thumbnail_2x = resolvePosterUrl(wide, slug, PosterImageTier::hero);
    card.type = contentType == QStringLiteral("series") ? cardSession : cardVideo;
    // A rating of "8.1" and the year "2020" give "IMDb 8.1 • 2020"; the year alone gives "2020".
    // With neither, the subtitle is not set here.
    QStringList parts;
    if (rating)
        parts << QStringLiteral("IMDb ") + *rating;
    if (year)
        parts << *year;
    if (!parts.isEmpty())
        card.subtitle = parts.join(QStringLiteral(" • "));
    return card;
}

bool LayoutHomeMapper::hasVisual(const HomeItemData &card)
{
    // One of the three is enough: a title without a picture keeps the card, and so does a picture
    // without a title.
    return !isBlank(card.title) || !isBlank(card.thumbnail_1x) || !isBlank(card.thumbnail_2x);
}
