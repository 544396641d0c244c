#pragma once

#include "app/core/models/home_catagory.h"

#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

// Turns a server layout document (decoded JSON) into the row tree every row
// screen reads: which sections are shown, in which order, under which view
// name and with which sizes. Nothing here requests anything.
//
// A section that is not an object, or an entry of a fetched collection that
// is not an object, throws JsonTypeError. Section types the app does not
// know, sections without cards and repeated sections are dropped.
class LayoutHomeMapper
{
public:
    // The home page: sections de-duplicated (the first wins), each mapped by
    // its type, rows without cards dropped, and the row defaults filled in.
    static HomeCatagory mapHome(const QVariantMap &layout);

    // One row from a collection fetched on its own ("/collections/<slug>"):
    // row id and slug are the collection's, the title the section's when it
    // has one, the aspect the section's.
    static HomeCatagoryItemModel collectionRow(const QVariantMap &section, const QVariantMap &collection);
    // One promotion banner row from a "promo_banner" section with items; the
    // row's values hold the banner document as JSON text. Absent otherwise.
    static std::optional<HomeCatagoryItemModel> mapPromoBannerSection(const QVariantMap &section);
    // One card from a content object of a collection (or a playlist).
    static HomeItemData mapContentItem(const QVariantMap &content, const QString &contentType,
                                       const std::optional<QString> &titleOverride = std::nullopt);

    // Row builders and their helpers.
    static std::optional<HomeCatagoryItemModel> contentRow(const QVariantMap &section);
    static std::optional<HomeCatagoryItemModel> collectionSectionRow(const QVariantMap &section);
    static HomeCatagoryItemModel continueWatchingRow(const QVariantMap &section);
    static HomeItemData mapSectionItem(const QVariantMap &item);
    // "collection:<slug>" for a collection with a slug; else "<type>:<tracking
    // id>"; else "<type>:<title>:<order>" (a missing part written null).
    static QString sectionKey(const QVariantMap &section);
    // The slug of a "collection" or "editorial_collection" section: its
    // destination's, else that of the first item's destination that has one.
    static std::optional<QString> collectionSlugOf(const QVariantMap &section);
    // The slug a card opens (its tag).
    static QString destinationSlug(const QVariantMap &item, const QString &contentId);
    static QString viewNameFor(const QString &displayType);
    static std::optional<QString> rowAspectOf(const QVariantMap &section);
    static bool hasVisual(const HomeItemData &card);
    // The row with an absent width, height, colour and alpha set to the
    // home defaults.
    static HomeCatagoryItemModel withRowDefaults(HomeCatagoryItemModel row);

    static bool isContentRowType(const QString &type);
    static bool isCollectionType(const QString &type);

    static inline const QString continueWatchingTitle = QStringLiteral("ادامه تماشا");
    static inline const QString defaultViewColor = QStringLiteral("#1A1A2E");
    static inline const QString defaultColorAlpha = QStringLiteral("255");
    static inline const QString defaultViewWidth = QStringLiteral("140");
    static inline const QString defaultViewHeight = QStringLiteral("220");
    static inline const QString defaultRowRhythm = QStringLiteral("alternate");

private:
    // The rows of `layout` with the collections fetched for it (by slug).
    static QList<HomeCatagoryItemModel> mapSections(const QVariantList &sections,
                                                    const QMap<QString, QVariantMap> &collections);
};
