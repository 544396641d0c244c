#pragma once

#include "app/core/models/home_catagory.h"
#include "app/core/models/type_show.h"
#include "app/core/resources/page_status.h"
#include "app/core/widgets/load_footer_state.h"

#include <QObject>
#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class MapListModel;
class SeriasMoviesUseCases;

// One page of the films and series tab: the server's sections of films or
// of series, page by page in legacy mode, in one request in v2 mode. The
// view makes it and calls start() once.
class MoviesSeriesPageController : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(PageStatusEnum::PageStatus status READ status NOTIFY updated)
    Q_PROPERTY(bool isSeries READ isSeries CONSTANT)
    Q_PROPERTY(bool canLoadMore READ canLoadMore NOTIFY updated)
    Q_PROPERTY(bool showSeeAll READ showSeeAll NOTIFY updated)
    Q_PROPERTY(double bottomSpacing READ bottomSpacing NOTIFY updated)
    // {"rowId", "title", "items", "gridKey"}: the sections shown.
    Q_PROPERTY(QAbstractListModel *sections READ sectionsModel CONSTANT)
    Q_PROPERTY(LoadFooterState *refreshController READ refreshController CONSTANT)

public:
    MoviesSeriesPageController(bool isSeries, std::shared_ptr<SeriasMoviesUseCases> useCases, QObject *parent);
    ~MoviesSeriesPageController() override;

    PageStatus status() const { return m_status; }
    bool isSeries() const { return m_isSeries; }
    bool canLoadMore() const;
    bool showSeeAll() const;
    double bottomSpacing() const;
    int page() const { return m_page; }
    const std::optional<HomeCatagory> &catalog() const { return m_catalog; }
    QAbstractListModel *sectionsModel() const;
    LoadFooterState *refreshController() const { return m_refreshController; }

    // The first load and the chips, not awaited.
    Q_INVOKABLE void start();
    QCoro::Task<> load(bool refresh);
    // The chips are asked for and not kept.
    QCoro::Task<> loadShowTypes();

    // The footer's load (pulled past the end).
    Q_INVOKABLE void loadMore();
    Q_INVOKABLE void retry();
    // "همه" of shown section `index`: its full list while "logined" is the
    // boolean true and the section has an id.
    Q_INVOKABLE bool openSeeAll(int index);

    // Sections with cards, without the "catagory" and "continue_watchin" rows.
    static QList<HomeCatagoryItemModel> visibleSections(const QList<HomeCatagoryItemModel> &rows);
    // Columns for the width a grid gets: floor((W − 32 + 12) / 172) within
    // 2 ... 6; 2 when nothing is left inside the insets.
    Q_INVOKABLE static int gridColumns(double width);

Q_SIGNALS:
    void updated();

private:
    void publish();

    bool m_isSeries;
    std::shared_ptr<SeriasMoviesUseCases> m_useCases;
    std::optional<HomeCatagory> m_catalog;
    PageStatus m_status = PageStatus::loading;
    int m_page = -1;
    int m_generation = 0;
    bool m_started = false;
    QList<HomeCatagoryItemModel> m_shown;
    MapListModel *m_sections;
    LoadFooterState *m_refreshController;
};

class MvoiesController : public MoviesSeriesPageController
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit MvoiesController(QObject *parent = nullptr);
    explicit MvoiesController(std::shared_ptr<SeriasMoviesUseCases> useCases, QObject *parent = nullptr);
    QCoro::Task<> loadMovies(bool refresh) { return load(refresh); }
};

class SeriasController : public MoviesSeriesPageController
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit SeriasController(QObject *parent = nullptr);
    explicit SeriasController(std::shared_ptr<SeriasMoviesUseCases> useCases, QObject *parent = nullptr);
    QCoro::Task<> loadSeries(bool refresh) { return load(refresh); }
};
