#pragma once

#include "app/core/models/counted_list_model.h"
#include "app/core/models/search_video.h"

#include <QList>

// Titles as cards read them: `item` (the title's JSON map), `posterUrl` (its
// card poster), `title`, `tag`, `type`. A list that grows at its end gets
// the new rows inserted; any other change is a reset.
class SearchVideoListModel : public CountedListModel
{
    Q_OBJECT

public:
    enum Role { ItemRole = Qt::UserRole + 1, PosterUrlRole, TitleRole, TagRole, TypeRole };

    using CountedListModel::CountedListModel;

    void setItems(QList<SearchVideo> items);
    const QList<SearchVideo> &items() const { return m_items; }
    int count() const override { return int(m_items.size()); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<SearchVideo> m_items;
};
