/*
 * Serves profiles and avatars to QML as flat lists, one role per field. Each model keeps its own
 * list, replaced as a whole by setItems, and its data and roleNames have to agree: a new role
 * needs both a case in the one and a name in the other before a delegate can read it. Rows are
 * plain positions, so a row number means the same entry only until the next setItems.
 */
#include "app/features/feature_profile/presentation/profile_list_models.h"

#include "app/core/media/poster_image_tier.h"

QVariant ProfileListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return {};
    const V2Profile &profile = m_items.at(index.row());
    switch (role) {
    case ProfileIdRole:
        return profile.id;
    case Qt::DisplayRole:
    case NameRole:
        return profile.name;
    case TypeRole:
        return profile.type;
    case IsKidsRole:
        // An exact, case-sensitive match: "kids" gives true, "Kids" or an empty type gives false.
        return profile.type == QLatin1String("kids");
    case IsLockedRole:
        return profile.isLocked;
    case AvatarIdRole:
        // A profile without an avatar id reads as an empty string, so QML gets a string in both
        // cases.
        return profile.avatarId.value_or(QString());
    case AvatarUrlRole:
        return imageUrlOf(profile.avatarUrl);
    default:
        return {};
    }
}

QHash<int, QByteArray> ProfileListModel::roleNames() const
{
    // DisplayRole is answered by data but has no name here, so a QML delegate reads the same text
    // through "name".
    return {{ProfileIdRole, "profileId"}, {NameRole, "name"},         {TypeRole, "profileType"},
            {IsKidsRole, "isKids"},       {IsLockedRole, "isLocked"}, {AvatarIdRole, "avatarId"},
            {AvatarUrlRole, "avatarUrl"}};
}

void ProfileListModel::setItems(const QList<V2Profile> &items)
{
    resetRows(m_items, items);
}

std::optional<V2Profile> ProfileListModel::at(int row) const
{
    if (row < 0 || row >= m_items.size())
        return std::nullopt;
    // A copy, which the caller can keep after setItems has replaced the list.
    return m_items.at(row);
}

int ProfileListModel::indexOf(const QString &id) const
{
    // The first match wins: with the ids a, b, b a search for b gives 1.
    for (int row = 0; row < m_items.size(); ++row) {
        if (m_items.at(row).id == id)
            return row;
    }
    return -1;
}

QVariant AvatarListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_items.size())
        return {};
    const V2ProfileAvatar &avatar = m_items.at(index.row());
    switch (role) {
    case AvatarIdRole:
        return avatar.id;
    case Qt::DisplayRole:
    case NameRole:
        return avatar.name;
    case ImageUrlRole:
        return imageUrlOf(avatar.imageUrl);
    default:
        return {};
    }
}

QHash<int, QByteArray> AvatarListModel::roleNames() const
{
    return {{AvatarIdRole, "avatarId"}, {NameRole, "name"}, {ImageUrlRole, "imageUrl"}};
}

void AvatarListModel::setItems(const QList<V2ProfileAvatar> &items)
{
    resetRows(m_items, items);
}
