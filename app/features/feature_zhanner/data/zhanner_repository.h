#pragma once

#include "app/core/models/home_catagory.h"
#include "app/core/models/zhanner.h"
#include "app/core/resources/data_state.h"

#include <QList>
#include <QString>
#include <QCoro/QCoroTask>

#include <memory>

class ZhannerDataSource;

// The genres and a genre's titles, on the server generation in force.
class ZhannerRepository
{
public:
    virtual ~ZhannerRepository() = default;
    virtual QCoro::Task<DataState<QList<Zhanner>>> getZhanners() = 0;
    virtual QCoro::Task<DataState<QList<HomeItemData>>> getGenreVideos(QList<HomeItemData> loaded, QString genreKey,
                                                                       int amount) = 0;
};

// v2: the genres of the browse service, and a genre's titles as every row
// of its film sections. Legacy: "tags.php" and "play_list.php"; another
// status than 200 fails with "sonthing went wrong <status>}", a request
// that fails with "error in internet connection".
class ZhannerRepositoryImpl : public ZhannerRepository
{
public:
    explicit ZhannerRepositoryImpl(std::shared_ptr<ZhannerDataSource> dataSource);

    QCoro::Task<DataState<QList<Zhanner>>> getZhanners() override;
    QCoro::Task<DataState<QList<HomeItemData>>> getGenreVideos(QList<HomeItemData> loaded, QString genreKey,
                                                               int amount) override;

    static QString statusFailure(int status);
    static QString connectionFailure() { return QStringLiteral("error in internet connection"); }

private:
    std::shared_ptr<ZhannerDataSource> m_dataSource;
};
