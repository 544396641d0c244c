#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <concepts>
#include <utility>

// A flat list model over one list the owner hands in whole, as QML reads
// it: `count`, and a reset whenever the list differs from the one held.
class CountedListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    using QAbstractListModel::QAbstractListModel;

    virtual int count() const = 0;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override { return parent.isValid() ? 0 : count(); }

Q_SIGNALS:
    void countChanged();

protected:
    // Puts `rows` in place of `held` as a reset; an equal list (of rows that
    // can be compared) changes nothing.
    template<typename List>
    void resetRows(List &held, List rows)
    {
        if constexpr (std::equality_comparable<typename List::value_type>) {
            if (rows == held)
                return;
        }
        const bool countMoves = rows.size() != held.size();
        beginResetModel();
        held = std::move(rows);
        endResetModel();
        if (countMoves)
            Q_EMIT countChanged();
    }
};
