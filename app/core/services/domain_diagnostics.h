#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The last lines about failing bases (probes, manifest fetch, failover), kept
// in memory for inspection while debugging. No screen shows them.
class DomainDiagnostics
{
public:
    static constexpr int maxLines = 20;

    // Appends "<base> <reason> status=<status or -> <ms>ms"; the oldest line
    // goes when there are more than maxLines.
    static void log(qint64 ms, const QString &reason, const QString &base,
                    std::optional<int> statusCode = std::nullopt);
    static QStringList recent() { return _recent; }
    static void clear() { _recent.clear(); }

private:
    static inline QStringList _recent;
};
