#pragma once

#include "http_client.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

struct DomainCandidate
{
    QString baseUrl;
    int priority = 0;
    bool preferred = false;

    bool operator==(const DomainCandidate &) const = default;
};

struct ProbeOutcome
{
    QString baseUrl;
    bool ok = false;
    int latencyMs = 0;
    QString reason;
    std::optional<int> statusCode;
};

enum class DomainOutageKind { none, offline, domainsUnreachable };
// "DomainOutageKind.none", ...
QString domainOutageKindText(DomainOutageKind kind);

struct RaceResult
{
    QList<ProbeOutcome> outcomes;
    std::optional<ProbeOutcome> winner;
};

// Finds a working API base at start and keeps the bases that failed lately.
class DomainDirectory
{
public:
    // One start-up run shared by every caller while it runs; true when a
    // base was found and stored.
    static QCoro::Task<bool> ensureStarted(std::optional<HttpClient> client = std::nullopt);
    static QCoro::Task<bool> runStartup(std::optional<HttpClient> client = std::nullopt);

    static QList<DomainCandidate> configuredCandidates();
    static QCoro::Task<QList<DomainCandidate>> candidates();
    static QCoro::Task<RaceResult> race(HttpClient client, QList<DomainCandidate> candidates, bool preferredSettled,
                                        QList<DomainCandidate> legacyOnly = {});
    // The next base to move to from `currentBase`, or nothing.
    static QCoro::Task<std::optional<QString>> nextHealthyBase(QString currentBase);

    static bool isUnhealthy(const QString &base);

    // Read by the domain addressing screen.
    static DomainOutageKind lastOutage() { return _lastOutage; }
    static std::optional<QDateTime> nextRetryAt() { return _nextRetryAt; }
    // A manual retry starts the back-off again from its first step.
    static void resetBackoff();

    static inline QHash<QString, QDateTime> unhealthyUntil;

    static void resetForTest();

private:
    static inline DomainOutageKind _lastOutage = DomainOutageKind::none;
    static inline std::optional<QDateTime> _nextRetryAt;
    static inline int _backoffStep = 0;
};
