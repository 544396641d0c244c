#pragma once

#include "app/core/models/counted_list_model.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QStringList>
#include <QVariantMap>

// A list a page shows, as QML reads it: one row per record, one role
// per key of the record's map (the role names are the keys), and `row` for
// the whole map. The owner replaces the rows; the model announces a reset.
class MapListModel : public CountedListModel
{
    Q_OBJECT

public:
    MapListModel(QStringList keys, QObject *parent = nullptr);

    void setRows(QList<QVariantMap> rows);
    // As setRows, but when the rows held begin `rows` only the new tail is
    // inserted, so a paged grid keeps its place.
    void setRowsAppending(QList<QVariantMap> rows);
    const QList<QVariantMap> &rows() const { return m_rows; }
    int count() const override { return int(m_rows.size()); }
    Q_INVOKABLE QVariantMap get(int row) const { return m_rows.value(row); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QStringList m_keys;
    QList<QVariantMap> m_rows;
};
