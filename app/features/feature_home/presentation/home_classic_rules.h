#pragma once

#include "app/core/models/home_catagory.h"
#include "app/core/resources/width_classes.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The classic (legacy) home's decisions, kept apart from the views so they
// can be checked without rendering.

// What the legacy home column shows for one row.
enum class LegacyRowView { nothing, gallery, extendedSlider, banner, catagory, miniSlider, grid, continueWatching };

struct LegacyHomeRow
{
    LegacyRowView view = LegacyRowView::nothing;
    // The gallery's genre strip and artists row (signed in only).
    bool signedIn = false;
    // A grid row: the item of the page's first carousel shown above it.
    std::optional<int> bannerItem;

    bool operator==(const LegacyHomeRow &) const = default;
};

// The view of row `index` of `rows`, by its exact view name. A row without
// cards, an index out of range and an unknown name give nothing; the
// continue-watching row needs history rows.
LegacyHomeRow buildLegacyHomeRow(const QList<HomeCatagoryItemModel> &rows, int index, bool signedIn, bool hasHistory);
// The banner above grid row `index`: with g the grid rows up to and including
// it, due when g is even, item (g/2 - 1) mod n of the first carousel row.
std::optional<int> interleavedBannerItem(const QList<HomeCatagoryItemModel> &rows, int index);
QString legacyRowViewName(LegacyRowView view);

// "#rrggbb[+opacity]" (or eight digits with alpha). Unreadable digits give
// "#1A1A2E", an unreadable opacity 0.8.
QColor parseRowColor(const QString &text);
// A grid or mini-slider row's colour: the parsed "view_color" with its
// opacity replaced by the low 8 bits of "color_alpha" (255 when absent or
// not an integer).
QColor legacyRowColor(const std::optional<QString> &viewColor, const std::optional<QString> &colorAlpha);
// "view_width" / "view_height" as a number; 200 when absent or unreadable.
double legacyRowSize(const std::optional<QString> &text);

struct MoviesSeriesMetrics
{
    double cardWidth = 0;
    double scale = 1;
    static MoviesSeriesMetrics forWidth(double cardWidth, double windowWidth);
};

struct GridArrows
{
    bool back = false;
    bool forward = false;
    bool operator==(const GridArrows &) const = default;
};

// "mm:ss", with "hh:" in front from one hour on (hours not capped).
QString formatWatchTime(qint64 seconds);

// Where a tap on item `index` of a legacy row leads.
struct HomeRowItemTarget
{
    enum Kind { none, title, externalLink, playList };
    Kind kind = none;
    QString tag;
    std::optional<QString> type;
    std::optional<QString> commonTag;
    QString heroTag;
    QString link;
    QVariantMap playListArguments;
};
HomeRowItemTarget homeRowItemTarget(const HomeCatagoryItemModel &row, int index);
// Opens what homeRowItemTarget answers; an outside link through
// launchSecureUrl, whose failure the user has already been told of.
void openHomeRowItem(const HomeCatagoryItemModel &row, int index, const QString &image);

// The continue-watching row, by its DeviceType.
struct ResponsiveConfig
{
    DeviceType device = DeviceType::mobile;
    double cardWidth = 0;
    double rowHeight = 0;
    int maxCards = 0;
    double headingSize = 0;
    double textSize = 0;
    double gap = 0;
    double marginHorizontal = 0;
    double marginVertical = 0;
    static ResponsiveConfig forWidth(double availableWidth);
};
struct WatchProgress
{
    // 0 .. 1.
    double value = 0;
    // "green", "orange" or "redAccent".
    QString barColor;
    bool checkBadge = false;
};
WatchProgress watchProgress(qint64 position, qint64 duration);

// The rating chip of the single-title banner: shown from 8.0.
bool bannerShowsTopRating(const std::optional<QString> &imdb);

// One history row read for its card: the last progress entry of its "data"
// list. Nothing when "data" is not a list, is empty, or its last entry lacks
// an integer position or duration or a text image or title.
struct HistoryCard
{
    QString tag;
    QString image;
    QString title;
    qint64 position = 0;
    qint64 duration = 0;
    std::optional<QString> type;
    std::optional<QString> commonTag;
};
std::optional<HistoryCard> historyCardOf(const QVariantMap &row);
// The tag a history row opens: a series episode opens its series; in v2
// mode "common_tag" is the series' own key, on the legacy server
// "<common_tag>_session". Without a common tag, the record's own tag.
QString historyOpenTag(const QVariantMap &videoDetail, bool v2);
// The history grid's columns for the width it has.
int historyGridColumns(double width);
