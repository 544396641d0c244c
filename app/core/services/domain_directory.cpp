/*
 * Finds an API base that answers and remembers it. candidates() merges the configured bases with
 * those of the cached manifest; search() tries the last good base alone, then races the others,
 * and ends in acceptWinner, which stores the base, or recordOutage, which classifies the failure
 * and sets the next retry time. ensureStarted lets concurrent callers share one run. After
 * startup, markUnhealthy and nextHealthyBase handle failover. The mutable state sits behind a
 * shared pointer, so a coroutine still waiting can keep it alive.
 */
#include "app/core/services/domain_directory.h"

#include "app/core/utils/url_text.h"

#include "toolkit/async.h"
#include "platform/clock.h"
#include "app/core/config/addressing_settings.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/security/network_security_policy.h"
#include "app/core/services/domain_diagnostics.h"
#include "app/core/services/domain_manifest.h"
#include "app/core/services/local_store.h"
#include "platform/debug_log.h"
#include "platform/json_value.h"

#include <QHash>
#include <QSet>
#include <QTcpSocket>
#include <QUrl>

#include <algorithm>
#include <memory>

namespace {
// These two keys belong together: acceptWinner writes both, and lastGoodCandidate needs both to
// trust a stored base.
const QString kActiveBaseKey = QStringLiteral("active_api_base_url");
const QString kLastOkKey = QStringLiteral("domain_directory_last_ok_at");
const QString kWinnerSelected = QStringLiteral("startup winner selected");

// Latency is narrowed to int here, which suits probe times in milliseconds. The reason is more
// than log text: isNetworkReachable and classifyOutage compare it with "dns" and "timeout".
ProbeOutcome outcome(const QString &base, bool ok, qint64 latencyMs, const QString &reason,
                     std::optional<int> status = std::nullopt)
{
    ProbeOutcome result;
    result.baseUrl = base;
    result.ok = ok;
    result.latencyMs = int(latencyMs);
    result.reason = reason;
    result.statusCode = status;
    return result;
}

// Stands for a probe that ended in something other than an HttpException. Its reason is neither
// "dns" nor "timeout", so isNetworkReachable takes it as a sign that the network works.
ProbeOutcome transportOutcome(const QString &base)
{
    return outcome(base, false, 0, QStringLiteral("transport"));
}

RequestOptions probeRequest(const QString &url, ResponseType type, HttpCancelToken token)
{
    RequestOptions request;
    request.method = QStringLiteral("GET");
    request.path = url;
    request.responseType = type;
    // The same limit is set separately for connecting, sending and receiving, so a slow probe can
    // last longer than a single healthProbeTimeoutMs.
    request.connectTimeoutMs = AddressingSettings::healthProbeTimeoutMs;
    request.sendTimeoutMs = AddressingSettings::healthProbeTimeoutMs;
    request.receiveTimeoutMs = AddressingSettings::healthProbeTimeoutMs;
    request.cancelToken = std::move(token);
    return request;
}

// One probe request, timed: its response or its failure, and how long it
// took.
struct TimedAnswer
{
    // Exactly one of response and failure is set when timedFetch returns. The probes rely on this:
    // when there is no response they read failure without a further test.
    std::optional<HttpResponse> response;
    std::optional<HttpException> failure;
    qint64 elapsedMs = 0;
};

QCoro::Task<TimedAnswer> timedFetch(HttpClient client, RequestOptions request)
{
    // Timed on the process clock, the one the probe's time-outs run on.
    TimedAnswer answer;
    const qint64 startedMs = Clock::instance().nowMs();
    // An HttpException becomes part of the answer so that its elapsed time is kept. Other
    // exceptions pass through to the caller, and the race turns them into a "transport" outcome.
    try {
        answer.response = co_await client.fetch(request);
    } catch (const HttpException &error) {
        answer.failure = error;
    }
    answer.elapsedMs = Clock::instance().nowMs() - startedMs;
    co_return answer;
}

bool isTimeoutKind(HttpErrorKind kind)
{
    return kind == HttpErrorKind::connectionTimeout || kind == HttpErrorKind::sendTimeout
           || kind == HttpErrorKind::receiveTimeout;
}

// --- the race ---------------------------------------------------------------

struct RaceState
{
    HttpClient client;
    // Results that came in before the decision; later ones are dropped.
    QList<ProbeOutcome> outcomes;
    bool decided = false;
    // Empty after a race without a winner, which is why decided is a flag of its own.
    std::optional<ProbeOutcome> decision;
    // Probes still running, as "edge:" or "legacy:" plus the base. The prefix keeps the two probes
    // of one base apart while the second takes over from the first.
    QSet<QString> pending;
    // True once there is no preferred base to wait for: it failed, was sent on to the legacy
    // check, or was not in the race. From then on a healthy ordinary base may win.
    bool preferredSettled = false;
    std::optional<ProbeOutcome> firstHealthy;
    // Keyed by the base alone, so the edge and legacy probes of one base share a token.
    QHash<QString, HttpCancelToken> tokens;
    detail::CompletionSignal signal;
};
using Race = std::shared_ptr<RaceState>;

// Closes the race once; later calls return at the first test. The decision is stored before the
// signal is raised, because race() reads it as soon as it resumes.
void finish(const Race &race, std::optional<ProbeOutcome> winner)
{
    if (race->decided)
        return;
    race->decided = true;
    const QString keep = winner ? winner->baseUrl : QString();
    // Cancelling can end a probe at once; the race is already decided, so
    // its outcome is ignored.
    const auto tokens = race->tokens;
    for (auto it = tokens.begin(); it != tokens.end(); ++it) {
        // The winner's token is left uncancelled. The temporary copy provides a non-const token to
        // cancel and relies on copies sharing their state.
        if (it.key() != keep && !it.value().isCancelled())
            HttpCancelToken(it.value()).cancel(kWinnerSelected);
    }
    race->decision = std::move(winner);
    race->signal.finish();
}

// Weighs one finished probe. A healthy preferred base wins at once; a healthy ordinary one is held
// in firstHealthy until the preferred base has settled. If ordinary B answers after 80 ms and
// preferred A after 200 ms, A still wins; had A failed at 200 ms, B would win at that moment.
void consider(const Race &race, const DomainCandidate &candidate, const ProbeOutcome &result)
{
    if (race->decided)
        return;
    race->outcomes.append(result);
    if (result.ok && candidate.preferred) {
        finish(race, result);
        return;
    }
    if (!result.ok && candidate.preferred)
        race->preferredSettled = true;
    if (result.ok && !race->firstHealthy)
        race->firstHealthy = result;
    if (race->preferredSettled && race->firstHealthy)
        finish(race, race->firstHealthy);
}

// Takes a finished probe off the list. When the last one goes with no decision made, the race
// closes with firstHealthy, which is empty if no base was healthy, so the waiting race() is
// released in either case.
void end(const Race &race, const QString &key)
{
    race->pending.remove(key);
    if (race->pending.isEmpty() && !race->decided)
        finish(race, race->firstHealthy);
}

// Has to reach end() even after an exception, since a key left in pending could keep race()
// waiting; hence the catch of everything, turned into a failed outcome.
QCoro::Task<> runLegacyProbe(Race race, DomainCandidate candidate, int extraMs)
{
    const QString key = QStringLiteral("legacy:") + candidate.baseUrl;
    std::optional<ProbeOutcome> result;
    try {
        result = co_await probeLegacyHealth(race->client, candidate, extraMs, race->tokens.value(candidate.baseUrl));
    } catch (...) {
        result = transportOutcome(candidate.baseUrl);
    }
    consider(race, candidate, *result);
    end(race, key);
}

// The key is inserted before the probe starts and before the edge probe's own end(), so pending
// does not run empty between the two and close the race early.
void startLegacy(const Race &race, const DomainCandidate &candidate, int extraMs)
{
    race->pending.insert(QStringLiteral("legacy:") + candidate.baseUrl);
    runLegacyProbe(race, candidate, extraMs);
}

QCoro::Task<> runEdgeProbe(Race race, DomainCandidate candidate)
{
    const QString key = QStringLiteral("edge:") + candidate.baseUrl;
    std::optional<EdgeProbe> probe;
    try {
        probe = co_await probeEdgeHealth(race->client, candidate, race->tokens.value(candidate.baseUrl));
    } catch (...) {
        probe.reset();
    }
    if (!probe) {
        consider(race, candidate, transportOutcome(candidate.baseUrl));
    } else if (!race->decided && probe->fallbackToLegacy) {
        // A preferred base without the edge route is no longer waited for, so a healthy ordinary
        // base already found wins here and no legacy probe starts. Otherwise the legacy probe
        // joins the race, and the preferred base can still win if it answers before the decision.
        if (candidate.preferred)
            race->preferredSettled = true;
        if (race->preferredSettled && race->firstHealthy)
            finish(race, race->firstHealthy);
        else
            startLegacy(race, candidate, probe->outcome.latencyMs);
    } else {
        // Also reached by a 404 that comes after the decision; consider() then drops it, and no
        // new probe begins.
        consider(race, candidate, probe->outcome);
    }
    end(race, key);
}

// Resumes on whichever comes first: connection, socket error or time limit. Only the connected
// handler sets the flag, so the other two give false.
QCoro::Task<bool> connectsWithin(QString host, quint16 port, int timeoutMs)
{
    auto signal = std::make_shared<detail::CompletionSignal>();
    auto socket = std::make_shared<QTcpSocket>();
    auto connected = std::make_shared<bool>(false);
    QObject::connect(socket.get(), &QTcpSocket::connected, signal.get(), [signal, connected] {
        *connected = true;
        signal->finish();
    });
    QObject::connect(socket.get(), &QTcpSocket::errorOccurred, signal.get(), [signal] { signal->finish(); });
    // The signal and the delay are parameters because captures would live in the temporary lambda,
    // which is gone when the coroutine resumes. The shared pointer also keeps the signal alive for
    // a timer that fires after an early answer.
    [](std::shared_ptr<detail::CompletionSignal> done, int ms) -> QCoro::Task<> {
        co_await Clock::instance().delay(ms);
        done->finish();
    }(signal, timeoutMs);
    // The handlers are attached first so that an immediate failure is not missed.
    socket->connectToHost(host, port);
    co_await signal->next();
    socket->abort();
    co_return *connected;
}
} // namespace

QString domainOutageKindText(DomainOutageKind kind)
{
    switch (kind) {
    case DomainOutageKind::none: return QStringLiteral("DomainOutageKind.none");
    case DomainOutageKind::offline: return QStringLiteral("DomainOutageKind.offline");
    case DomainOutageKind::domainsUnreachable: return QStringLiteral("DomainOutageKind.domainsUnreachable");
    }
    return QString();
}

// Returns the base in the one spelling used for comparisons: trimmed, normalised and without
// trailing slashes. Empty text, a missing host and embedded user information are refused, and a
// scheme other than https passes only in the local case below.
std::optional<QString> acceptCandidateUrl(const QString &text)
{
    const QString normalised = withoutTrailingSlashes(normalizeApiUrl(text.trimmed()));
    if (normalised.isEmpty())
        return std::nullopt;
    const QUrl url(normalised, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return std::nullopt;
    if (url.scheme().toLower() == QLatin1String("https"))
        return normalised;
    // The local API is the one plain-HTTP base, and only on loopback.
    if (useLocalApi() && NetworkSecurityPolicy::isAllowedUri(url))
        return normalised;
    return std::nullopt;
}

namespace {
// The kind is tested first because QVariant::toBool() would also accept a number such as 1 or the
// text "true".
bool isTrue(const QVariant &value)
{
    return JsonValue::kindOf(value) == JsonValue::Kind::Boolean && value.toBool();
}

bool isLunaveoService(const QVariant &value)
{
    return JsonValue::kindOf(value) == JsonValue::Kind::Text && value.toString() == lunaveoServiceName;
}
} // namespace

// A 200 from some other server, such as a network's login page, is not enough: the body must be an
// object with a boolean true in ok and the expected service name.
bool isHealthyEdgeAnswer(const QVariant &body)
{
    const auto object = JsonValue::objectIn(body);
    return object && isTrue(object->value(QStringLiteral("ok")))
           && isLunaveoService(object->value(QStringLiteral("service")));
}

bool isHealthyLegacyAnswer(const QVariant &body)
{
    const auto object = JsonValue::objectIn(body);
    if (!object || !isTrue(object->value(QStringLiteral("ok"))))
        return false;
    if (isLunaveoService(object->value(QStringLiteral("service"))))
        return true;
    // An answer that does not carry the expected name is recognised by its services map. Both keys
    // must be present, but their values are not looked at.
    const QVariant services = object->value(QStringLiteral("services"));
    return JsonValue::kindOf(services) == JsonValue::Kind::Map && services.toMap().contains(QStringLiteral("postgres"))
           && services.toMap().contains(QStringLiteral("redis"));
}

// The first match decides, so the order matters: "handshake timed out" gives "tls", not "timeout".
// A failure that matches none of the texts gives its kind's name when it has no response,
// otherwise "http_503" or, without a status code, "http_0".
QString failureReason(const HttpException &error)
{
    const QString text = (error.cause() + QLatin1Char(' ') + error.message()).toLower();
    if (error.kind() == HttpErrorKind::badCertificate || text.contains(QLatin1String("certificate"))
        || text.contains(QLatin1String("handshake")))
        return QStringLiteral("tls");
    if (isTimeoutKind(error.kind()) || text.contains(QLatin1String("timeout"))
        || text.contains(QLatin1String("timed out")))
        return QStringLiteral("timeout");
    if (text.contains(QLatin1String("failed host lookup")) || text.contains(QLatin1String("nodename nor servname"))
        || text.contains(QLatin1String("name not resolved")))
        return QStringLiteral("dns");
    if (!error.hasResponse())
        return error.kindName();
    return QStringLiteral("http_") + QString::number(error.statusCode().value_or(0));
}

QCoro::Task<EdgeProbe> probeEdgeHealth(HttpClient client, DomainCandidate candidate, HttpCancelToken cancelToken)
{
    const QString base = candidate.baseUrl;
    RequestOptions request = probeRequest(base + QStringLiteral("/api/health/edge"), ResponseType::json,
                                          std::move(cancelToken));
    // Lets statuses below 500 through as responses, so that a 404 reaches the branch that asks for
    // the legacy check.
    request.validateStatus = [](int status) { return status < 500; };
    const TimedAnswer answer = co_await timedFetch(client, request);
    const auto &response = answer.response;
    const auto &failure = answer.failure;
    const qint64 elapsed = answer.elapsedMs;

    EdgeProbe probe;
    if (response) {
        const int status = response->statusCode;
        if (status == 200 && isHealthyEdgeAnswer(response->data)) {
            probe.outcome = outcome(base, true, elapsed, QStringLiteral("ok"), 200);
        } else if (status == 404) {
            // A 404 means that the host answers but lacks the edge route, so it is handed to the
            // legacy check and leaves no diagnostics line.
            probe.outcome = outcome(base, false, elapsed, QStringLiteral("http_404"), 404);
            probe.fallbackToLegacy = true;
        } else {
            probe.outcome = outcome(base, false, elapsed, QStringLiteral("http_") + QString::number(status), status);
            DomainDiagnostics::log(elapsed, probe.outcome.reason, base, status);
        }
        co_return probe;
    }
    // The same 404 can also arrive as an exception. A cancelled probe is excluded because it must
    // not start a fallback.
    if (failure->statusCode() == 404 && failure->kind() != HttpErrorKind::cancel) {
        probe.outcome = outcome(base, false, elapsed, QStringLiteral("http_404"), 404);
        probe.fallbackToLegacy = true;
        co_return probe;
    }
    probe.outcome = outcome(base, false, elapsed, failureReason(*failure), failure->statusCode());
    DomainDiagnostics::log(elapsed, probe.outcome.reason, base, failure->statusCode());
    co_return probe;
}

// Of the statuses let through, just a 200 with a recognised body is healthy; a 204 or a 400
// becomes "unexpected_service". Failures are returned without a diagnostics line.
QCoro::Task<ProbeOutcome> probeLegacyHealth(HttpClient client, DomainCandidate candidate, int extraMs,
                                            HttpCancelToken cancelToken)
{
    const QString base = candidate.baseUrl;
    RequestOptions request =
        probeRequest(base + QStringLiteral("/api/health"), ResponseType::text, std::move(cancelToken));
    request.validateStatus = [](int status) { return (status >= 200 && status <= 299) || status == 400; };
    const TimedAnswer answer = co_await timedFetch(client, request);
    const auto &response = answer.response;
    const auto &failure = answer.failure;
    // The time already spent on the edge check is carried over: 120 ms for its 404 and 80 ms for
    // this answer are reported as 200 ms.
    const qint64 latency = extraMs + answer.elapsedMs;
    if (response) {
        const int status = response->statusCode;
        if (status == 200 && isHealthyLegacyAnswer(response->data))
            co_return outcome(base, true, latency, QStringLiteral("ok"), status);
        co_return outcome(base, false, latency, QStringLiteral("unexpected_service"), status);
    }
    co_return outcome(base, false, latency, failureReason(*failure), failure->statusCode());
}

// Decides without a connection when an outcome shows that something was reached: "http_503" or
// "tls" is enough. If the reasons are just "dns" or "timeout", or the list is empty, a plain TCP
// connection to the probe host settles it.
QCoro::Task<bool> isNetworkReachable(QList<ProbeOutcome> outcomes)
{
    for (const ProbeOutcome &result : outcomes) {
        if (result.reason != QLatin1String("dns") && result.reason != QLatin1String("timeout"))
            co_return true;
    }
    const QString host = AddressingSettings::value(AddressingSettings::reachabilityProbeHostKey,
                                                   AddressingSettings::reachabilityProbeHost);
    bool portOk = false;
    const uint port = AddressingSettings::value(AddressingSettings::reachabilityProbePortKey, QString())
                          .toUInt(&portOk);
    // Missing or non-numeric text, 0 and values above 65535 fall back to the built-in port.
    // Without the upper limit, 65537 would be cast to port 1.
    const quint16 probePort = (portOk && port > 0 && port <= 65535) ? quint16(port)
                                                                    : AddressingSettings::reachabilityProbePort;
    co_return co_await connectsWithin(host, probePort, AddressingSettings::reachabilityProbeTimeoutMs);
}

// Without a network, "dns" and "timeout" outcomes, mixed or alone, give offline, while one "tls"
// among them gives domainsUnreachable. An empty list without a network is offline too, as
// std::all_of is true for it. With a network, a search without a healthy base is
// domainsUnreachable.
DomainOutageKind classifyOutage(const QList<ProbeOutcome> &outcomes, bool online)
{
    const auto isReason = [](const ProbeOutcome &result, const char *reason) {
        return result.reason == QLatin1String(reason);
    };
    if (std::any_of(outcomes.begin(), outcomes.end(), [](const ProbeOutcome &result) { return result.ok; }))
        return DomainOutageKind::none;
    if (!online && !outcomes.isEmpty()
        && std::all_of(outcomes.begin(), outcomes.end(), [&](const ProbeOutcome &r) { return isReason(r, "dns"); }))
        return DomainOutageKind::offline;
    if (online)
        return DomainOutageKind::domainsUnreachable;
    if (std::all_of(outcomes.begin(), outcomes.end(),
                    [&](const ProbeOutcome &r) { return isReason(r, "timeout") || isReason(r, "dns"); }))
        return DomainOutageKind::offline;
    return DomainOutageKind::domainsUnreachable;
}

// --- DomainDirectory ---------------------------------------------------------

struct DomainDirectory::State
{
    // Base key (stripApiSuffix) to the time until which it is skipped.
    QHash<QString, QDateTime> unhealthyUntil;
    DomainOutageKind lastOutage = DomainOutageKind::none;
    // Set by a failed search; cleared when a search begins and when a winner is accepted.
    std::optional<QDateTime> nextRetryAt;
    int backoffStep = 0;

    // Can return a time already past: entries are not removed when they run out, so isUnhealthy
    // compares the time with the clock.
    std::optional<QDateTime> skippedUntil(const QString &base) const
    {
        const auto it = unhealthyUntil.constFind(stripApiSuffix(base));
        if (it == unhealthyUntil.constEnd())
            return std::nullopt;
        return it.value();
    }

    bool isUnhealthy(const QString &base) const
    {
        const std::optional<QDateTime> until = skippedUntil(base);
        return until && *until > Clock::instance().now();
    }

    void recordFailedSearch(DomainOutageKind kind)
    {
        lastOutage = kind;
        // Consecutive automatic failures wait longer each time, up to the
        // last step; a success or a manual retry starts again from the first.
        const auto &delays = AddressingSettings::startupRetryDelaysMs;
        const int step = std::clamp(backoffStep, 0, int(delays.size()) - 1);
        // With three delays, failures in a row would use the indexes 0, 1, 2, 2: the step stops at
        // the last index, and the clamp keeps at() in range.
        nextRetryAt = Clock::instance().now().addMSecs(delays.at(step));
        backoffStep = std::min(step + 1, int(delays.size()) - 1);
    }
};

DomainDirectory::DomainDirectory() : m_state(std::make_shared<State>()) {}

QList<DomainCandidate> DomainDirectory::configuredCandidates()
{
    QList<DomainCandidate> list;
    int counter = 0;
    // The first entry for a base wins and keeps its preferred flag, and the counter moves just for
    // entries that are added. If the default equals the primary, it is dropped and the first
    // accepted fallback gets priority 2.
    const auto add = [&list, &counter](const QString &url, bool preferred) {
        const auto accepted = acceptCandidateUrl(url);
        if (!accepted)
            return;
        for (const DomainCandidate &existing : list) {
            if (existing.baseUrl == *accepted)
                return;
        }
        list.append(DomainCandidate{*accepted, ++counter, preferred});
    };
    // The local API is the only base the clients use in local mode.
    if (useLocalApi()) {
        add(ApiBaseUrlResolver::resolve(), true);
        return list;
    }
    add(primaryApiBaseUrl(), true);
    add(defaultApiBaseUrl(), false);
    for (const QString &piece : ApiBaseUrlResolver::envValue(QStringLiteral("API_FALLBACK_URLS")).split(QLatin1Char(',')))
        add(piece, false);
    // A stored base counts only while the allow-list admits it: it must not
    // bring a host of its own.
    const QString active = localStoreText(kActiveBaseKey);
    if (isAllowedApiBase(active))
        add(active, false);
    return list;
}

QCoro::Task<QList<DomainCandidate>> DomainDirectory::candidates()
{
    // The verified manifest's hosts are admitted first, so a stored base on
    // one of them still counts after a restart.
    QList<DomainCandidate> fromManifest;
    const auto manifest = co_await loadCachedManifest(true);
    if (manifest) {
        for (const ManifestDomain &domain : manifest->domains) {
            NetworkSecurityPolicy::addRuntimeHost(domain.host);
            fromManifest.append(DomainCandidate{domain.baseUrl, domain.priority, domain.preferred});
        }
    }
    QList<DomainCandidate> list = configuredCandidates();
    for (const DomainCandidate &candidate : list)
        NetworkSecurityPolicy::addRuntimeHost(QUrl(candidate.baseUrl).host());
    // A base in both lists keeps its configured priority and flag; the manifest's are dropped.
    for (const DomainCandidate &candidate : fromManifest) {
        const bool present = std::any_of(list.begin(), list.end(), [&candidate](const DomainCandidate &c) {
            return c.baseUrl == candidate.baseUrl;
        });
        if (!present)
            list.append(candidate);
    }
    // Preferred bases come first, then lower priority numbers, then the text by UTF-16 code units.
    // The last step makes the order independent of the locale when the two sources use the same
    // priority.
    std::stable_sort(list.begin(), list.end(), [](const DomainCandidate &a, const DomainCandidate &b) {
        if (a.preferred != b.preferred)
            return a.preferred;
        if (a.priority != b.priority)
            return a.priority < b.priority;
        return std::lexicographical_compare(a.baseUrl.utf16(), a.baseUrl.utf16() + a.baseUrl.size(),
                                            b.baseUrl.utf16(), b.baseUrl.utf16() + b.baseUrl.size());
    });
    co_return list;
}

// preferredSettled says that the preferred base has already failed outside this race; legacyOnly
// bases skip the edge check. The result holds the outcomes seen up to the decision. With nothing
// to probe it returns empty at once, since no probe would be left to raise the signal.
QCoro::Task<RaceResult> DomainDirectory::race(HttpClient client, QList<DomainCandidate> candidates,
                                              bool preferredSettled, QList<DomainCandidate> legacyOnly)
{
    QList<DomainCandidate> extras;
    for (const DomainCandidate &extra : legacyOnly) {
        const bool listed = std::any_of(candidates.begin(), candidates.end(),
                                        [&extra](const DomainCandidate &c) { return c.baseUrl == extra.baseUrl; });
        if (!listed)
            extras.append(extra);
    }
    if (candidates.isEmpty() && extras.isEmpty())
        co_return RaceResult{};

    auto race = std::make_shared<RaceState>();
    race->client = client;
    for (const DomainCandidate &candidate : candidates)
        race->tokens.insert(candidate.baseUrl, HttpCancelToken());
    for (const DomainCandidate &extra : extras)
        race->tokens.insert(extra.baseUrl, HttpCancelToken());
    const bool anyPreferred = std::any_of(candidates.begin(), candidates.end(),
                                          [](const DomainCandidate &c) { return c.preferred; });
    // With no preferred base to wait for, the first healthy answer wins.
    race->preferredSettled = preferredSettled || !anyPreferred;

    // Every key is pending before the first probe starts, so a probe that
    // ends at once cannot close the race early.
    for (const DomainCandidate &candidate : candidates)
        race->pending.insert(QStringLiteral("edge:") + candidate.baseUrl);
    for (const DomainCandidate &extra : extras)
        race->pending.insert(QStringLiteral("legacy:") + extra.baseUrl);
    for (const DomainCandidate &candidate : candidates)
        runEdgeProbe(race, candidate);
    for (const DomainCandidate &extra : extras)
        runLegacyProbe(race, extra, 0);

    co_await race->signal.next();
    co_return RaceResult{race->outcomes, race->decision};
}

// Needs a stored base and a readable time of its last success, younger than lastGoodBaseFreshMs.
// The base must also be in the given list, whose entry supplies the priority and the preferred
// flag.
std::optional<DomainCandidate> DomainDirectory::lastGoodCandidate(const QList<DomainCandidate> &candidates)
{
    const QString active = localStoreText(kActiveBaseKey).trimmed();
    const QString lastOk = localStoreText(kLastOkKey).trimmed();
    if (active.isEmpty() || lastOk.isEmpty())
        return std::nullopt;
    QDateTime at = QDateTime::fromString(lastOk, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(lastOk, Qt::ISODate);
    if (!at.isValid())
        return std::nullopt;
    const qint64 age = at.toUTC().msecsTo(Clock::instance().now().toUTC());
    if (age >= AddressingSettings::lastGoodBaseFreshMs)
        return std::nullopt;
    const QString wanted = withoutTrailingSlashes(normalizeApiUrl(active));
    for (const DomainCandidate &candidate : candidates) {
        if (candidate.baseUrl == wanted)
            return candidate;
    }
    return std::nullopt;
}

QCoro::Task<> DomainDirectory::acceptWinner(SharedState state, HttpClient client, ProbeOutcome winner,
                                            Abandonment abandonment)
{
    // A run its caller gave up on leaves the state to the run after it.
    if (abandonment.isAbandoned()) {
        debugLog(QStringLiteral("🌐 [Domains] winner of an abandoned search not stored: ") + winner.baseUrl);
        co_return;
    }
    // Reset before the first wait, so a reader sees the recovery while the writes are still
    // running.
    state->lastOutage = DomainOutageKind::none;
    state->nextRetryAt.reset();
    state->backoffStep = 0;
    co_await localStoreWrite(kActiveBaseKey, winner.baseUrl);
    co_await localStoreWrite(kLastOkKey, Clock::instance().now().toUTC().toString(Qt::ISODateWithMs));
    // With no cached manifest, one is fetched from the base just proven to answer, and the search
    // returns after that.
    const auto cached = co_await loadCachedManifest(false);
    if (!cached)
        co_await fetchDomainManifest(client, winner.baseUrl);
}

QCoro::Task<> DomainDirectory::recordOutage(SharedState state, QList<ProbeOutcome> outcomes,
                                            Abandonment abandonment)
{
    // This check can last until its time limit, so abandonment is tested after it: the caller may
    // give up during the wait.
    const bool online = co_await isNetworkReachable(outcomes);
    if (abandonment.isAbandoned())
        co_return;
    const DomainOutageKind kind = classifyOutage(outcomes, online);
    state->recordFailedSearch(kind);
    debugLog(QStringLiteral("🌐 [Domains] no base answered: ") + domainOutageKindText(kind));
}

void DomainDirectory::recordFailedSearch(DomainOutageKind kind) { m_state->recordFailedSearch(kind); }

QCoro::Task<bool> DomainDirectory::runStartup(std::optional<HttpClient> client, Abandonment abandonment)
{
    return search(m_state, client ? *client : HttpClient(), std::move(abandonment));
}

QCoro::Task<bool> DomainDirectory::search(SharedState state, HttpClient probeClient, Abandonment abandonment)
{
    // A new search gives skipped bases another chance. backoffStep stays as it is, so failures in
    // a row go on lengthening the wait.
    state->nextRetryAt.reset();
    state->unhealthyUntil.clear();

    const QList<DomainCandidate> list = co_await candidates();
    const auto lastGood = lastGoodCandidate(list);
    if (!lastGood) {
        const RaceResult result = co_await race(probeClient, list, false);
        if (!result.winner) {
            co_await recordOutage(state, result.outcomes, abandonment);
            co_return false;
        }
        co_await acceptWinner(state, probeClient, *result.winner, abandonment);
        co_return !abandonment.isAbandoned();
    }

    // The last good base is asked alone first, so a normal start costs one small request instead
    // of a race.
    const EdgeProbe edge = co_await probeEdgeHealth(probeClient, *lastGood);
    if (edge.outcome.ok) {
        co_await acceptWinner(state, probeClient, edge.outcome, abandonment);
        co_return !abandonment.isAbandoned();
    }
    QList<DomainCandidate> others;
    for (const DomainCandidate &candidate : list) {
        if (candidate.baseUrl != lastGood->baseUrl)
            others.append(candidate);
    }
    // After a 404 from its edge route, the last good base goes back in with the legacy check and
    // competes with the edge checks of the others.
    QList<DomainCandidate> legacyOnly;
    if (edge.fallbackToLegacy)
        legacyOnly.append(*lastGood);
    // If the base that just failed was the preferred one, the race is told so, and a healthy base
    // among the others wins without waiting for it.
    const RaceResult result = co_await race(probeClient, others, lastGood->preferred, legacyOnly);
    if (!result.winner) {
        // The first probe's outcome is part of the evidence: its "http_503" alone shows that the
        // network works, even if the others ended in "dns".
        QList<ProbeOutcome> outcomes{edge.outcome};
        outcomes.append(result.outcomes);
        co_await recordOutage(state, outcomes, abandonment);
        co_return false;
    }
    co_await acceptWinner(state, probeClient, *result.winner, abandonment);
    // False for an abandoned run even though a base answered, as it may have stored nothing.
    co_return !abandonment.isAbandoned();
}

QCoro::Task<bool> DomainDirectory::ensureStarted(std::optional<HttpClient> client, Abandonment abandonment)
{
    // A run whose caller gave up stores nothing, so a later caller starts a
    // run of its own rather than joining it.
    if (!m_startup || m_startup->isDone() || m_startupAbandonment.isAbandoned()) {
        m_startupAbandonment = abandonment;
        m_startup = SharedTask<bool>::start(runStartup(std::move(client), abandonment));
    }
    // The copy keeps this run for the wait, as a later call may replace m_startup. A caller that
    // joins gets the result of the first caller's search; its own client and abandonment are not
    // used.
    const SharedTask<bool> run = *m_startup;
    co_return co_await run.wait();
}

// Offers another base for failover, or none. The current base is compared without its API suffix,
// and bases marked unhealthy are left out. The rest is sorted again by priority alone, so a base
// with priority 1 comes before a preferred one with priority 2; equal priorities keep the order
// from candidates().
QCoro::Task<std::optional<QString>> DomainDirectory::nextHealthyBase(QString currentBase)
{
    // The state, not the directory, is read after the wait.
    const SharedState state = m_state;
    const QString key = stripApiSuffix(currentBase);
    const QList<DomainCandidate> all = co_await candidates();
    QList<DomainCandidate> healthy;
    for (const DomainCandidate &candidate : all) {
        if (candidate.baseUrl != key && !state->isUnhealthy(candidate.baseUrl))
            healthy.append(candidate);
    }
    std::stable_sort(healthy.begin(), healthy.end(),
                     [](const DomainCandidate &a, const DomainCandidate &b) { return a.priority < b.priority; });
    if (healthy.isEmpty())
        co_return std::nullopt;
    co_return healthy.first().baseUrl;
}

bool DomainDirectory::isUnhealthy(const QString &base) const { return m_state->isUnhealthy(base); }

std::optional<QDateTime> DomainDirectory::unhealthyUntil(const QString &base) const
{
    return m_state->skippedUntil(base);
}

// A repeated mark replaces the end time and so restarts the full unhealthyBaseMs. The marks live
// in memory, and the next search clears them.
void DomainDirectory::markUnhealthy(const QString &base)
{
    const QString key = stripApiSuffix(base);
    if (key.isEmpty())
        return;
    m_state->unhealthyUntil.insert(key, Clock::instance().now().addMSecs(AddressingSettings::unhealthyBaseMs));
}

DomainOutageKind DomainDirectory::lastOutage() const { return m_state->lastOutage; }

std::optional<QDateTime> DomainDirectory::nextRetryAt() const { return m_state->nextRetryAt; }

// The next failure then waits the first delay again; a retry time already set is left as it is.
void DomainDirectory::resetBackoff() { m_state->backoffStep = 0; }

int DomainDirectory::backoffStep() const { return m_state->backoffStep; }
