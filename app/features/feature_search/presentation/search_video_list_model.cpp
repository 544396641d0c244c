/*
 * Serves a list of videos to QML and tells growth apart from replacement, so that adding a further
 * page keeps the view's existing delegates and scroll position.
 */
#include "app/features/feature_search/presentation/search_video_list_model.h"

#include <algorithm>

void SearchVideoListModel::setItems(QList<SearchVideo> items)
{
    // The size test comes first, so std::equal never reads past the new list. Going from 20 items
    // to 40 with the same first 20 inserts rows 20 to 39; an equal, shorter or altered list
    // resets.
    const bool grows = items.size() > m_items.size() && std::equal(m_items.begin(), m_items.end(), items.begin());
    if (!grows) {
        resetRows(m_items, std::move(items));
        return;
    }
    beginInsertRows(QModelIndex(), int(m_items.size()), int(items.size()) - 1);
    m_items = std::move(items);
    endInsertRows();
    Q_EMIT countChanged();
}

QVariant SearchVideoListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return QVariant();
    const SearchVideo &item = m_items.at(index.row());
    switch (role) {
    case ItemRole:
        return item.toJson().toVariantMap();
    case PosterUrlRole:
        return item.posterUrl();
    case TitleRole:
        return item.title.value_or(QString());
    case TagRole:
        return item.tag.value_or(QString());
    case TypeRole:
        return item.type.value_or(QString());
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> SearchVideoListModel::roleNames() const
{
    return {{ItemRole, "item"}, {PosterUrlRole, "posterUrl"}, {TitleRole, "title"}, {TagRole, "tag"}, {TypeRole, "type"}};
}
