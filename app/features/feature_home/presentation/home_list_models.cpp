/*
 * Serves the home layout's rows and the genre chips to Qt views as two list models. Each model
 * holds its own list, which its owner replaces through sync or setChips, and views read it back
 * through data by the role names given in roleNames. Rows can also be replaced singly, and rows
 * that only grow at the end take a separate path from any other change.
 */
#include "app/features/feature_home/presentation/home_list_models.h"

#include <QVariantList>

#include <algorithm>

namespace {
// An absent value becomes an invalid QVariant, which QML reads as undefined, while a present but
// empty string stays a string.
QVariant textOrNull(const std::optional<QString> &value) { return value ? QVariant(*value) : QVariant(); }
} // namespace

void HomeRowsModel::sync(const QList<HomeCatagoryItemModel> &rows)
{
    const qsizetype held = m_rows.size();
    // The size test comes first because this form of std::equal reads as many elements from rows
    // as are held. An empty model counts as grown by any non-empty list; an equal list does not
    // and is reset.
    const bool grownAtEnd = rows.size() > held && std::equal(m_rows.cbegin(), m_rows.cend(), rows.cbegin());
    if (grownAtEnd) {
        // Qt takes an inclusive last index: going from 3 rows to 5 announces 3 to 4. The list must
        // change between the begin and end calls.
        beginInsertRows(QModelIndex(), int(held), int(rows.size() - 1));
        m_rows = rows;
        endInsertRows();
        Q_EMIT countChanged();
        return;
    }
    resetRows(m_rows, rows);
}

void HomeRowsModel::updateRow(int index, const HomeCatagoryItemModel &row)
{
    if (index < 0 || index >= m_rows.size())
        return;
    m_rows[index] = row;
    // With no roles listed, views treat every role of the row as changed.
    Q_EMIT dataChanged(this->index(index), this->index(index));
}

QVariant HomeRowsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const HomeCatagoryItemModel &row = m_rows.at(index.row());
    switch (role) {
    case RowIdRole:
        return textOrNull(row.id);
    case SlugRole:
        return textOrNull(row.slug);
    case TitleRole:
        return textOrNull(row.title);
    case ViewNameRole:
        return textOrNull(row.viewName);
    case ValueTypeRole:
        return textOrNull(row.valueType);
    case ValuesRole:
        return textOrNull(row.values);
    case ViewColorRole:
        return textOrNull(row.viewColor);
    case ColorAlphaRole:
        return textOrNull(row.colorAlpha);
    case ViewWidthRole:
        return textOrNull(row.viewWidth);
    case ViewHeightRole:
        return textOrNull(row.viewHeight);
    case ItemsRole: {
        QVariantList items;
        // Absent items give an empty list, not an invalid value.
        for (const HomeItemData &item : row.items.value_or(QList<HomeItemData>()))
            items.append(item.toJson().toVariantMap());
        return items;
    }
    case ItemCountRole:
        return row.items ? int(row.items->size()) : 0;
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> HomeRowsModel::roleNames() const
{
    return {{RowIdRole, "rowId"},         {SlugRole, "slug"},           {TitleRole, "title"},
            {ViewNameRole, "viewName"},   {ValueTypeRole, "valueType"}, {ValuesRole, "values"},
            {ViewColorRole, "viewColor"}, {ColorAlphaRole, "colorAlpha"}, {ViewWidthRole, "viewWidth"},
            {ViewHeightRole, "viewHeight"}, {ItemsRole, "items"},       {ItemCountRole, "itemCount"}};
}

void HomeGenreChipsModel::setChips(const QList<HomeGenreChip> &chips)
{
    // Unlike sync, this has no insertion path, even for chips added at the end.
    resetRows(m_chips, chips);
}

QVariant HomeGenreChipsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_chips.size())
        return QVariant();
    const HomeGenreChip &chip = m_chips.at(index.row());
    switch (role) {
    case SlugRole:
        return chip.slug;
    case LabelRole:
        return chip.label;
    case IconUrlRole:
        return textOrNull(chip.iconUrl);
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> HomeGenreChipsModel::roleNames() const
{
    return {{SlugRole, "slug"}, {LabelRole, "label"}, {IconUrlRole, "iconUrl"}};
}
