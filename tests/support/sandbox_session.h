#pragma once

#include "app/core/api/api_path.h"
#include "app/core/api/v2_service_support.h"
#include "app/core/resources/data_state.h"
#include "platform/http_exception.h"
#include "tests/support/run_task.h"
#include "tests/support/sandbox_app.h"
#include "toolkit/service_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <memory>
#include <optional>

// The sandbox app (SandboxApp) made and ended per test function, with the
// request-log readers the service integration tests share: start() resets the
// sandbox and the key-value store, installs the core services in local mode
// and builds the client; signIn() starts a sandbox session and saves it as a
// sign-in does.
class SandboxApi
{
public:
    void start();
    void stop();

    // A sandbox session saved with `profileId` selected (none: no profile)
    // and the device id "dev-sandbox". Answers the access token.
    QString signIn(std::optional<QString> profileId = QStringLiteral("pf_1001"));

    // Legacy mode (USE_V2_API false) or v2 mode, with every legacy base
    // address on sandbox base A.
    void useLegacyApi(bool legacy);

    // The requests base A logged for `path` (exactly), in order.
    QJsonArray requests(const QString &path) const;
    // The only request logged for `path`; fails the test when there is not
    // exactly one (an empty object then).
    QJsonObject onlyRequest(const QString &path) const;
    // Every request logged under "/api", as "METHOD path".
    QStringList apiRequests() const;

    const Sandbox &sandbox() const { return Sandbox::instance(); }
    FakeKeychain &keychain() { return m_app->keychain(); }

private:
    std::optional<SandboxApp> m_app;
};

// The message of a failed data answer; "(success)" for a success.
template<typename T>
QString failureOf(const DataState<T> &state)
{
    return state.error().value_or(QStringLiteral("(success)"));
}

// The JSON body a request carried, and its query.
QJsonObject jsonBodyOf(const QJsonObject &request);
QJsonObject queryOf(const QJsonObject &request);

// Runs `task` and names what it threw: "http <status> <error code>",
// "state: <message>", "unsafe path", "type: <message>" or "other:
// <message>"; the empty text when it finished.
template<typename T>
QString thrownBy(QCoro::Task<T> task)
{
    try {
        runTask(std::move(task));
    } catch (const HttpException &error) {
        return QStringLiteral("http %1 %2").arg(error.statusCode().value_or(0)).arg(error.errorCode()).trimmed();
    } catch (const ServiceStateError &error) {
        return QStringLiteral("state: ") + error.message();
    } catch (const UnsafePathSegment &) {
        return QStringLiteral("unsafe path");
    } catch (const JsonTypeError &error) {
        return QStringLiteral("type: ") + error.message();
    } catch (const std::exception &error) {
        return QStringLiteral("other: ") + QString::fromUtf8(error.what());
    }
    return QString();
}
