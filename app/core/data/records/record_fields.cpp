/*
 * Encodes a record as numbered fields and decodes it again for the adapters. An adapter hands its
 * values to write in index order. On the way back it builds a Values, which takes in the whole
 * record at once, and then asks for fields by index. Kinds are checked at that second stage, where
 * the error can name the field.
 */
#include "app/core/data/records/record_fields.h"

namespace RecordFields {

void write(RecordWriter &writer, const std::vector<RecordValue> &fields)
{
    // Count and indexes are single bytes, so a layout has to stay within 255 fields. The two
    // fields "a" and null come out as 2, 0, "a", 1, null.
    writer.writeByte(quint8(fields.size()));
    for (std::size_t index = 0; index < fields.size(); ++index) {
        writer.writeByte(quint8(index));
        writer.write(fields[index]);
    }
}

Values::Values(RecordReader &reader)
{
    const int count = reader.readByte();
    for (int i = 0; i < count; ++i) {
        // Read in its own statement because the order of evaluating function arguments is not
        // fixed, and the index comes before the value. Values of unknown indexes are read too, to
        // reach the next field; a repeated index keeps its last value.
        const int index = reader.readByte();
        m_values.insert(index, reader.read());
    }
}

RecordValue Values::at(int index) const { return m_values.value(index); }

RecordStoreError Values::fieldError(int index, const RecordStoreError &error)
{
    // The message is inserted last, so a "%1" inside it stays as it is.
    return RecordStoreError(QStringLiteral("field %1: %2").arg(index).arg(QString::fromUtf8(error.what())));
}

std::optional<QString> Values::optionalText(int index) const
{
    const RecordValue value = at(index);
    if (value.isNull())
        return std::nullopt;
    return checked(index, [&] { return value.toText(); });
}

QString Values::text(int index) const
{
    // Has no null check on purpose: a null goes on to toText, and checked adds the index to the
    // error.
    return checked(index, [&] { return at(index).toText(); });
}

qint64 Values::integer(int index) const
{
    return checked(index, [&] { return at(index).toInteger(); });
}

std::optional<QDateTime> Values::optionalDateTime(int index) const
{
    const RecordValue value = at(index);
    if (value.isNull())
        return std::nullopt;
    return checked(index, [&] { return value.toDateTime(); });
}

std::optional<QStringList> Values::optionalTextList(int index) const
{
    const RecordValue value = at(index);
    // Null gives no list, while a stored empty list gives an empty one; textList keeps the same
    // difference when writing.
    if (value.isNull())
        return std::nullopt;
    return checked(index, [&] {
        QStringList texts;
        for (const RecordValue &element : value.toList())
            texts << element.toText();
        return texts;
    });
}

RecordValue textList(const std::optional<QStringList> &values)
{
    if (!values)
        return RecordValue();
    std::vector<RecordValue> elements;
    elements.reserve(values->size());
    for (const QString &value : *values)
        elements.push_back(RecordValue::text(value));
    return RecordValue::list(std::move(elements));
}

} // namespace RecordFields
