#include "app/core/services/domain_diagnostics.h"

#include "platform/debug_log.h"

void DomainDiagnostics::log(qint64 ms, const QString &reason, const QString &base, std::optional<int> statusCode)
{
    QString status = QStringLiteral("-");
    if (statusCode)
        status = QString::number(*statusCode);
    const QString line = base + QLatin1Char(' ') + reason + QStringLiteral(" status=") + status + QLatin1Char(' ')
                         + QString::number(ms) + QStringLiteral("ms");
    _recent.append(line);
    while (_recent.size() > maxLines)
        _recent.removeFirst();
    debugLog(QStringLiteral("🌐 [Domains] ") + line);
}
