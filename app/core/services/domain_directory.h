#pragma once

#include "platform/http_client.h"
#include "toolkit/async.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <QCoro/QCoroTask>

#include <memory>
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

// Finds a working API base at start and keeps the bases that failed lately;
// one for the app, in the service registry.
class DomainDirectory
{
public:
    DomainDirectory();

    // One start-up run shared by every caller while it runs; true when a
    // base was found and stored. Without a client the run makes its own.
    QCoro::Task<bool> ensureStarted(std::optional<HttpClient> client = std::nullopt, Abandonment abandonment = {});
    QCoro::Task<bool> runStartup(std::optional<HttpClient> client = std::nullopt, Abandonment abandonment = {});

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
    QCoro::Task<std::optional<QString>> nextHealthyBase(QString currentBase);

    bool isUnhealthy(const QString &base) const;
    // Until when the base is skipped; nothing when it never failed.
    std::optional<QDateTime> unhealthyUntil(const QString &base) const;
    // Skips the base for 30 s (failover and the next healthy choice).
    void markUnhealthy(const QString &base);

    // Read by the domain addressing screen.
    DomainOutageKind lastOutage() const;
    std::optional<QDateTime> nextRetryAt() const;
    // A manual retry starts the back-off again from its first step.
    void resetBackoff();
    int backoffStep() const;
    // A search in which no base answered: its outage, and the next
    // automatic retry one back-off step later than the last one.
    void recordFailedSearch(DomainOutageKind kind);

private:
    // What the directory knows, kept alive by a search under way even when
    // the directory itself is gone.
    struct State;
    using SharedState = std::shared_ptr<State>;

    static QCoro::Task<bool> search(SharedState state, HttpClient client, Abandonment abandonment);
    static std::optional<DomainCandidate> lastGoodCandidate(const QList<DomainCandidate> &candidates);
    static QCoro::Task<> acceptWinner(SharedState state, HttpClient client, ProbeOutcome winner,
                                      Abandonment abandonment);
    static QCoro::Task<> recordOutage(SharedState state, QList<ProbeOutcome> outcomes, Abandonment abandonment);

    SharedState m_state;
    std::optional<SharedTask<bool>> m_startup;
    Abandonment m_startupAbandonment;
};
