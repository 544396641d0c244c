/*
 * Serves the categories page from the layout service and keeps that answer if at least one of its
 * rows passes hasContent(). Otherwise the genre list is fetched and sent through the same section
 * mapping as a one-section document, so both sources end in the same model. Both paths are awaited
 * inside one try, so an exception from either becomes a DataFailed value.
 */
#include "app/features/feature_categories/data/categories_repository.h"

#include "app/core/api/v2_browse_service.h"
#include "app/core/api/v2_layout_service.h"
#include "app/features/feature_categories/data/categories_layout_mapping.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <algorithm>

namespace {
bool categoriesHasContent(const HomeCatagory &layout)
{
    if (!layout.data || !layout.data->rows)
        return false;
    const QList<HomeCatagoryItemModel> &rows = *layout.data->rows;
    return std::any_of(rows.begin(), rows.end(), &HomeCatagoryItemModel::hasContent);
}
} // namespace

QCoro::Task<HomeCatagory> CategoriesRepositoryImpl::buildFallbackLayout()
{
    const QList<TypeShow> genres = co_await locator().get<V2BrowseService>().fetchGenres();
    const QVariantMap document = categoriesFallbackDocument(genres);
    // The fallback document is a lone genre grid, so it has no collection to look up.
    const QMap<QString, QVariantMap> none;
    co_return mapCategoriesLayout(document, none);
}

QCoro::Task<DataState<HomeCatagory>> CategoriesRepositoryImpl::getCategoriesLayout()
{
    try {
        HomeCatagory layout = co_await locator().get<V2LayoutService>().fetchCategoriesLayout();
        if (!categoriesHasContent(layout))
            layout = co_await buildFallbackLayout();
        co_return DataSuccess<HomeCatagory>{layout};
    } catch (...) {
        co_return DataFailed(describeException(std::current_exception()));
    }
}
