#pragma once

#include "app/features/feature_home/data/models/home_catagory.h"
#include "app/features/feature_home/data/models/home_genre_chip.h"

#include <QAbstractListModel>
#include <QList>

// The rows of the home layout as the views read them. The owner hands the
// whole row list after every change; rows added at the end are announced as
// an insertion (a list bound to the model keeps its scroll position), any
// other change as a reset.
class HomeRowsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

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

    explicit HomeRowsModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void sync(const QList<HomeCatagoryItemModel> &rows);
    const QList<HomeCatagoryItemModel> &rows() const { return m_rows; }
    int count() const { return int(m_rows.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<HomeCatagoryItemModel> m_rows;
};

// The v2 genre chips.
class HomeGenreChipsModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { SlugRole = Qt::UserRole + 1, LabelRole, IconUrlRole };
    Q_ENUM(Role)

    explicit HomeGenreChipsModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}

    void setChips(const QList<HomeGenreChip> &chips);
    int count() const { return int(m_chips.size()); }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

private:
    QList<HomeGenreChip> m_chips;
};
