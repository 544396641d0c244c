#pragma once

#include "platform/http_client.h"
#include "toolkit/async.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QCoro/QCoroTask>

#include <optional>

struct DomainCandidate
{
    // A normalised https base URL, compared as text.
    QString baseUrl;
    // Lower is tried first.
    int priority = 0;
    bool preferred = false;

    bool operator==(const DomainCandidate &) const = default;
};

struct ProbeOutcome
{
    QString baseUrl;
    bool ok = false;
    int latencyMs = 0;
    // "ok", "unexpected_service", "transport", "tls", "timeout", "dns",
    // "http_<status>", or the failure kind's name without a response.
    QString reason;
    std::optional<int> statusCode;
};

// The edge probe's outcome; `fallbackToLegacy` when the edge path answered
// 404, so the older health path is to be tried.
struct EdgeProbe
{
    ProbeOutcome outcome;
    bool fallbackToLegacy = false;
};

enum class DomainOutageKind { none, offline, domainsUnreachable };
// "DomainOutageKind.none", ...
QString domainOutageKindText(DomainOutageKind kind);

struct RaceResult
{
    QList<ProbeOutcome> outcomes;
    std::optional<ProbeOutcome> winner;
};

// The trimmed, normalised URL when it is a usable start-up candidate: https
// with a host and no user info; in local mode also plain HTTP to a loopback
// host.
std::optional<QString> acceptCandidateUrl(const QString &text);

// GET <base>/api/health/edge: healthy on 200 with "ok" true and "service"
// "lunaveo-api"; a 404 asks for the older health path.
QCoro::Task<EdgeProbe> probeEdgeHealth(HttpClient client, DomainCandidate candidate,
                                       HttpCancelToken cancelToken = HttpCancelToken());
// GET <base>/api/health; its latency starts at `extraMs`.
QCoro::Task<ProbeOutcome> probeLegacyHealth(HttpClient client, DomainCandidate candidate, int extraMs,
                                            HttpCancelToken cancelToken = HttpCancelToken());
bool isHealthyEdgeAnswer(const QVariant &body);
bool isHealthyLegacyAnswer(const QVariant &body);
// "tls", "timeout", "dns", the failure kind's name, or "http_<status>".
QString failureReason(const HttpException &error);
// Whether the device is online: some probe failed otherwise than by a
// host lookup or a time-out, or a TCP connection to the configured public
// resolver opens within 2 s.
QCoro::Task<bool> isNetworkReachable(QList<ProbeOutcome> outcomes);
DomainOutageKind classifyOutage(const QList<ProbeOutcome> &outcomes, bool online);

// Finds a working API base at start and keeps the bases that failed lately.
class DomainDirectory
{
public:
    // One start-up run shared by every caller while it runs; true when a
    // base was found and stored. Without a client the run makes its own.
    static QCoro::Task<bool> ensureStarted(std::optional<HttpClient> client = std::nullopt,
                                           Abandonment abandonment = {});
    static QCoro::Task<bool> runStartup(std::optional<HttpClient> client = std::nullopt,
                                        Abandonment abandonment = {});

    // The bases of the settings and the stored active base, in that order.
    static QList<DomainCandidate> configuredCandidates();
    // The configured candidates and the domains of the stored verified
    // manifest, sorted (preferred first, then priority, then base URL).
    static QCoro::Task<QList<DomainCandidate>> candidates();
    // Probes every candidate at once (and the older health path of
    // `legacyOnly`); a healthy preferred base wins as soon as it answers,
    // otherwise the first healthy answer once the preferred ones failed or
    // every probe ended. Losing probes are cancelled.
    static QCoro::Task<RaceResult> race(HttpClient client, QList<DomainCandidate> candidates, bool preferredSettled,
                                        QList<DomainCandidate> legacyOnly = {});
    // The healthy candidate with the lowest priority other than `currentBase`.
    static QCoro::Task<std::optional<QString>> nextHealthyBase(QString currentBase);

    static bool isUnhealthy(const QString &base);

    // Read by the domain addressing screen.
    static DomainOutageKind lastOutage() { return _lastOutage; }
    static std::optional<QDateTime> nextRetryAt() { return _nextRetryAt; }
    // A manual retry starts the back-off again from its first step.
    static void resetBackoff() { _backoffStep = 0; }
    static int backoffStep() { return _backoffStep; }

    // Base key (stripApiSuffix) to the time until which it is skipped.
    static inline QHash<QString, QDateTime> unhealthyUntil;

    static void resetForTest();

private:
    static std::optional<DomainCandidate> lastGoodCandidate(const QList<DomainCandidate> &candidates);
    static QCoro::Task<> acceptWinner(HttpClient client, ProbeOutcome winner, Abandonment abandonment);
    static QCoro::Task<> recordOutage(QList<ProbeOutcome> outcomes, Abandonment abandonment);

    static inline DomainOutageKind _lastOutage = DomainOutageKind::none;
    static inline std::optional<QDateTime> _nextRetryAt;
    static inline int _backoffStep = 0;
};
