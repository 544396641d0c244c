#pragma once

#include "app/core/models/v2_profile.h"

#include "app/core/media/poster_image_tier.h"
#include "app/core/models/counted_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The account's profiles as QML reads them.
class ProfileListModel : public CountedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the profile controllers")

public:
    enum Role {
        ProfileIdRole = Qt::UserRole + 1,
        NameRole,
        TypeRole,
        IsKidsRole,
        IsLockedRole,
        AvatarIdRole,
        AvatarUrlRole,
    };
    Q_ENUM(Role)

    using CountedListModel::CountedListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const override { return int(m_items.size()); }
    const QList<V2Profile> &items() const { return m_items; }
    void setItems(const QList<V2Profile> &items);
    // The profile of a row, or none for a row out of range.
    std::optional<V2Profile> at(int row) const;
    // The row of the profile with `id`; -1 when absent.
    Q_INVOKABLE int indexOf(const QString &id) const;

private:
    QList<V2Profile> m_items;
};

// The avatars a profile can wear.
class AvatarListModel : public CountedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the profile controllers")

public:
    enum Role { AvatarIdRole = Qt::UserRole + 1, NameRole, ImageUrlRole };
    Q_ENUM(Role)

    using CountedListModel::CountedListModel;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const override { return int(m_items.size()); }
    const QList<V2ProfileAvatar> &items() const { return m_items; }
    void setItems(const QList<V2ProfileAvatar> &items);

private:
    QList<V2ProfileAvatar> m_items;
};
