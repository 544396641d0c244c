#pragma once

#include "app/core/models/counted_list_model.h"
#include "app/features/feature_search/presentation/search_page_controller.h"
#include "app/features/feature_search/presentation/search_page_rules.h"

#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The tiles of the explore grid that lie within 900 of the visible area, as
// placed by SearchRules::exploreLayout for the grid's width (or the skeleton
// while the first page loads). Tiles that scroll out of that band leave the
// model, so their views are destroyed; tiles that come into it are inserted.
//
// Roles: `key` (the item's index; placeholders after the items),
// `tileX`, `tileY`, `tileWidth`, `tileHeight`, `wide`, `placeholder`, `item`
// (the tile's title map, a wide tile preferring the backdrop).
class ExploreGridModel : public CountedListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SearchPageController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(double width READ width WRITE setWidth NOTIFY layoutChanged)
    Q_PROPERTY(double viewportTop READ viewportTop WRITE setViewportTop NOTIFY viewportChanged)
    Q_PROPERTY(double viewportHeight READ viewportHeight WRITE setViewportHeight NOTIFY viewportChanged)
    Q_PROPERTY(double contentHeight READ contentHeight NOTIFY layoutChanged)
    Q_PROPERTY(int columns READ columns NOTIFY layoutChanged)

public:
    enum Role {
        KeyRole = Qt::UserRole + 1,
        TileXRole,
        TileYRole,
        TileWidthRole,
        TileHeightRole,
        WideRole,
        PlaceholderRole,
        ItemRole
    };

    explicit ExploreGridModel(QObject *parent = nullptr);

    SearchPageController *controller() const { return m_controller; }
    void setController(SearchPageController *controller);
    double width() const { return m_width; }
    void setWidth(double width);
    double viewportTop() const { return m_viewportTop; }
    void setViewportTop(double top);
    double viewportHeight() const { return m_viewportHeight; }
    void setViewportHeight(double height);
    double contentHeight() const { return m_layout.height; }
    int columns() const { return m_layout.columns; }

    int count() const override { return int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The whole grid: every tile and placeholder, in or out of the band.
    const SearchRules::ExploreLayout &layout() const { return m_layout; }

Q_SIGNALS:
    void controllerChanged();
    void layoutChanged();
    void viewportChanged();

private:
    struct Row
    {
        int key;
        SearchRules::ExploreTile tile;
        QString itemId;
    };
    void relayout();
    void refreshRows();

    QPointer<SearchPageController> m_controller;
    double m_width = 0;
    double m_viewportTop = 0;
    double m_viewportHeight = 0;
    SearchRules::ExploreLayout m_layout;
    QList<Row> m_rows;
};
