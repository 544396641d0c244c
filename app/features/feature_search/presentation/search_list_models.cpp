/*
 * Shows the explore grid as a list model holding only the tiles near the viewport. A new
 * controller, width or explore state recomputes the whole layout in relayout; scrolling or
 * resizing the viewport only runs refreshRows. That compares the wanted rows with the held ones by
 * key and reports just the removals, changes and insertions, so views of tiles that stay are kept.
 * Positions are stored in the rows, while item data is read from the controller on demand.
 */
#include "app/features/feature_search/presentation/search_list_models.h"

#include "app/features/feature_search/presentation/search_page_controller.h"

#include <QSet>

#include <algorithm>

// --- ExploreGridModel ----------------------------------------------------------------

namespace {
// Placeholders come after every item, in column order; the skeleton's after
// those.
constexpr int kPlaceholderKeys = 1 << 24;
} // namespace

ExploreGridModel::ExploreGridModel(QObject *parent) : CountedListModel(parent) {}

void ExploreGridModel::setController(SearchPageController *controller)
{
    if (m_controller == controller)
        return;
    // Without this, the old controller's changes would go on triggering layouts here.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (m_controller)
        connect(m_controller, &SearchPageController::exploreChanged, this, &ExploreGridModel::relayout);
    Q_EMIT controllerChanged();
    relayout();
}

void ExploreGridModel::setWidth(double width)
{
    // qFuzzyCompare is relative and useless near zero, so both sides are shifted by 1. The
    // viewport setters do the same.
    if (qFuzzyCompare(m_width + 1, width + 1))
        return;
    m_width = width;
    relayout();
}

void ExploreGridModel::setViewportTop(double top)
{
    if (qFuzzyCompare(m_viewportTop + 1, top + 1))
        return;
    m_viewportTop = top;
    Q_EMIT viewportChanged();
    refreshRows();
}

void ExploreGridModel::setViewportHeight(double height)
{
    if (qFuzzyCompare(m_viewportHeight + 1, height + 1))
        return;
    m_viewportHeight = height;
    Q_EMIT viewportChanged();
    refreshRows();
}

void ExploreGridModel::relayout()
{
    const int items = m_controller ? m_controller->exploreItemCount() : 0;
    const bool loading = m_controller && m_controller->isExploreLoading();
    // Before the view has a width there is nothing to place: the empty layout makes refreshRows
    // drop all rows.
    if (m_width <= 0)
        m_layout = SearchRules::ExploreLayout();
    else if (items == 0 && loading)
        m_layout = SearchRules::exploreSkeleton(m_width);
    else
        m_layout = SearchRules::exploreLayout(m_width, items, loading);
    Q_EMIT layoutChanged();
    refreshRows();
}

void ExploreGridModel::refreshRows()
{
    // The band reaches one exploreExtent beyond the viewport on both sides, so tiles exist before
    // they scroll into view. With top 1000 and height 800 it runs from 1000 - extent to 1800 +
    // extent.
    const double top = m_viewportTop - SearchRules::exploreExtent;
    const double bottom = m_viewportTop + m_viewportHeight + SearchRules::exploreExtent;
    const auto inBand = [top, bottom](const SearchRules::ExploreTile &tile) {
        return tile.rect.bottom() >= top && tile.rect.top() <= bottom;
    };
    const QList<ExploreItem> *items = m_controller ? &m_controller->exploreItems() : nullptr;

    QList<Row> wanted;
    for (const SearchRules::ExploreTile &tile : m_layout.tiles) {
        if (inBand(tile))
            wanted.append(Row{tile.index, tile, items ? items->value(tile.index).id : QString()});
    }
    for (int i = 0; i < m_layout.placeholders.size(); ++i) {
        const SearchRules::ExploreTile &tile = m_layout.placeholders.at(i);
        if (inBand(tile))
            wanted.append(Row{kPlaceholderKeys + i, tile, QString()});
    }

    // Rows that left the band go, last first; the rest keep their views.
    QSet<int> wantedKeys;
    for (const Row &row : wanted)
        wantedKeys.insert(row.key);
    const int before = int(m_rows.size());
    // Going backwards keeps the row numbers still to be visited valid. Neighbouring rows are
    // removed as one run: held keys 3, 4, 5, 6 with 5, 6, 7 wanted remove rows 0 to 1 in one step.
    for (int r = int(m_rows.size()) - 1; r >= 0; --r) {
        if (wantedKeys.contains(m_rows.at(r).key))
            continue;
        int first = r;
        while (first > 0 && !wantedKeys.contains(m_rows.at(first - 1).key))
            --first;
        beginRemoveRows(QModelIndex(), first, r);
        m_rows.remove(first, r - first + 1);
        endRemoveRows();
        r = first;
    }
    // What stays is in the band's order: new rows go in between.
    int r = 0;
    for (int w = 0; w < wanted.size(); ++w, ++r) {
        if (r < m_rows.size() && m_rows.at(r).key == wanted.at(w).key) {
            const Row &held = m_rows.at(r);
            // The same key may now stand at another place or for another item, for example after a
            // new width or new results. The row is then replaced and announced, not removed and
            // inserted.
            if (held.tile.rect != wanted.at(w).tile.rect || held.itemId != wanted.at(w).itemId) {
                m_rows[r] = wanted.at(w);
                Q_EMIT dataChanged(index(r), index(r));
            }
            continue;
        }
        // Extends the run until the next wanted key is the held row at r, or to the end. Held 7
        // with 5, 6, 7 wanted inserts 5 and 6 as rows 0 to 1.
        int last = w;
        while (last + 1 < wanted.size() && !(r < m_rows.size() && m_rows.at(r).key == wanted.at(last + 1).key))
            ++last;
        beginInsertRows(QModelIndex(), r, r + (last - w));
        for (int k = w; k <= last; ++k)
            m_rows.insert(r + (k - w), wanted.at(k));
        endInsertRows();
        // Leaves r and w on the last inserted row; the loop's own steps then move both past it.
        r += last - w;
        w = last;
    }
    // Equal numbers of removed and inserted rows leave the count as it was, so nothing is
    // announced.
    if (m_rows.size() != before)
        Q_EMIT countChanged();
}

QVariant ExploreGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const Row &row = m_rows.at(index.row());
    // Placeholder tiles are recognised by their negative index; their key is not used for this.
    const bool placeholder = row.tile.index < 0;
    switch (role) {
    case KeyRole:
        return row.key;
    case TileXRole:
        return row.tile.rect.x();
    case TileYRole:
        return row.tile.rect.y();
    case TileWidthRole:
        return row.tile.rect.width();
    case TileHeightRole:
        return row.tile.rect.height();
    case WideRole:
        return row.tile.wide();
    case PlaceholderRole:
        return placeholder;
    case ItemRole: {
        // The controller's list may be shorter than when the row was made, so the index is checked
        // again; such a row gives an empty map.
        if (placeholder || !m_controller || row.tile.index >= m_controller->exploreItemCount())
            return QVariantMap();
        const ExploreItem &item = m_controller->exploreItems().at(row.tile.index);
        return SearchVideo::fromExploreItem(item, row.tile.wide()).toJson().toVariantMap();
    }
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ExploreGridModel::roleNames() const
{
    return {{KeyRole, "key"},           {TileXRole, "tileX"},     {TileYRole, "tileY"},
            {TileWidthRole, "tileWidth"}, {TileHeightRole, "tileHeight"}, {WideRole, "wide"},
            {PlaceholderRole, "placeholder"}, {ItemRole, "item"}};
}
