#pragma once

#include "app/core/services/app_update_check_result.h"
#include "app/core/services/seams_session.h"
#include "platform/http_client.h"

#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

// --- Android destinations ---------------------------------------------------
// Only an answer whose platform is "android" reaches these; the macOS answer
// names its download address itself.

enum class AndroidUpdateBuildFlavor { store, full };
enum class AndroidUpdateInstallerSource { googlePlay, nonPlay, unknown };
enum class AndroidUpdateDestinationType { directApk, googlePlay, unavailable };

struct AndroidUpdateDestinationRequest
{
    QString platform = QStringLiteral("android");
    AndroidUpdateBuildFlavor flavor = AndroidUpdateBuildFlavor::full;
    AndroidUpdateInstallerSource installerSource = AndroidUpdateInstallerSource::unknown;
    std::optional<QString> apkUrl;
    std::optional<QString> storeUrl;
};

struct AndroidUpdateDestinationResult
{
    AndroidUpdateDestinationType type = AndroidUpdateDestinationType::unavailable;
    QString url;
    QString reasonCode;
};

// Empty: unknown; "com.android.vending" in any case: Google Play; anything
// else: another installer.
AndroidUpdateInstallerSource installerSourceOf(const QString &installerStore);
AndroidUpdateDestinationResult resolveAndroidUpdateDestination(const AndroidUpdateDestinationRequest &request);

// --- Rules ------------------------------------------------------------------

// https, no user information, no port but 443, and a host of the update host
// allow-list or under one of its suffixes.
bool isSafeUpdateUrl(const QString &url);
// The download address when it is safe, else "": the resolved destination of
// an Android answer, the store address of any other.
QString actionableUpdateUrl(const AppUpdateCheckResult &result);
// Not "required", a safe download address, and a newer latest version (or
// the same version with a newer latest build).
bool hasOptionalUpdate(const AppUpdateCheckResult &result);
// "required" with a safe download address.
bool requiresForceUpdate(const AppUpdateCheckResult &result);
// The environment key SKIP_FORCE_UPDATE_CHECK is "true" in any letter case,
// or "1".
bool skipForceUpdateCheck();
// Opens the download address; false for a blank one.
QCoro::Task<bool> openUpdateUrl(QString url, bool showErrorSnackbar = false);
// The stored key that remembers "later" for the answer's latest build (or,
// without one, its latest version).
QString optionalUpdateDismissKey(const AppUpdateCheckResult &result);
// What the update views show: "currentLabel", "minimumLabel",
// "latestLabel", "releaseNotes" (trimmed), "actionableUrl".
QVariantMap updateViewProperties(const AppUpdateCheckResult &result);

// Resolves the destination of `result` (Android answers only); without an
// installer store the package information's is used.
void applyUpdateDestination(AppUpdateCheckResult &result, std::optional<QString> installerStore = std::nullopt);

// The update object of an answer when it may be used: an unsigned plain
// object as it is; a signed manifest only when its version, platform,
// times, the running app's version and build, and the signature all hold.
QCoro::Task<std::optional<QVariantMap>> acceptedUpdateObject(QVariantMap answer);

// --- The service -------------------------------------------------------------

// Asks the server whether this build may still be used and whether a newer
// one exists, with a client of its own (5 s time-outs, the pinned transport,
// the API allow-list) that carries none of the v2 client's headers. Answers
// are cached for six hours. Registered as the app's UpdateGate.
class AppUpdateService : public UpdateGate
{
public:
    static constexpr qint64 cacheLifetimeS = 21600;
    static constexpr qint64 startupGateCapMs = 5000;
    static constexpr int timeoutMs = 5000;
    static inline const QString cacheKey = QStringLiteral("app_update_check_cache");
    static inline const QString platform = QStringLiteral("macos");
    static inline const QString forceUpdateView = QStringLiteral("ForceUpdateOverlay");
    static inline const QString optionalUpdateView = QStringLiteral("OptionalUpdateDialog");

    // The update answer, or nothing when there is none to act on; never
    // throws. Unless `forceRefresh`, a cached answer younger than six hours
    // is used without a request.
    QCoro::Task<std::optional<AppUpdateCheckResult>> check(bool forceRefresh = false);

    // The splash's mandatory gate: a fresh check under a 5 s cap.
    QCoro::Task<StartupUpdateGate> startupGate() override;
    // The UpdateGate seam: `update` holds an AppUpdateCheckResult.
    QCoro::Task<bool> showForceUpdateDialog(QVariant update) override;

    // Shows the blocking overlay for a "required" answer with a safe address
    // (once per run); true when it is shown. It never closes.
    QCoro::Task<bool> showForceUpdateDialog(AppUpdateCheckResult result);
    // Offers an optional update; runs `onDismiss` when the user says later,
    // and at once when there is no optional update.
    QCoro::Task<> showOptionalUpdateDialog(AppUpdateCheckResult result, std::function<void()> onDismiss);

    bool forceUpdateHandled() const { return m_forceUpdateHandled; }
    void markForceUpdateHandled() { m_forceUpdateHandled = true; }

private:
    HttpClient updateClient();
    QCoro::Task<std::optional<AppUpdateCheckResult>> fetch();

    std::optional<HttpClient> m_client;
    bool m_forceUpdateHandled = false;
};
