#pragma once

#include "app/core/models/home_catagory.h"
#include "app/features/feature_home/data/models/home_genre_chip.h"
#include "app/core/design_system/home_v2_layout_metrics.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <optional>

// The decisions of the v2 home page, kept apart from the views so they can be
// checked without rendering: which titles the hero shows, which section views
// the rows become and in which card shape, how the top block is laid out for
// a width, and when the page asks for more rows.
namespace HomeV2ContentRules {

// The most titles the hero banner shows.
inline constexpr int maxHeroItems = 8;
// How close to the end of the page (in logical pixels) more rows are asked for.
inline constexpr double loadMoreDistance = 520.0;
// The rhythm a page without one follows.
inline const QString alternateRhythm = QStringLiteral("alternate");
inline const QString continueTitle = QStringLiteral("ادامه تماشا");

// The page's rows, or none when the layout, its page or its row list is absent.
QList<HomeCatagoryItemModel> rowsOf(const std::optional<HomeCatagory> &layout);
// The page's row rhythm, "alternate" when absent.
QString rhythmOf(const std::optional<HomeCatagory> &layout);

// The featured titles: the first eight of the first "carousel_slider" or
// "banner" row with cards; else, from the first "grid" or "mini_slider" row
// that has any, the cards with a picture (at most eight); else none.
QList<HomeItemData> heroItems(const QList<HomeCatagoryItemModel> &rows);

// The "promo_banner" rows with cards, in order, and every row of another view.
QList<HomeCatagoryItemModel> promoRows(const QList<HomeCatagoryItemModel> &rows);
QList<HomeCatagoryItemModel> otherRows(const QList<HomeCatagoryItemModel> &rows);

// The identity of a card inside a continue-watching section: "session:" and
// the series tag for a series, "video:" and the tag or id otherwise. A key
// ending in ":" names nothing.
QString sectionItemKey(const HomeItemData &item);
// Appends the cards of `items` whose key names something and was not seen
// yet in the section; the first card of a title wins.
void addAll(QList<HomeItemData> &out, QSet<QString> &seen, const QList<HomeItemData> &items);

// Whether the cards of the poster row `row` are landscape; `posterRowIndex`
// counts the poster rows before it (continue-watching sections do not count).
bool isLandscapeRow(int posterRowIndex, const QString &rhythm, const HomeCatagoryItemModel &row);

// One section view of the page below the top block.
struct RowView
{
    enum Kind { continueGrid, posterRow };
    Kind kind = posterRow;
    // The continue-watching section's title and cards.
    QString title;
    QList<HomeItemData> items;
    // The poster row and its card shape.
    HomeCatagoryItemModel row;
    bool landscape = false;

    bool operator==(const RowView &) const = default;
};

// The section views of the rows that are not promotional, in page order. The
// local history items lead a continue-watching section of the layout; without
// one (or when it stays empty) they form their own section at the top.
QList<RowView> buildRowViews(const QList<HomeCatagoryItemModel> &otherRows, const QString &rhythm,
                             const QList<HomeItemData> &historyItems);

// How the hero and the genre panel share the top of the page.
struct TopBlock
{
    enum Form { empty, genresOnly, heroOnly, sideBySide, stacked };
    Form form = empty;
    double heroHeight = 0;
    // The genre panel's width beside the hero (side by side only).
    std::optional<double> genresWidth;
    // The genre panel's fixed height (side by side only).
    std::optional<double> genresHeight;
};

// The top block for a screen width `width`.
TopBlock assembleTopBlock(double width, bool hasHeroItems, bool hasChips);

// Whether a scroll position `pixels` of a page that scrolls to `maxExtent`
// is near enough to its end to ask for more rows.
bool reachesLoadMore(double pixels, double maxExtent);

// --- Poster rows --------------------------------------------------------

struct CardSize
{
    double width = 0;
    double height = 0;
    double stripHeight = 0;
};
CardSize posterCardSize(const HomeV2LayoutMetrics &metrics, bool landscape);

// The row's key in its cards' hero tags: its id, else its slug, else its
// title, else `fallback`.
QString posterRowKey(const HomeCatagoryItemModel &row, const QString &fallback);
// "home-v2-poster-<row key>-<tag>-<index>".
QString posterHeroTag(const QString &rowKey, const HomeItemData &item, int index);
// The arguments the see-all action hands to "/play_list".
QVariantMap seeAllArguments(const HomeCatagoryItemModel &row);
// Where card `index`'s fade-in starts within the row's stagger (0 to 0.45);
// nothing when the card does not fade (eighth and later, or reduced motion).
std::optional<double> cardFadeStart(int index, bool reduceMotion);

// --- Continue-watching grid ---------------------------------------------

inline constexpr int continueGridMaxItems = 5;
// The featured form from a grid width of 640 on, once its five places are
// filled (with fewer, a large card beside one small one and empty places
// reads as a broken row); otherwise the simple grid of equal cards.
bool continueGridFeatured(double width, int count);
// The simple grid's columns: two below 640; from 640 one per card, two to
// four, so a short list stands in one row of equal cards.
int continueSimpleColumns(double width, int count);
// The featured form's height: 30 % of the width within 265 ... 320.
double continueFeaturedHeight(double width);
// The progress a continue card draws from its subtitle ("35%" is 0.35, kept
// within 0.05 ... 0.98); nothing without a positive ASCII percentage.
std::optional<double> continueProgress(const std::optional<QString> &subtitle);

// --- Genre panel ---------------------------------------------------------

inline constexpr int genrePanelMaxChips = 8;
struct GenreGrid
{
    int columns = 2;
    int rows = 0;
    // Fixed height only: each row's height.
    std::optional<double> rowHeight;
};
// The panel's grid for `chipCount` chips (at most eight shown) in an area
// `width` wide; with a fixed panel height, `gridHeight` is what the header leaves.
GenreGrid genrePanelGrid(int chipCount, double width, std::optional<double> gridHeight);

} // namespace HomeV2ContentRules
