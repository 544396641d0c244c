#pragma once

#include "app/core/models/home_catagory.h"
#include "app/core/resources/data_state.h"

#include <QCoro/QCoroTask>

// Where the categories tab gets its page.
class CategoriesRepository
{
public:
    virtual ~CategoriesRepository() = default;
    // The server's categories layout; a layout without rows is replaced by a
    // single genre grid of the genre list. Any failure (of the layout, of
    // its mapping or of the genre list) is DataFailed with its text; a
    // failing layout never leads to the genre grid.
    virtual QCoro::Task<DataState<HomeCatagory>> getCategoriesLayout() = 0;
};

// Over the registry's V2LayoutService and V2BrowseService.
class CategoriesRepositoryImpl : public CategoriesRepository
{
public:
    QCoro::Task<DataState<HomeCatagory>> getCategoriesLayout() override;
    // The genre list as one "genre_grid" titled "ژانرها".
    static QCoro::Task<HomeCatagory> buildFallbackLayout();
};
