#pragma once

#include "app/core/models/home_catagory.h"
#include "app/features/feature_home/data/models/home_genre_chip.h"

#include "app/core/models/counted_list_model.h"

#include <QAbstractListModel>
#include <QList>

// The rows of the home layout as the views read them. The owner hands the
// whole row list after every change; rows added at the end are announced as
// an insertion (a list bound to the model keeps its scroll position), any
// other change as a reset.
class HomeRowsModel : public CountedListModel
{
    Q_OBJECT

public:
    enum Role {
        RowIdRole = Qt::UserRole + 1,
        SlugRole,
        TitleRole,
        ViewNameRole,
        ValueTypeRole,
        ValuesRole,
        ViewColorRole,
        ColorAlphaRole,
        ViewWidthRole,
        ViewHeightRole,
        // The cards, one map per card with the card's JSON keys.
        ItemsRole,
        ItemCountRole,
    };
    Q_ENUM(Role)

    explicit HomeRowsModel(QObject *parent = nullptr) : CountedListModel(parent) {}

    void sync(const QList<HomeCatagoryItemModel> &rows);
    // One row changed in place: announced as that row's change only.
    void updateRow(int index, const HomeCatagoryItemModel &row);
    const QList<HomeCatagoryItemModel> &rows() const { return m_rows; }
    int count() const override { return int(m_rows.size()); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<HomeCatagoryItemModel> m_rows;
};

// The v2 genre chips.
class HomeGenreChipsModel : public CountedListModel
{
    Q_OBJECT

public:
    enum Role { SlugRole = Qt::UserRole + 1, LabelRole, IconUrlRole };
    Q_ENUM(Role)

    explicit HomeGenreChipsModel(QObject *parent = nullptr) : CountedListModel(parent) {}

    void setChips(const QList<HomeGenreChip> &chips);
    int count() const override { return int(m_chips.size()); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<HomeGenreChip> m_chips;
};
