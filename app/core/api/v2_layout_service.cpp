/*
 * Fetches layout documents, completes them with further requests and hands the result to a mapper
 * that makes page rows. All three layouts come through fetchLayout with the query from
 * layoutQuery, and an answer that is not an object throws. The additions are optional:
 * continue-watching entries and collections that fail are logged and left out, while the base
 * layout's failures go to the caller except in fetchProfileHome. Layouts stay plain QVariantMap
 * values until the mapping, so an addition has to take the shape of a server section.
 */
#include "app/core/api/v2_layout_service.h"

#include "app/core/api/api_path.h"
#include "app/core/api/layout_home_mapper.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/api/v2_session.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_genres.h"
#include "app/core/services/stored_keys.h"
#include "app/core/utils/record_json.h"
#include "app/core/services/mature_content_preferences_service.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"


#include <cmath>
#include <vector>

using V2Services::apiClient;
using V2Services::storedProfileId;

namespace {
// Names the record in the type errors raised while a layout is read.
const QString kLayoutRecord = QStringLiteral("layout");

// The answer as an object; anything else is a type error.
QVariantMap objectAnswer(const HttpResponse &response, const QString &what)
{
    // A null or a list is refused here, so the code after it can read keys without checking the
    // type again.
    if (response.data.typeId() != QMetaType::QVariantMap)
        throw RecordJson::typeError(kLayoutRecord, what, QStringLiteral("an object"), response.data);
    return response.data.toMap();
}

QCoro::Task<QVariantMap> fetchLayout(QString path)
{
    // The path also serves as the field name in the type error, which shows which layout had the
    // wrong shape.
    const HttpResponse response = co_await apiClient().get(path, V2LayoutService::layoutQuery());
    co_return objectAnswer(response, path);
}

QVariant firstNonBlank(const QVariantMap &content, std::initializer_list<QString> keys)
{
    for (const QString &key : keys) {
        const auto value = RecordJson::textFormAt(content, key);
        // Blank texts are passed over, so an empty "image" still lets "posterUrl" be used. The
        // text is returned untrimmed, and an invalid QVariant means that no key had any.
        if (value && !value->trimmed().isEmpty())
            return *value;
    }
    return QVariant();
}

// One continue-watching entry as a section item.
QVariantMap continueWatchingItem(const QVariantMap &entry)
{
    const QVariant contentValue = entry.value(QStringLiteral("content"));
    // Without a content object the item is still built from the entry, but it has no title, no
    // image and no slug value.
    const QVariantMap content = contentValue.typeId() == QMetaType::QVariantMap ? contentValue.toMap() : QVariantMap();
    const QString contentId = RecordJson::textFormAt(entry, QStringLiteral("contentId"), QString());
    // A missing progress counts as 0. The value is taken as a percentage already, so 42.6 becomes
    // the subtitle "43%".
    const double percent = RecordJson::optReal(entry, QStringLiteral("progressPercent"), QStringLiteral("continue watching"))
                               .value_or(0.0);

    // The content id is stored twice: on the item itself and inside the destination, which holds
    // what is needed to resume playback. An entry without a type is taken as a film.
    QVariantMap item{
        {QStringLiteral("content_type"), RecordJson::textFormAt(entry, QStringLiteral("contentType"), QStringLiteral("movie"))},
        {QStringLiteral("content_id"), contentId},
        {QStringLiteral("subtitle"), QString::number(std::llround(percent)) + QLatin1Char('%')},
        {QStringLiteral("destination"),
         QVariantMap{{QStringLiteral("route"), QStringLiteral("playback_resume")},
                     {QStringLiteral("content_id"), contentId},
                     {QStringLiteral("slug"), content.value(QStringLiteral("slug"))}}},
        {QStringLiteral("order"), 0},
        {QStringLiteral("content"), content},
    };
    // The key is added only when the content has it, so a missing title stays missing and does not
    // become a null value.
    if (content.contains(QStringLiteral("title")))
        item.insert(QStringLiteral("title"), content.value(QStringLiteral("title")));
    const QVariant image = firstNonBlank(content, {QStringLiteral("image"), QStringLiteral("posterUrl"),
                                                  QStringLiteral("thumbnailUrl")});
    if (image.isValid())
        item.insert(QStringLiteral("image_url"), image);
    return item;
}

// (g++ 12 refuses QStringLiteral inside a braced list in a coroutine, so
// these are built here.)
QVariantMap collectionQuery()
{
    QVariantMap query{{QStringLiteral("platform"), QStringLiteral("ios")}};
    query.insert(matureAllowedQuery());
    return query;
}

// The continue-watching request carries the profile id alone, without the platform and maturity
// keys that the layout and collection requests send.
QVariantMap profileQuery(const QString &profileId) { return {{QStringLiteral("profile_id"), profileId}}; }

// The continue-watching section made for a layout that has none.
QVariantMap dynamicContinueSection(const QVariantList &items)
{
    // Has the same keys as a section from the server, so the mapper needs no special case. The
    // source and tracking id mark it as made here.
    return QVariantMap{
        {QStringLiteral("type"), QStringLiteral("continue_watching")},
        {QStringLiteral("title"), LayoutHomeMapper::continueWatchingTitle},
        {QStringLiteral("source"), QStringLiteral("dynamic")},
        {QStringLiteral("tracking_id"), QStringLiteral("home_continue_dynamic")},
        {QStringLiteral("order"), 0},
        {QStringLiteral("items"), items},
    };
}

// One collection's object, or nothing when it cannot be fetched.
QCoro::Task<std::optional<QVariantMap>> fetchCollection(QString slug)
{
    const std::optional<QString> path = tryApiPath({QStringLiteral("collections"), slug});
    if (!path)
        co_return std::nullopt;
    // Everything thrown is caught inside this coroutine, so one failed collection cannot stop the
    // others that prefetchCollections awaits. An answer that is not an object gives nothing too,
    // but without a warning.
    try {
        const HttpResponse response = co_await apiClient().get(*path, collectionQuery());
        if (response.data.typeId() == QMetaType::QVariantMap)
            co_return response.data.toMap();
    } catch (...) {
        logWarning(QStringLiteral("[Layouts] collection %1 left out: %2")
                       .arg(slug, describeException(std::current_exception())));
    }
    co_return std::nullopt;
}
} // namespace

QVariantMap matureAllowedQuery()
{
    return {{QStringLiteral("mature_allowed"), MatureContentPreferencesService().matureAllowed()}};
}

QVariantMap V2LayoutService::layoutQuery()
{
    QVariantMap query{{QStringLiteral("platform"), QStringLiteral("ios")}};
    const QString profileId = storedProfileId();
    // The key is left out when no profile is stored, so the server does not get an empty id.
    if (!profileId.isEmpty())
        query.insert(QStringLiteral("profile_id"), profileId);
    query.insert(matureAllowedQuery());
    return query;
}

QCoro::Task<QVariantMap> V2LayoutService::fetchHomeLayout()
{
    return fetchLayout(QStringLiteral("/layouts/home"));
}

QCoro::Task<HomeCatagory> V2LayoutService::fetchHome()
{
    // The layout is mapped as the server sent it; the continue-watching merge belongs to
    // fetchProfileHome.
    const QVariantMap layout = co_await fetchHomeLayout();
    co_return LayoutHomeMapper::mapHome(layout);
}

QCoro::Task<std::optional<HomeCatagory>> V2LayoutService::fetchProfileHome()
{
    const QString profileId = storedProfileId();
    // Both checks come before any request, so a viewer without a profile or a session costs no
    // network call.
    if (profileId.isEmpty() || !locator().get<V2Session>().hasSession())
        co_return std::nullopt;
    // The try covers the fetch, the merge and the mapping. A failed merge does not end up in this
    // catch, because mergeContinueWatching handles it and returns the plain layout, so the page
    // still appears without the row.
    try {
        const QVariantMap layout = co_await fetchHomeLayout();
        const QVariantMap merged = co_await mergeContinueWatching(layout, profileId);
        co_return LayoutHomeMapper::mapHome(merged);
    } catch (...) {
        logWarning(QStringLiteral("[Layouts] profile home unavailable: ") + describeException(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<QVariantMap> V2LayoutService::mergeContinueWatching(QVariantMap layout, QString profileId)
{
    try {
        const HttpResponse response =
            co_await apiClient().get(QStringLiteral("/continue-watching"), profileQuery(profileId));
        QVariantList entries;
        // A null answer is treated like an empty list; any other value that is not a list throws
        // into the catch below.
        if (!RecordJson::isNull(response.data)) {
            if (response.data.typeId() != QMetaType::QVariantList)
                throw RecordJson::typeError(QStringLiteral("continue watching"), QStringLiteral("(answer)"),
                                            QStringLiteral("a list"), response.data);
            entries = response.data.toList();
        }
        if (entries.isEmpty())
            co_return layout;

        // The items are all built before the sections are touched. One entry that is not an object
        // throws, and the layout then goes back without any of the entries.
        QVariantList items;
        for (const QVariant &entry : entries)
            items.append(continueWatchingItem(
                RecordJson::requireMapElement(entry, QStringLiteral("(answer)"), QStringLiteral("continue watching"))));

        // A layout without "sections" starts from an empty list, so the section added below
        // becomes its only one.
        QVariantList sections = RecordJson::optList(layout, QStringLiteral("sections"), kLayoutRecord).value_or(QVariantList());
        bool replaced = false;
        for (QVariant &element : sections) {
            QVariantMap section = RecordJson::requireMapElement(element, QStringLiteral("sections"), kLayoutRecord);
            if (section.value(QStringLiteral("type")) != QStringLiteral("continue_watching"))
                continue;
            // The server's items are replaced, not extended, while the section's other keys, such
            // as its title, and its place in the list are kept.
            section.insert(QStringLiteral("items"), items);
            // section is a copy, so it has to be written back through the reference to change the
            // list.
            element = section;
            replaced = true;
            // Only the first section of this type is filled; a second one would keep the items it
            // came with.
            break;
        }
        if (!replaced)
            sections.prepend(dynamicContinueSection(items));
        // The changes go into a copy, which leaves layout untouched for the return after the
        // catch.
        QVariantMap merged = layout;
        merged.insert(QStringLiteral("sections"), sections);
        co_return merged;
    } catch (...) {
        logWarning(QStringLiteral("[Layouts] continue watching not merged: ")
                   + describeException(std::current_exception()));
    }
    co_return layout;
}

QCoro::Task<HomeCatagory> V2LayoutService::fetchProfileLayout()
{
    const QVariantMap layout = co_await fetchLayout(QStringLiteral("/layouts/profile"));
    QList<HomeCatagoryItemModel> rows;
    for (const QVariant &element :
         RecordJson::optList(layout, QStringLiteral("sections"), kLayoutRecord).value_or(QVariantList())) {
        const QVariantMap section = RecordJson::requireMapElement(element, QStringLiteral("sections"), kLayoutRecord);
        // The mapper answers nothing for a section it does not turn into a banner, and such
        // sections are skipped. With no banners at all the result is still a success page with an
        // empty row list.
        if (auto row = LayoutHomeMapper::mapPromoBannerSection(section))
            rows.append(std::move(*row));
    }
    HomeCatagoryData page;
    page.page = QStringLiteral("profile");
    page.rows = rows;
    HomeCatagory result;
    result.status = QStringLiteral("success");
    result.code = QStringLiteral("200");
    result.data = page;
    co_return result;
}

QCoro::Task<HomeCatagory> V2LayoutService::fetchCategoriesLayout()
{
    const QVariantMap layout = co_await fetchLayout(QStringLiteral("/layouts/categories"));
    // The collections must be complete before the mapping, which is called without co_await and
    // gets them as a finished map.
    const QMap<QString, QVariantMap> collections = co_await prefetchCollections(layout);
    // The mapping is looked up at run time and may not be registered; a null pointer leads to the
    // empty page below.
    if (CategoriesLayoutMapping *mapping = findSeam<CategoriesLayoutMapping>())
        co_return mapping->mapCategoriesLayout(layout, collections);
    // Without the categories tab there is nothing to show.
    HomeCatagoryData page;
    page.page = QStringLiteral("categories");
    page.rows = QList<HomeCatagoryItemModel>();
    HomeCatagory empty;
    empty.status = QStringLiteral("success");
    empty.code = QStringLiteral("200");
    empty.data = page;
    co_return empty;
}

QCoro::Task<QMap<QString, QVariantMap>> V2LayoutService::prefetchCollections(QVariantMap layout)
{
    QStringList slugs;
    for (const QVariant &element :
         RecordJson::optList(layout, QStringLiteral("sections"), kLayoutRecord).value_or(QVariantList())) {
        const QVariantMap section = RecordJson::requireMapElement(element, QStringLiteral("sections"), kLayoutRecord);
        if (!LayoutHomeMapper::isCollectionType(section.value(QStringLiteral("type")).toString()))
            continue;
        const QVariant items = section.value(QStringLiteral("items"));
        // Items that are missing or not a list count as 0, so such a section is fetched. With the
        // limit of 3, a section with 2 items is fetched and one with 3 is left as it is.
        const qsizetype count = items.typeId() == QMetaType::QVariantList ? items.toList().size() : 0;
        if (count >= smallCollectionLimit)
            continue;
        const QVariant destination = section.value(QStringLiteral("destination"));
        if (destination.typeId() != QMetaType::QVariantMap)
            continue;
        const auto slug = RecordJson::textFormAt(destination.toMap(), QStringLiteral("slug"));
        // Sections that point to the same collection share one request and one entry in the
        // result, since the map is keyed by slug.
        if (slug && !slugs.contains(*slug))
            slugs.append(*slug);
    }

    QMap<QString, QVariantMap> collections;
    if (slugs.isEmpty())
        co_return collections;
    // Every request is under way before the first answer is awaited.
    std::vector<QCoro::Task<std::optional<QVariantMap>>> requests;
    requests.reserve(slugs.size());
    // Each coroutine takes its slug by value and so owns a copy while it is suspended. The
    // requests are stored in the order of slugs, which the loop below relies on.
    for (const QString &slug : slugs)
        requests.push_back(fetchCollection(slug));
    // The shared index pairs each answer with its slug, whichever request finishes first. The
    // total wait is about that of the slowest request, not the sum of them all.
    for (qsizetype i = 0; i < slugs.size(); ++i) {
        std::optional<QVariantMap> collection = co_await std::move(requests[size_t(i)]);
        // A failed collection gets no entry, so a reader of the map has to expect missing slugs.
        if (collection)
            collections.insert(slugs.at(i), std::move(*collection));
    }
    co_return collections;
}
