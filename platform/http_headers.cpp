/*
 * Stores header fields as a list of name and value pairs and finds them by walking it with
 * case-insensitive comparison. Each writer keeps a name to one field, so the readers can stop at
 * the first match.
 */
#include "platform/http_headers.h"

HttpHeaders::HttpHeaders(std::initializer_list<std::pair<QString, QString>> entries)
{
    for (const auto &[name, value] : entries)
        set(name, value);
}

void HttpHeaders::set(const QString &name, const QString &value)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].first.compare(name, Qt::CaseInsensitive) == 0) {
            // The replacement stays at the old field's position but takes the new spelling of the
            // name, so the order of the other fields does not change.
            m_entries[i] = {name, value};
            // Drop any later duplicates so the field stays single.
            for (qsizetype j = m_entries.size() - 1; j > i; --j) {
                // Walking from the end keeps the indexes still to be visited valid after a
                // removal.
                if (m_entries[j].first.compare(name, Qt::CaseInsensitive) == 0)
                    m_entries.removeAt(j);
            }
            return;
        }
    }
    m_entries.append({name, value});
}

void HttpHeaders::setIfMissing(const QString &name, const QString &value)
{
    if (!contains(name))
        m_entries.append({name, value});
}

void HttpHeaders::remove(const QString &name)
{
    m_entries.removeIf([&](const auto &entry) { return entry.first.compare(name, Qt::CaseInsensitive) == 0; });
}

bool HttpHeaders::contains(const QString &name) const
{
    for (const auto &entry : m_entries) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString HttpHeaders::value(const QString &name, const QString &fallback) const
{
    for (const auto &entry : m_entries) {
        if (entry.first.compare(name, Qt::CaseInsensitive) == 0)
            return entry.second;
    }
    return fallback;
}

QVariantMap HttpHeaders::toMap() const
{
    // The map sorts by name and compares keys with case, so the order of setting ends here.
    QVariantMap map;
    for (const auto &[name, value] : m_entries)
        map.insert(name, value);
    return map;
}
