#pragma once

#include "app/core/models/home_catagory.h"
#include "app/core/models/type_show.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantMap>

#include <optional>

// The categories tab's layout document turned into rows of the home model
// tree. Pure: nothing here requests or stores anything.
//
// A "sections" value, or a section's "items", that is present but not a list,
// a section or genre / inline collection item that is not an object, and such
// an item's "destination" or "meta" that is present but not an object throw
// JsonTypeError. Absent keys never throw.

// The page: sections de-duplicated by key (the first wins, and a section that
// is dropped later still claims its key), each mapped by its type, rows
// without items dropped, and the row defaults filled in.
HomeCatagory mapCategoriesLayout(const QVariantMap &layout, const QMap<QString, QVariantMap> &collections);

// "collection:<slug>", else "<type>:<tracking id>", else
// "<type>:<title>:<order>" (an absent part written null).
QString categoriesSectionKey(const QVariantMap &section);
// The slug of a "collection" section: its destination's, else that of the
// first item whose destination has one.
std::optional<QString> categoriesCollectionSlug(const QVariantMap &section);
HomeCatagoryItemModel mapCategoriesGenreGrid(const QVariantMap &section);
HomeCatagoryItemModel mapCategoriesGenreRow(const QVariantMap &section);
// A collection row from the section's own items.
HomeCatagoryItemModel mapCategoriesCollection(const QVariantMap &section);

// The one-section layout document of the fallback genre grid.
QVariantMap categoriesFallbackDocument(const QList<TypeShow> &genres);

namespace CategoriesLayout {
inline const QString gridTitle = QStringLiteral("ژانرها");
inline const QString fallbackTrackingId = QStringLiteral("categories_genre_client_fallback");
}
