/*
 * Turns a probe or failover result into one line of text, which goes to the debug log in either
 * case and to a bounded in-memory list when the registry holds one.
 */
#include "app/core/services/domain_diagnostics.h"

#include "platform/debug_log.h"
#include "toolkit/service_registry.h"

void DomainDiagnostics::log(qint64 ms, const QString &reason, const QString &base, std::optional<int> statusCode)
{
    QString status = QStringLiteral("-");
    if (statusCode)
        status = QString::number(*statusCode);
    const QString line = base + QLatin1Char(' ') + reason + QStringLiteral(" status=") + status + QLatin1Char(' ')
                         + QString::number(ms) + QStringLiteral("ms");
    if (DomainDiagnostics *diagnostics = locator().find<DomainDiagnostics>())
        diagnostics->append(line);
    debugLog(QStringLiteral("🌐 [Domains] ") + line);
}

void DomainDiagnostics::append(const QString &line)
{
    m_recent.append(line);
    // With maxLines at 20, the 21st line pushes out the first, so recent() runs from oldest to
    // newest.
    while (m_recent.size() > maxLines)
        m_recent.removeFirst();
}
