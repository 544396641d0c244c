#pragma once

#include <QString>

#include <memory>
#include <optional>

class RecordBox;

// The base of every record kept in a box. A record that was added to a box
// or read from one knows that box and its key, so it can delete itself.
// Copies share the binding.
class StoredRecord
{
public:
    bool isInBox() const { return m_key.has_value(); }
    std::optional<qint64> storedKey() const { return m_key; }
    QString storedBoxName() const;
    // Deletes this record from its box; false when it was already gone.
    // Throws RecordStoreError when the record is in no box or the box cannot
    // be written.
    bool deleteFromBox() const;

private:
    friend class RecordBox;
    std::weak_ptr<RecordBox> m_box;
    std::optional<qint64> m_key;
};
