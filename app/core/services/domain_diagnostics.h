#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The last lines about failing bases (probes, manifest fetch, failover), kept
// in memory for inspection while debugging; one for the app, in the service
// registry. No screen shows them.
class DomainDiagnostics
{
public:
    static constexpr int maxLines = 20;

    // Appends "<base> <reason> status=<status or -> <ms>ms" to the
    // registry's lines (kept only while the registry has them) and to the
    // debug log; the oldest line goes when there are more than maxLines.
    static void log(qint64 ms, const QString &reason, const QString &base,
                    std::optional<int> statusCode = std::nullopt);
    QStringList recent() const { return m_recent; }

private:
    void append(const QString &line);

    QStringList m_recent;
};
