/*
 * Serves records to QML by turning a role number back into a map key when a cell is read.
 * roleNames and data must agree on one layout: the whole map first, then the keys in m_keys order.
 * Both setters replace the held list, and differ only in what views are told.
 */
#include "app/core/models/map_list_model.h"

#include <algorithm>

namespace {
constexpr int kRowRole = Qt::UserRole;
}

MapListModel::MapListModel(QStringList keys, QObject *parent) : CountedListModel(parent), m_keys(std::move(keys)) {}

void MapListModel::setRows(QList<QVariantMap> rows)
{
    resetRows(m_rows, std::move(rows));
}

void MapListModel::setRowsAppending(QList<QVariantMap> rows)
{
    const qsizetype held = m_rows.size();
    // Anything but a true extension falls back to a reset. With 20 rows held and 40 passed whose
    // first 20 are equal, rows 20 to 39 are inserted.
    if (held == 0 || rows.size() <= held || !std::equal(m_rows.cbegin(), m_rows.cend(), rows.cbegin())) {
        setRows(std::move(rows));
        return;
    }
    beginInsertRows(QModelIndex(), int(held), int(rows.size()) - 1);
    m_rows = std::move(rows);
    endInsertRows();
    Q_EMIT countChanged();
}

QVariant MapListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_rows.size())
        return QVariant();
    const QVariantMap &row = m_rows.at(index.row());
    if (role == kRowRole)
        return row;
    // Undoes the numbering of roleNames: kRowRole + 1 is key 0. Built-in roles such as
    // Qt::DisplayRole come out negative and give an empty value.
    const int key = role - kRowRole - 1;
    if (key < 0 || key >= m_keys.size())
        return QVariant();
    return row.value(m_keys.at(key));
}

QHash<int, QByteArray> MapListModel::roleNames() const
{
    QHash<int, QByteArray> names;
    names.insert(kRowRole, QByteArrayLiteral("row"));
    for (int i = 0; i < m_keys.size(); ++i)
        names.insert(kRowRole + 1 + i, m_keys.at(i).toUtf8());
    return names;
}
