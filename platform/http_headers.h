#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

#include <initializer_list>
#include <utility>

// HTTP header fields in the order they were set. Names compare without
// regard to case: setting "content-type" replaces "Content-Type".
class HttpHeaders
{
public:
    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<std::pair<QString, QString>> entries);

    // Replaces every field of that name with one field.
    void set(const QString &name, const QString &value);
    // Sets the field only when no field of that name exists.
    void setIfMissing(const QString &name, const QString &value);
    void remove(const QString &name);

    bool contains(const QString &name) const;
    QString value(const QString &name, const QString &fallback = QString()) const;

    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    const QList<std::pair<QString, QString>> &entries() const { return m_entries; }
    QVariantMap toMap() const;

    bool operator==(const HttpHeaders &other) const { return m_entries == other.m_entries; }

private:
    QList<std::pair<QString, QString>> m_entries;
};
