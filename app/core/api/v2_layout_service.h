#pragma once

#include "app/core/models/home_catagory.h"

#include <QMap>
#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>

// The server-driven layouts: the home page, the profile page's promotion
// strip and the categories tab, completed with the profile's continue
// watching and the items of small collections, and mapped by
// LayoutHomeMapper. One instance lives in the service registry; it keeps
// nothing between calls and sets no time-out of its own.
class V2LayoutService
{
public:
    // GET "/layouts/home", mapped. The client's failures, and an answer or a
    // section that is not an object, reach the caller.
    QCoro::Task<HomeCatagory> fetchHome();
    // The raw home layout document.
    QCoro::Task<QVariantMap> fetchHomeLayout();
    // The home layout with the profile's continue-watching row; nothing
    // without a stored profile or a session, and nothing on any failure.
    QCoro::Task<std::optional<HomeCatagory>> fetchProfileHome();
    // The layout with the profile's continue-watching entries as its
    // "continue_watching" section (a new first section when it has none).
    // An empty answer, and any failure, leave the layout as it was.
    QCoro::Task<QVariantMap> mergeContinueWatching(QVariantMap layout, QString profileId);
    // GET "/layouts/profile": its promotion banners only, in order (page
    // "profile"). Failures reach the caller.
    QCoro::Task<HomeCatagory> fetchProfileLayout();
    // GET "/layouts/categories" and the small collections it names, handed
    // to the categories mapping. Failures of the layout reach the caller.
    QCoro::Task<HomeCatagory> fetchCategoriesLayout();
    // The collections of the "collection" and "editorial_collection"
    // sections that carry fewer than 3 items, fetched at once, by slug. A
    // collection that fails (or whose slug cannot be a path segment) is left
    // out.
    QCoro::Task<QMap<QString, QVariantMap>> prefetchCollections(QVariantMap layout);

    // {"platform": "ios", "profile_id" (when stored), "mature_allowed"}.
    static QVariantMap layoutQuery();

    // Collections with fewer items than this are fetched for the categories
    // tab.
    static constexpr int smallCollectionLimit = 3;
};

// {"mature_allowed": "1" or "0"}, as the mature-content preferences say.
QVariantMap matureAllowedQuery();
