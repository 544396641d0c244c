#pragma once

#include "app/core/params/video_type_type.h"
#include "app/core/resources/page_status.h"
#include "app/features/feature_play_list/data/play_list_model.h"
#include "toolkit/page_controller.h"

#include <QStringList>
#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class MapListModel;
class PlayListUseCase;

// The controller of "/play_list": the titles of one play list, page by page
// (20 more each time), with the header's texts and picture. Each page makes
// its own.
class PlayListController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PageStatusEnum::PageStatus status READ status NOTIFY updated)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY updated)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY updated)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY updated)
    Q_PROPERTY(QString headerSubtitle READ headerSubtitle NOTIFY updated)
    // The subtitle's two parts, drawn apart: a dot beside Persian digits
    // reads as one more zero ("· ۲۰" as "۲۰۰").
    Q_PROPERTY(QString headerKind READ headerKind NOTIFY updated)
    Q_PROPERTY(QString headerCount READ headerCount NOTIFY updated)
    Q_PROPERTY(QString headerImage READ headerImage NOTIFY updated)
    // One map per title: the card's keys ("id", "title", "imdb", "tag",
    // "thumbnail_1x", "type", ...) and "posterUrl".
    Q_PROPERTY(QAbstractListModel *items READ itemsModel CONSTANT)

public:
    explicit PlayListController(QObject *parent = nullptr);
    // Over a use case of the caller's (tests); the page takes the registry's.
    explicit PlayListController(std::shared_ptr<PlayListUseCase> useCase, QObject *parent = nullptr);
    ~PlayListController() override;

    PageStatus status() const { return m_status; }
    bool hasMore() const { return m_hasMore; }
    bool isLoadingMore() const { return m_loadingMore; }
    int limit() const { return m_limit; }
    const std::optional<PlayListModel> &model() const { return m_model; }
    VideoTypeType videoType() const { return m_videoType; }
    QString headerTitle() const;
    QString headerSubtitle() const;
    QString headerKind() const { return kindLabel(m_videoType); }
    // The loaded titles' number in Persian digits and " عنوان"; empty while
    // none is loaded.
    QString headerCount() const;
    QString headerImage() const;
    QAbstractListModel *itemsModel() const;

    // What the page hands over (the route's arguments).
    void setArguments(QString playlistId, QString playlistType, QString collectionSlug, QString title,
                      QString backgroundImage, VideoTypeType videoType);

    // The first page, or the next one with `withLoad`.
    QCoro::Task<> loadPlayList(VideoTypeType videoType, bool withLoad = false);
    // The "id" of every loaded title, as text, in order.
    QStringList loadedIds() const;
    // The titles of `page` whose id is not among the loaded ones.
    QList<Video> newTitles(const QList<Video> &page) const;

    // A fresh load of the first page (the error view's retry).
    Q_INVOKABLE void retry();
    // The next page, unless one is loading or there is none.
    Q_INVOKABLE void loadMore();
    // The next page once the list is scrolled to within 320 of its end.
    Q_INVOKABLE void maybeLoadMore(double offset, double maxExtent);
    Q_INVOKABLE void goBack();

    // The kind's label: "فیلم‌ها", "سریال‌ها" or "فیلم و سریال".
    static QString kindLabel(VideoTypeType videoType);
    // Columns for the screen width (capped at 1400).
    Q_INVOKABLE static int gridColumns(double screenWidth);
    // The side padding for the screen width (capped at 1400).
    Q_INVOKABLE static double sidePadding(double screenWidth);
    // The header's height without the top inset: 240, 270 or 300.
    Q_INVOKABLE static double headerHeight(double width);
    // The title's size: 28, 32 or 36.
    Q_INVOKABLE static double headerTitleSize(double width);

    static constexpr int pageSize = 20;

Q_SIGNALS:
    void updated();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    void publish();

    std::shared_ptr<PlayListUseCase> m_useCase;
    QString m_playlistId;
    QString m_playlistType;
    QString m_collectionSlug;
    QString m_keyWord;
    QString m_title;
    QString m_backgroundImage;
    VideoTypeType m_videoType = VideoTypeType::both;
    int m_limit = pageSize;
    PageStatus m_status = PageStatus::loading;
    std::optional<PlayListModel> m_model;
    bool m_hasMore = true;
    bool m_loadingMore = false;
    int m_generation = 0;
    MapListModel *m_items;
};
