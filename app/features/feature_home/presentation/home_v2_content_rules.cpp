/*
 * Computes the home page's decisions from plain arguments, keeping no state between calls.
 * rowsOf() and rhythmOf() unwrap the optional layout, then heroItems(), promoRows() and
 * otherRows() each pick their share of the same rows. buildRowViews() turns the remaining rows and
 * the local history into section views, using addAll() to merge cards and isLandscapeRow() to
 * choose shapes. The later functions give sizes, keys, animation starts and grid dimensions for
 * the widgets.
 */
#include "app/features/feature_home/presentation/home_v2_content_rules.h"

#include "app/core/routes/play_list_route.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace HomeV2ContentRules {

namespace {

bool isNotBlank(const std::optional<QString> &text)
{
    return text && !text->trimmed().isEmpty();
}

bool hasPicture(const HomeItemData &item)
{
    return isNotBlank(item.thumbnail_2x) || isNotBlank(item.thumbnail_1x);
}

QString viewNameOf(const HomeCatagoryItemModel &row)
{
    return row.viewName.value_or(QString());
}

} // namespace

QList<HomeCatagoryItemModel> rowsOf(const std::optional<HomeCatagory> &layout)
{
    if (!layout || !layout->data || !layout->data->rows)
        return {};
    return *layout->data->rows;
}

QString rhythmOf(const std::optional<HomeCatagory> &layout)
{
    if (!layout || !layout->data || !layout->data->homeRowRhythm)
        return alternateRhythm;
    return *layout->data->homeRowRhythm;
}

QList<HomeItemData> heroItems(const QList<HomeCatagoryItemModel> &rows)
{
    // The whole list is searched for a carousel or banner before any grid is considered, so a grid
    // higher on the page does not win over a later banner.
    for (const HomeCatagoryItemModel &row : rows) {
        const QString name = viewNameOf(row);
        if ((name == HomeViewName::carouselSlider || name == HomeViewName::banner)
            && HomeCatagoryItemModel::hasContent(row))
            return row.items->mid(0, maxHeroItems);
    }
    for (const HomeCatagoryItemModel &row : rows) {
        const QString name = viewNameOf(row);
        if ((name != HomeViewName::grid && name != HomeViewName::miniSlider) || !row.items)
            continue;
        QList<HomeItemData> picked;
        // The limit counts cards with a picture, not cards looked at. A row where no card has one
        // leaves the list empty, and the search moves on to the next row.
        for (const HomeItemData &item : *row.items) {
            if (!hasPicture(item))
                continue;
            picked.append(item);
            if (picked.size() == maxHeroItems)
                break;
        }
        if (!picked.isEmpty())
            return picked;
    }
    return {};
}

QList<HomeCatagoryItemModel> promoRows(const QList<HomeCatagoryItemModel> &rows)
{
    QList<HomeCatagoryItemModel> out;
    for (const HomeCatagoryItemModel &row : rows)
        if (viewNameOf(row) == HomeViewName::promoBanner && HomeCatagoryItemModel::hasContent(row))
            out.append(row);
    return out;
}

QList<HomeCatagoryItemModel> otherRows(const QList<HomeCatagoryItemModel> &rows)
{
    QList<HomeCatagoryItemModel> out;
    for (const HomeCatagoryItemModel &row : rows)
        if (viewNameOf(row) != HomeViewName::promoBanner)
            out.append(row);
    return out;
}

// A series prefers its common tag, then its tag, then its id. A series with common tag "a" and tag
// "a-2" gives "session:a", so cards sharing that common tag fall together.
QString sectionItemKey(const HomeItemData &item)
{
    // Only an absent field falls through; an empty one is the key as it is.
    if (item.type && *item.type == QLatin1String("session"))
        return QStringLiteral("session:") + item.common_tag.value_or(item.tag.value_or(item.id.value_or(QString())));
    return QStringLiteral("video:") + item.tag.value_or(item.id.value_or(QString()));
}

void addAll(QList<HomeItemData> &out, QSet<QString> &seen, const QList<HomeItemData> &items)
{
    for (const HomeItemData &item : items) {
        const QString key = sectionItemKey(item);
        // A key that ends in a colon had no tag or id to use; without this test all such cards
        // would count as one title.
        if (key.endsWith(QLatin1Char(':')) || seen.contains(key))
            continue;
        seen.insert(key);
        out.append(item);
    }
}

// The first rule that applies decides: the row's own aspect, then the alternating rhythm, then the
// display type, then the view name.
bool isLandscapeRow(int posterRowIndex, const QString &rhythm, const HomeCatagoryItemModel &row)
{
    const QString aspect = row.rowAspect.value_or(QString()).trimmed().toLower();
    if (aspect == QLatin1String("landscape") || aspect == QLatin1String("wide"))
        return true;
    if (aspect == QLatin1String("portrait") || aspect == QLatin1String("tall") || aspect == QLatin1String("poster"))
        return false;
    // Even positions are landscape: rows 0, 1, 2 give landscape, portrait, landscape. Under this
    // rhythm the display type is not looked at.
    if (rhythm == alternateRhythm)
        return posterRowIndex % 2 == 0;
    static const QStringList landscapeTypes{QStringLiteral("landscape_row"), QStringLiteral("hero_banner"),
                                            QStringLiteral("rail_row"), QStringLiteral("top_10"),
                                            QStringLiteral("editorial_grid")};
    const QString displayType = row.displayType.value_or(QString());
    if (landscapeTypes.contains(displayType))
        return true;
    if (displayType == QLatin1String("poster_row"))
        return false;
    // Reached when the display type is absent or not one of those above; a grid is then landscape
    // and a mini slider portrait.
    return viewNameOf(row) == HomeViewName::grid;
}

QList<RowView> buildRowViews(const QList<HomeCatagoryItemModel> &otherRows, const QString &rhythm,
                             const QList<HomeItemData> &historyItems)
{
    QList<RowView> views;
    // Counts the poster rows already added, including those whose shape came from their own
    // aspect, so such a row still takes a turn in the alternation. Rows without content take none.
    int posterRows = 0;
    bool continueShown = false;
    for (const HomeCatagoryItemModel &row : otherRows) {
        // An empty continue-watching row is skipped here too, which leaves continueShown false and
        // lets the history form its own section below.
        if (!HomeCatagoryItemModel::hasContent(row))
            continue;
        const QString name = viewNameOf(row);
        if (name == HomeViewName::continueWatchin) {
            QList<HomeItemData> items;
            QSet<QString> seen;
            // History goes in first and both calls share one set of seen keys, so for a title in
            // both lists the history card is kept and the layout's is dropped.
            addAll(items, seen, historyItems);
            addAll(items, seen, *row.items);
            if (items.isEmpty())
                continue;
            RowView view;
            view.kind = RowView::continueGrid;
            view.title = isNotBlank(row.title) ? *row.title : continueTitle;
            view.items = items;
            views.append(view);
            continueShown = true;
        } else if (name == HomeViewName::grid || name == HomeViewName::miniSlider) {
            RowView view;
            view.kind = RowView::posterRow;
            view.row = row;
            // Passes the count before it is raised, so the first poster row has index 0.
            view.landscape = isLandscapeRow(posterRows, rhythm, row);
            views.append(view);
            ++posterRows;
        }
    }
    // Prepending after the loop leaves the shapes alone, since each was fixed from the poster row
    // count.
    if (!continueShown && !historyItems.isEmpty()) {
        RowView view;
        view.kind = RowView::continueGrid;
        view.title = continueTitle;
        view.items = historyItems;
        views.prepend(view);
    }
    return views;
}

TopBlock assembleTopBlock(double width, bool hasHeroItems, bool hasChips)
{
    TopBlock block;
    const bool sideBySide = width >= 900 && hasHeroItems && hasChips;
    // Side by side, a width of 1000 gives a height of 520, and the upper limit holds from about
    // 1077 on. In the other forms the height steps from 320 to 360 at a width of 640, and it is
    // filled in even when there is no hero.
    block.heroHeight = sideBySide ? std::clamp(0.52 * width, 430.0, 560.0) : (width >= 640 ? 360.0 : 320.0);
    if (!hasHeroItems)
        block.form = hasChips ? TopBlock::genresOnly : TopBlock::empty;
    else if (!hasChips)
        block.form = TopBlock::heroOnly;
    else if (sideBySide) {
        block.form = TopBlock::sideBySide;
        // At a width of 1000 this is 315; from about 1127 on it stays at 355.
        block.genresWidth = std::clamp(0.315 * width, 270.0, 355.0);
        block.genresHeight = block.heroHeight;
    } else
        block.form = TopBlock::stacked;
    return block;
}

bool reachesLoadMore(double pixels, double maxExtent)
{
    // With an extent of 3000 this holds from 2480 on. A page that scrolls less than 520 qualifies
    // already at position 0.
    return pixels >= maxExtent - loadMoreDistance;
}

CardSize posterCardSize(const HomeV2LayoutMetrics &metrics, bool landscape)
{
    if (landscape)
        return {metrics.landscapeWidth, metrics.landscapeHeight, metrics.landscapeHeight + 8};
    return {metrics.posterWidth, metrics.posterHeight, metrics.posterHeight};
}

QString posterRowKey(const HomeCatagoryItemModel &row, const QString &fallback)
{
    // Presence alone decides, so an id that is present but empty is still the key.
    if (row.id)
        return *row.id;
    if (row.slug)
        return *row.slug;
    if (row.title)
        return *row.title;
    return fallback;
}

QString posterHeroTag(const QString &rowKey, const HomeItemData &item, int index)
{
    // The index keeps the tags apart when one row shows the same title twice. The two-string arg()
    // fills both places in one pass, so a "%2" inside the row key is left as it is.
    return QStringLiteral("home-v2-poster-%1-%2-%3").arg(rowKey, item.tag.value_or(QString())).arg(index);
}

QVariantMap seeAllArguments(const HomeCatagoryItemModel &row)
{
    return playListRouteArguments(row, VideoTypeType::both);
}

std::optional<double> cardFadeStart(int index, bool reduceMotion)
{
    if (reduceMotion || index < 0 || index >= 7)
        return std::nullopt;
    // Card 3 starts at 0.225 and card 6, the last that fades, at 0.45.
    return std::min(0.45, 0.075 * index);
}

bool continueGridFeatured(double width, int count)
{
    return width >= 640 && count >= continueGridMaxItems;
}

int continueSimpleColumns(double width, int count)
{
    if (width < 640)
        return 2;
    // One card still gets two columns, three get three, and nine get four.
    return std::clamp(count, 2, 4);
}

double continueFeaturedHeight(double width)
{
    // A width of 1000 gives 300; the limits take over below about 883 and above about 1067.
    return std::clamp(0.3 * width, 265.0, 320.0);
}

std::optional<double> continueProgress(const std::optional<QString> &subtitle)
{
    // The pattern is not anchored, so the first number followed by a percent sign counts wherever
    // it stands, with or without a space between.
    static const QRegularExpression percent(QStringLiteral("([0-9]+)\\s*%"));
    const QRegularExpressionMatch match = percent.match(subtitle.value_or(QString()));
    if (!match.hasMatch())
        return std::nullopt;
    bool ok = false;
    const qlonglong p = match.captured(1).toLongLong(&ok);
    // Only digits were matched, so a failed read is a number too long to hold.
    if (!ok)
        return 0.98;
    if (p <= 0)
        return std::nullopt;
    // 2% is raised to 0.05 so that some progress shows, and 100% is held at 0.98.
    return std::clamp(double(p) / 100.0, 0.05, 0.98);
}

GenreGrid genrePanelGrid(int chipCount, double width, std::optional<double> gridHeight)
{
    GenreGrid grid;
    // Limits the count at both ends, so a negative count gives no rows and twelve chips are laid
    // out as eight.
    const int shown = std::clamp(chipCount, 0, genrePanelMaxChips);
    if (!gridHeight) {
        grid.columns = width >= 500 ? 3 : 2;
        // Rounds up: seven chips in three columns give (7 + 2) / 3 = 3 rows.
        grid.rows = (shown + grid.columns - 1) / grid.columns;
        return grid;
    }
    grid.columns = 2;
    grid.rows = (shown + 1) / 2;
    // The test avoids a division by zero when there are no chips. Rows are 8 apart, so four rows
    // in a height of 400 get (400 - 24) / 4 = 94 each. The lower limit of 76 can make the rows
    // need more than the given height: four of them take 328 even when only 300 is left.
    if (grid.rows > 0)
        grid.rowHeight = std::clamp((*gridHeight - (grid.rows - 1) * 8.0) / grid.rows, 76.0, 112.0);
    return grid;
}

} // namespace HomeV2ContentRules
