#pragma once

#include "app/core/models/genre_browse_result.h"
#include "app/core/models/genre_nav_args.h"
#include "app/core/resources/page_status.h"
#include "toolkit/page_controller.h"

#include <QAbstractListModel>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

class MapListModel;

// The state of one v2 genre page: the genre's header data, then its titles
// page by page, filtered by a content tab, ordered by a sort option and
// optionally limited to dubbed titles.
//
// Every reset (a tab, sort or filter change, a pull-to-refresh, a retry)
// starts a new generation; the answer of a request of an older generation
// changes nothing, so a next page still in flight when the filter changes
// never lands in the new list.
class GenreDetailController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PageStatusEnum::PageStatus status READ status NOTIFY updated)
    Q_PROPERTY(QString errorMessage READ errorMessageText NOTIFY updated)
    Q_PROPERTY(QString slug READ slug NOTIFY updated)
    Q_PROPERTY(QString displayTitle READ displayTitle NOTIFY updated)
    Q_PROPERTY(QString headerImage READ headerImage NOTIFY updated)
    Q_PROPERTY(QString description READ description NOTIFY updated)
    Q_PROPERTY(qint64 countForTab READ countForTab NOTIFY updated)
    Q_PROPERTY(int tab READ tabIndex NOTIFY updated)
    Q_PROPERTY(int sort READ sortIndex NOTIFY updated)
    Q_PROPERTY(bool dubbedOnly READ dubbedOnly NOTIFY updated)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY updated)
    Q_PROPERTY(bool isLoadingMore READ isLoadingMore NOTIFY updated)
    Q_PROPERTY(QAbstractListModel *items READ itemsModel CONSTANT)

public:
    explicit GenreDetailController(QObject *parent = nullptr);
    ~GenreDetailController() override;

    // Takes the arguments directly (the inline view, tests); the route page
    // gets them from its route.
    void setArgs(GenreNavArgs args);
    // The same from QML (the inline view); blank title and image count as
    // none.
    Q_INVOKABLE void openGenre(const QString &slug, const QString &title, const QString &image);
    const GenreNavArgs &args() const { return m_args; }

    // The controller's start: completes the header data from the genre
    // call (a failure keeps the arguments), then loads the first page.
    QCoro::Task<> resolveAndLoad();
    // One browse page; with `reset` the first page of a new generation.
    QCoro::Task<> load(bool reset = false);

    void setTab(GenreContentTab tab);
    void setSort(GenreSortOption option);
    Q_INVOKABLE void toggleDubbed();
    Q_INVOKABLE void loadMoreIfNear(int index);
    Q_INVOKABLE void setTab(int tab) { setTab(GenreContentTab(tab)); }
    Q_INVOKABLE void setSort(int option) { setSort(GenreSortOption(option)); }
    Q_INVOKABLE void reload();
    // The +18 button: the mature-content settings, then, once they are
    // closed, the first page again.
    Q_INVOKABLE void openMatureSettings();
    QCoro::Task<> _openMatureSettings();

    // --- State ---------------------------------------------------------------
    const std::optional<GenreInfo> &info() const { return m_info; }
    const std::optional<GenreCounts> &counts() const { return m_counts; }
    const QList<GenreBrowseItem> &items() const { return m_items; }
    PageStatus status() const { return m_status; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    GenreContentTab tab() const { return m_tab; }
    GenreSortOption sort() const { return m_sort; }
    bool dubbedOnly() const { return m_dubbedOnly; }
    int page() const { return m_page; }
    bool hasMore() const { return m_hasMore; }
    bool isLoadingMore() const { return m_isLoadingMore; }

    // --- What the page shows ---------------------------------------------------
    QString slug() const { return m_args.slug; }
    // The genre's title once known (even when empty); before, the
    // arguments' title, else the slug.
    QString displayTitle() const;
    // The genre's icon, else the arguments' image; empty for none.
    QString headerImage() const;
    // Shown only when not empty.
    QString description() const;
    // The count of the open tab, else the number of titles loaded.
    qint64 countForTab() const;

    QAbstractListModel *itemsModel() const;

Q_SIGNALS:
    void updated();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    QString errorMessageText() const { return m_errorMessage.value_or(QString()); }
    int tabIndex() const { return int(m_tab); }
    int sortIndex() const { return int(m_sort); }
    void announce();
    void startReset();

    GenreNavArgs m_args;
    bool m_started = false;
    std::optional<GenreInfo> m_info;
    std::optional<GenreCounts> m_counts;
    QList<GenreBrowseItem> m_items;
    PageStatus m_status = PageStatus::loading;
    std::optional<QString> m_errorMessage;
    GenreContentTab m_tab = GenreContentTab::all;
    GenreSortOption m_sort = GenreSortOption::newest;
    bool m_dubbedOnly = false;
    int m_page = 1;
    bool m_hasMore = true;
    bool m_isLoadingMore = false;
    quint64 m_generation = 0;
    MapListModel *m_itemsModel;
};

// The card row of one title: what the grid's cards bind to.
QVariantMap genreCardRow(const GenreBrowseItem &item);
