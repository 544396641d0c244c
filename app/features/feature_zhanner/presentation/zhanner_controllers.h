#pragma once

#include "app/core/models/home_catagory.h"
#include "app/core/models/zhanner.h"
#include "app/core/resources/page_status.h"
#include "toolkit/page_controller.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

class MapListModel;

// The legacy genre list (the categories tab while the v2 switch is off).
class ZhannerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PageStatusEnum::PageStatus status READ status NOTIFY updated)
    Q_PROPERTY(QAbstractListModel *genres READ genresModel CONSTANT)

public:
    explicit ZhannerController(QObject *parent = nullptr);

    QCoro::Task<> loadGenres();
    Q_INVOKABLE void start();
    // A card's tap: the legacy genre page, or on the v2 server the v2 one.
    Q_INVOKABLE void open(int index);

    PageStatus status() const { return m_status; }
    const QList<Zhanner> &genres() const { return m_genres; }
    QAbstractListModel *genresModel() const;

Q_SIGNALS:
    void updated();

private:
    QList<Zhanner> m_genres;
    PageStatus m_status = PageStatus::loading;
    MapListModel *m_genresModel;
};

// The legacy genre page's titles, forty a load. Pulling up asks with the
// first load's key and keeps only titles not listed yet, so a later page
// never repeats one.
class ZhannerDetailController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PageStatusEnum::PageStatus status READ status NOTIFY updated)
    Q_PROPERTY(QString name READ name NOTIFY updated)
    Q_PROPERTY(QString picture READ picture NOTIFY updated)
    Q_PROPERTY(QString heroTag READ heroTag NOTIFY updated)
    Q_PROPERTY(QAbstractListModel *items READ itemsModel CONSTANT)

public:
    explicit ZhannerDetailController(QObject *parent = nullptr);

    // The genre to show (the route's, or given directly); the first load.
    void setGenre(const Zhanner &genre, const QString &heroTag);
    QCoro::Task<> loadGenreVideos(QString genreKey);
    Q_INVOKABLE void loadMore();

    PageStatus status() const { return m_status; }
    bool isLoading() const { return m_loading; }
    const QString &genreKey() const { return m_genreKey; }
    const QList<HomeItemData> &items() const { return m_items; }
    QString name() const { return m_genre.tag.value_or(QString()); }
    QString picture() const;
    QString heroTag() const { return m_heroTag; }
    QAbstractListModel *itemsModel() const;

    // The id when its trimmed form is not empty, else the tag.
    static QString genreKeyOf(const Zhanner &genre);

Q_SIGNALS:
    void updated();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    void announce();

    Zhanner m_genre;
    QString m_heroTag;
    QString m_genreKey;
    QList<HomeItemData> m_items;
    PageStatus m_status = PageStatus::loading;
    int m_amount = 0;
    bool m_loading = false;
    MapListModel *m_itemsModel;
};
