#pragma once

#include "app/core/models/home_catagory.h"
#include "app/core/models/type_show.h"
#include "app/core/resources/data_state.h"

#include <QList>
#include <QCoro/QCoroTask>

#include <memory>

class MoviesSeriasDataSource;

class SeriasMoviesRepository
{
public:
    virtual ~SeriasMoviesRepository() = default;
    virtual QCoro::Task<DataState<HomeCatagory>> getMovies(int page) = 0;
    virtual QCoro::Task<DataState<HomeCatagory>> getSeries(int page) = 0;
    virtual QCoro::Task<DataState<QList<TypeShow>>> getShowTypes(bool isSeries) = 0;
};

// v2: the browse sections of "/movies/browse" or "/series/browse" (the page
// number is not used) and the genre chips; legacy: "home.php" page by page
// and "movies_serias.php". Every failure becomes DataFailed, except the v2
// chips, which fall back to the "all" chip alone.
class SeriasMoviesRepositoryImpl : public SeriasMoviesRepository
{
public:
    explicit SeriasMoviesRepositoryImpl(std::shared_ptr<MoviesSeriasDataSource> dataSource);

    QCoro::Task<DataState<HomeCatagory>> getMovies(int page) override;
    QCoro::Task<DataState<HomeCatagory>> getSeries(int page) override;
    QCoro::Task<DataState<QList<TypeShow>>> getShowTypes(bool isSeries) override;

    static inline const QString statusFailure = QStringLiteral("somthing went error!");
    static inline const QString connectionFailure = QStringLiteral("error on internet");

private:
    QCoro::Task<DataState<HomeCatagory>> browse(bool isSeries);

    std::shared_ptr<MoviesSeriasDataSource> m_dataSource;
};
