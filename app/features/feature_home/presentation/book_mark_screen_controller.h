/*
 * Declares the controller behind a user's saved-titles page, together with the list model it hands
 * to QML. The controller keeps the full list and a filtered, sorted copy side by side, so each
 * count or index belongs to one or the other. The properties that can change share the signal
 * rebuilt, and one emission makes QML read all of them again.
 */
#pragma once

#include "app/core/models/counted_list_model.h"
#include "app/core/models/search_video.h"
#include "app/core/resources/page_status.h"
#include "toolkit/page_controller.h"

#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>

// A forward declaration is enough here because a shared_ptr captures its deleter where it is
// created, so this header never needs the full type.
class HomeCatagoryUseCase;

// The saved titles as the grids show them.
class SavedVideosModel : public CountedListModel
{
    Q_OBJECT

public:
    // Starts one above Qt::UserRole to stay clear of the roles Qt itself asks for, such as
    // Qt::DisplayRole.
    enum Role { ItemRole = Qt::UserRole + 1, TitleRole, PosterRole, DescRole, TagRole };
    Q_ENUM(Role)

    using CountedListModel::CountedListModel;
    void setItems(QList<std::shared_ptr<SearchVideo>> items);
    int count() const override { return int(m_items.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    Q_INVOKABLE QVariantMap get(int index) const;

private:
    // Ownership is shared, so a title stays alive as long as one list holds it, and a change made
    // through one pointer shows in the others.
    QList<std::shared_ptr<SearchVideo>> m_items;
};

// The watch list ("bookmark") or the favourites ("favorite") of the signed-in
// user, with its type, downloaded-only and sort filters. Registered under its
// list type while its page is open.
class BookMarkScreenController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString listType READ listType NOTIFY rebuilt)
    Q_PROPERTY(PageStatusEnum::PageStatus status READ status NOTIFY rebuilt)
    Q_PROPERTY(QString typeFilter READ typeFilter WRITE setTypeFilter NOTIFY rebuilt)
    Q_PROPERTY(bool downloadedOnly READ downloadedOnly NOTIFY rebuilt)
    Q_PROPERTY(QString sortMode READ sortMode NOTIFY rebuilt)
    Q_PROPERTY(int itemCount READ itemCount NOTIFY rebuilt)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY rebuilt)
    Q_PROPERTY(int filmCount READ filmCount NOTIFY rebuilt)
    Q_PROPERTY(int seriesCount READ seriesCount NOTIFY rebuilt)
    Q_PROPERTY(QVariantMap featured READ featured NOTIFY rebuilt)
    Q_PROPERTY(QAbstractListModel *others READ othersModel CONSTANT)
    Q_PROPERTY(bool loggedIn READ loggedIn CONSTANT)

public:
    explicit BookMarkScreenController(QObject *parent = nullptr);
    ~BookMarkScreenController() override;

    using Item = std::shared_ptr<SearchVideo>;

    QString listType() const { return m_listType; }
    // Stores the type without emitting rebuilt, so a QML binding on listType sees it after the
    // next emission.
    void setListType(const QString &listType) { m_listType = listType; }
    PageStatus status() const { return m_status; }
    QString typeFilter() const { return m_typeFilter; }
    void setTypeFilter(const QString &filter);
    bool downloadedOnly() const { return m_downloadedOnly; }
    QString sortMode() const { return m_sortMode; }
    bool loggedIn() const { return m_loggedIn; }
    const QList<Item> &items() const { return m_items; }
    void setItems(QList<Item> items);

    // The filtered and sorted list, computed at every rebuild.
    QList<Item> visibleItems() const;
    int itemCount() const { return int(m_items.size()); }
    // Reads the cached list and does not filter again. An itemCount above zero with a visibleCount
    // of zero means the filters hide everything.
    int visibleCount() const { return int(m_visible.size()); }
    int filmCount() const;
    // Takes what filmCount leaves over: 10 visible titles with 4 films give 6.
    int seriesCount() const { return visibleCount() - filmCount(); }
    QVariantMap featured() const;
    // Points at a member, so the address stays the same for the controller's whole life, which is
    // what lets the property be CONSTANT while the rows change.
    QAbstractListModel *othersModel() { return &m_others; }

    void onInit();
    QCoro::Task<> loadFavorites();
    QCoro::Task<> loadBookmarks();
    Q_INVOKABLE void reloadPage();
    Q_INVOKABLE void toggleSort();
    Q_INVOKABLE void toggleDownloadedOnly();
    Q_INVOKABLE void resetFilters();
    // The close button of visible item `visibleIndex`.
    Q_INVOKABLE void remove(int visibleIndex);
    // Taken by value so that the coroutine frame holds its own reference and the title outlives a
    // list change during a suspension.
    QCoro::Task<> removeItem(Item item);
    // Opens visible item `visibleIndex`'s title.
    Q_INVOKABLE void open(int visibleIndex) const;

    // The bound is exclusive: 600 is still narrow, 601 is wide.
    Q_INVOKABLE bool wide(double width) const { return width > 600; }
    static int narrowColumns(double availableWidth);
    static int wideColumns(double availableWidth);
    Q_INVOKABLE int columnsFor(double availableWidth, bool wideLayout) const
    {
        // The layout comes from the caller and is not derived from availableWidth, which may be
        // smaller than the width tested by wide.
        return wideLayout ? wideColumns(availableWidth) : narrowColumns(availableWidth);
    }

Q_SIGNALS:
    void rebuilt();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    void rebuild();
    QCoro::Task<> load(bool favorites);

    std::shared_ptr<HomeCatagoryUseCase> m_useCase;
    QList<Item> m_items;
    QList<Item> m_visible;
    PageStatus m_status = PageStatus::loading;
    QString m_listType;
    QString m_typeFilter = QStringLiteral("all");
    bool m_downloadedOnly = false;
    QString m_sortMode = QStringLiteral("recent");
    // Backs a CONSTANT property, so QML bindings do not follow a change made after they were first
    // read.
    bool m_loggedIn = false;
    quint64 m_loadGeneration = 0;
    SavedVideosModel m_others;
};
