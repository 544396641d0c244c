#pragma once

#include "app/core/media/poster_image_tier.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// The model tree of every page laid out as rows of cards: envelope
// (`HomeCatagory`), page (`HomeCatagoryData`), row (`HomeCatagoryItemModel`)
// and card (`HomeItemData`), with the legacy update notice `Setting`.
//
// Every scalar is an optional text; numbers, colours and flags travel as
// texts. Reading is strict (see record_json.h): the first value of the wrong
// JSON type throws JsonTypeError, except "home_row_rhythm", which takes the
// text form of any non-null value. A list key that is absent or null gives an
// absent list; a list present in the JSON gives a list, possibly empty.

// Row view names: a closed vocabulary shared by producers and renderers.
namespace HomeViewName {
inline const QString carouselSlider = QStringLiteral("carousel_slider");
inline const QString miniSlider = QStringLiteral("mini_slider");
inline const QString grid = QStringLiteral("grid");
inline const QString promoBanner = QStringLiteral("promo_banner");
inline const QString continueWatchin = QStringLiteral("continue_watchin");
inline const QString banner = QStringLiteral("banner");
inline const QString catagory = QStringLiteral("catagory");
inline const QString extendedSlider = QStringLiteral("extended_slider");
inline const QString genreGrid = QStringLiteral("genre_grid");
inline const QString genreRow = QStringLiteral("genre_row");
}

// The legacy update notice of a page.
struct Setting
{
    std::optional<QString> android_version;
    std::optional<QString> update_title;
    std::optional<QString> update_desc;
    std::optional<QString> update_url;

    static Setting fromJson(const QVariantMap &json);
    QJsonObject toJson() const;

    bool operator==(const Setting &) const = default;
};

// One card. Fields carry the names of their JSON keys.
struct HomeItemData
{
    std::optional<QString> id;
    std::optional<QString> title;
    std::optional<QString> imdb;
    std::optional<QString> tag;
    std::optional<QString> desc;
    std::optional<QString> artist_tags;
    std::optional<QString> thumbnail_1x;
    std::optional<QString> thumbnail_2x;
    std::optional<QString> qualities_id;
    std::optional<QString> gallery_id;
    std::optional<QString> video_tags;
    std::optional<QString> imdbs;
    std::optional<QString> tags;
    std::optional<QString> thumbnail_3x;
    std::optional<QString> type;
    std::optional<QString> common_tag;
    std::optional<QString> subtitle;
    std::optional<QString> dubble;

    static HomeItemData fromJson(const QVariantMap &json);
    // The eighteen keys, absent values as null.
    QJsonObject toJson() const;

    // The card's image address for a size tier: "thumbnail_1x" unless blank,
    // else "thumbnail_2x"; tags starting "gp_" or "mb_" use the plain image
    // address, every other card the tiered poster address.
    QString posterUrl(PosterImageTier tier) const;

    bool operator==(const HomeItemData &) const = default;
};

// One row.
struct HomeCatagoryItemModel
{
    HomeCatagoryItemModel() = default;
    HomeCatagoryItemModel(std::optional<QList<HomeItemData>> items, std::optional<QString> title,
                          std::optional<QString> viewName)
        : title(std::move(title)), viewName(std::move(viewName)), items(std::move(items))
    {
    }

    std::optional<QString> id;
    std::optional<QString> slug;
    std::optional<QString> title;
    std::optional<QString> values;
    std::optional<QString> valueType;
    std::optional<QString> viewWidth;
    std::optional<QString> viewHeight;
    std::optional<QString> viewColor;
    std::optional<QString> viewName;
    std::optional<QString> colorAlpha;
    // Kept in memory only; never written to JSON.
    std::optional<QString> displayType;
    std::optional<QString> rowAspect;
    std::optional<QList<HomeItemData>> items;

    static HomeCatagoryItemModel fromJson(const QVariantMap &json);
    // Ten scalar keys always, "data" only when the item list is present.
    QJsonObject toJson() const;

    // Whether a row is shown: it holds at least one card.
    static bool hasContent(const HomeCatagoryItemModel &row);

    bool operator==(const HomeCatagoryItemModel &) const = default;
};

// One page of rows.
struct HomeCatagoryData
{
    std::optional<QString> page;
    std::optional<QList<HomeCatagoryItemModel>> rows;  // JSON "data"
    std::optional<Setting> setting;
    std::optional<QString> homeRowRhythm;              // JSON "home_row_rhythm"

    static HomeCatagoryData fromJson(const QVariantMap &json);
    QJsonObject toJson() const;

    bool operator==(const HomeCatagoryData &) const = default;
};

// The answer envelope.
struct HomeCatagory
{
    std::optional<QString> status;
    std::optional<QString> code;
    std::optional<QString> message;
    std::optional<HomeCatagoryData> data;

    static HomeCatagory fromJson(const QVariantMap &json);
    QJsonObject toJson() const;

    bool operator==(const HomeCatagory &) const = default;
};
