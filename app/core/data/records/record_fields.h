#pragma once

#include "platform/record_store.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The layout every field record of the local store shares (all adapters but
// the access-class byte): one byte with the number of fields, then for each
// field, in index order and nulls included, one byte with its index and its
// value in the store's generic encoding.
//
// Reading keeps the values by index and ignores indexes the layout does not
// know; an index that was not present reads as null. A value of the wrong
// kind for its field fails the read with RecordStoreError naming the field.
namespace RecordFields {

// Writes the field count, then each value under its position as index.
void write(RecordWriter &writer, const std::vector<RecordValue> &fields);

class Values
{
public:
    explicit Values(RecordReader &reader);

    // The value under `index`; null when it was not present.
    RecordValue at(int index) const;

    std::optional<QString> optionalText(int index) const;
    // Non-nullable fields: a null fails the read.
    QString text(int index) const;
    qint64 integer(int index) const;
    std::optional<QDateTime> optionalDateTime(int index) const;
    std::optional<QStringList> optionalTextList(int index) const;

    // A nullable nested record of type `T`.
    template<typename T>
    std::optional<T> optionalRecord(int index) const
    {
        const RecordValue value = at(index);
        if (value.isNull())
            return std::nullopt;
        return checked(index, [&] { return value.toRecord<T>(); });
    }

    // A nullable list of nested records of type `T`.
    template<typename T>
    std::optional<QList<T>> optionalRecordList(int index) const
    {
        const RecordValue value = at(index);
        if (value.isNull())
            return std::nullopt;
        return checked(index, [&] {
            QList<T> records;
            for (const RecordValue &element : value.toList())
                records.append(element.toRecord<T>());
            return records;
        });
    }

private:
    // Runs `read`, naming the field in the error it throws.
    template<typename Read>
    auto checked(int index, Read read) const -> decltype(read())
    {
        try {
            return read();
        } catch (const RecordStoreError &error) {
            throw fieldError(index, error);
        }
    }
    static RecordStoreError fieldError(int index, const RecordStoreError &error);

    QHash<int, RecordValue> m_values;
};

// Field values of optional texts and date-times.
RecordValue textList(const std::optional<QStringList> &values);

// A list of nested records of type id `typeId`; null when absent.
template<typename T>
RecordValue recordList(quint8 typeId, const std::optional<QList<T>> &records)
{
    if (!records)
        return RecordValue();
    std::vector<RecordValue> elements;
    elements.reserve(records->size());
    for (const T &record : *records)
        elements.push_back(RecordValue::record(typeId, record));
    return RecordValue::list(std::move(elements));
}

} // namespace RecordFields
