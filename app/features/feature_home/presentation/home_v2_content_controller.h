#pragma once

#include "app/features/feature_home/presentation/home_page_controller.h"
#include "app/features/feature_home/presentation/home_v2_content_rules.h"

#include "app/core/models/counted_list_model.h"

#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

class MapListModel;

// The section views below the hero, as the page's list reads them. Views
// added at the end arrive as an insertion (the list keeps its position while
// more rows are appended), a view whose content changed as a data change,
// any other change as a reset.
class HomeV2RowViewsModel : public CountedListModel
{
    Q_OBJECT

public:
    enum Role {
        KindRole = Qt::UserRole + 1, // "continue" or "poster"
        TitleRole,
        // One map per card with the card's JSON keys.
        ItemsRole,
        LandscapeRole,
        RowRole,
        RowKeyRole,
    };
    Q_ENUM(Role)

    explicit HomeV2RowViewsModel(QObject *parent = nullptr) : CountedListModel(parent) {}

    void sync(const QList<HomeV2ContentRules::RowView> &views);
    int count() const override { return int(m_views.size()); }
    const QList<HomeV2ContentRules::RowView> &views() const { return m_views; }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<HomeV2ContentRules::RowView> m_views;
};

// The controller of the v2 home content: it follows the home controller's
// plain updates and derives the hero's titles, the section views, the
// promotional rows and the top block for a width, and asks for more rows
// when the page nears its end (one call at a time).
class HomeV2ContentController : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(HomePageController *home READ home WRITE setHome NOTIFY homeChanged)
    // The hero's slides (heroItemList) reach the hero banner's state in C++.
    Q_PROPERTY(int heroCount READ heroCount NOTIFY heroChanged)
    Q_PROPERTY(bool hasChips READ hasChips NOTIFY contentChanged)
    Q_PROPERTY(QAbstractListModel *rowViews READ rowViews CONSTANT)
    // The promotional rows with cards: roles "section" (the row's JSON) and
    // "position" (from 0).
    Q_PROPERTY(QAbstractListModel *promoRows READ promoRows CONSTANT)
    Q_PROPERTY(bool loadMoreGuard READ loadMoreGuard NOTIFY loadMoreGuardChanged)

public:
    explicit HomeV2ContentController(QObject *parent = nullptr);

    HomePageController *home() const { return m_home; }
    void setHome(HomePageController *home);

    int heroCount() const { return int(m_heroItems.size()); }
    bool hasChips() const { return m_hasChips; }
    QAbstractListModel *rowViews() const;
    HomeV2RowViewsModel *rowViewsModel() const { return m_rowViews; }
    QAbstractListModel *promoRows() const;
    bool loadMoreGuard() const { return m_guard; }
    const QList<HomeItemData> &heroItemList() const { return m_heroItems; }

    // {"form": "empty" | "genresOnly" | "heroOnly" | "sideBySide" | "stacked",
    //  "heroHeight", "genresWidth", "genresHeight"} for a screen width, the
    // number of hero titles and whether there are genre chips (the view
    // passes the controller's own, so that its binding follows them).
    Q_INVOKABLE static QVariantMap topBlock(double width, int heroCount, bool hasChips);
    // The scroll listener: more rows when `pixels` is near `maxExtent`.
    Q_INVOKABLE void onScroll(double pixels, double maxExtent);
    QCoro::Task<> _onScroll(double pixels, double maxExtent);
    // Opens a genre chip's page and marks it selected.
    Q_INVOKABLE void openGenre(const QString &slug, const QString &label, const QString &icon);
    // Rebuilds from the home controller's current values.
    void rebuild();

Q_SIGNALS:
    void homeChanged();
    void heroChanged();
    void contentChanged();
    void loadMoreGuardChanged();

private:
    QPointer<HomePageController> m_home;
    QMetaObject::Connection m_connection;
    QList<HomeItemData> m_heroItems;
    MapListModel *m_promoRows;
    bool m_hasChips = false;
    bool m_guard = false;
    HomeV2RowViewsModel *m_rowViews;
};
