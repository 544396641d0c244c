#include "tests/support/sandbox_session.h"

#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/v2_session.h"
#include "platform/dotenv.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"

#include <QTest>

void SandboxApi::start()
{
    sandbox().reset();
    auto &env = DotEnv::instance();
    env.clear();
    env.set(QStringLiteral("USE_LOCAL_API"), QStringLiteral("true"));
    env.set(QStringLiteral("DEBUG_API_BASE_URL"), sandbox().url() + QStringLiteral("/"));
    m_store = std::make_unique<TempKeyValueStore>();
    m_keychain = installCoreServices();
    runTask(locator().get<LunaveoApiClient>().init());
}

void SandboxApi::stop()
{
    locator().reset();
    m_store.reset();
    DotEnv::instance().clear();
}

QString SandboxApi::signIn(std::optional<QString> profileId)
{
    const QJsonObject answer = sandbox().control(QStringLiteral("POST"), QStringLiteral("auth/session")).toObject();
    const QString access = answer.value(QStringLiteral("access_token")).toString();
    runTask(locator().get<V2Session>().saveLogin(access, answer.value(QStringLiteral("refresh_token")).toString(),
                                                 answer.value(QStringLiteral("user_id")).toString(),
                                                 QStringLiteral("dev-1"), profileId));
    return access;
}

QJsonArray SandboxApi::requests(const QString &path) const
{
    return sandbox().requests(0, path);
}

QJsonObject SandboxApi::onlyRequest(const QString &path) const
{
    const QJsonArray seen = requests(path);
    if (seen.size() != 1) {
        QTest::qFail(qPrintable(QStringLiteral("%1 requests to %2").arg(seen.size()).arg(path)), __FILE__, __LINE__);
        return {};
    }
    return seen.at(0).toObject();
}

QStringList SandboxApi::apiRequests() const
{
    QStringList out;
    for (const QJsonValue &entry : sandbox().requests(0)) {
        const QJsonObject request = entry.toObject();
        const QString path = request.value(QStringLiteral("path")).toString();
        if (path.startsWith(QLatin1String("/api/")))
            out << request.value(QStringLiteral("method")).toString() + QLatin1Char(' ') + path;
    }
    return out;
}

QJsonObject jsonBodyOf(const QJsonObject &request)
{
    return request.value(QStringLiteral("body")).toObject().value(QStringLiteral("json")).toObject();
}

QJsonObject queryOf(const QJsonObject &request)
{
    return request.value(QStringLiteral("query")).toObject();
}
