/*
 * Holds one SandboxApp per test and reads the sandbox's request log for its checks. start() has to
 * come before signIn(), requests() and onlyRequest(), which work through the app, and before
 * useLegacyApi(), whose settings the app's constructor would clear again.
 */
#include "tests/support/sandbox_session.h"

#include "platform/dotenv.h"

#include <QTest>

void SandboxApi::start()
{
    // The old app's destructor empties the registry, store and environment that the new
    // constructor fills, so it has to run first.
    m_app.reset();
    m_app.emplace();
}

void SandboxApi::useLegacyApi(bool legacy)
{
    auto &env = DotEnv::instance();
    env.set(QStringLiteral("USE_V2_API"), legacy ? QStringLiteral("false") : QStringLiteral("true"));
    env.set(QStringLiteral("API_BASE_URL"), sandbox().url());
    env.set(QStringLiteral("CONST_URL"), sandbox().url());
    env.set(QStringLiteral("API_FALLBACK_URLS"), sandbox().url());
}

void SandboxApi::stop()
{
    m_app.reset();
}

QString SandboxApi::signIn(std::optional<QString> profileId)
{
    return m_app->signIn(std::move(profileId)).accessToken;
}

QJsonArray SandboxApi::requests(const QString &path) const
{
    return m_app->requests(path);
}

QJsonObject SandboxApi::onlyRequest(const QString &path) const
{
    const QJsonArray seen = requests(path);
    if (seen.size() != 1) {
        // A recorded failure does not by itself leave the test function, so the caller goes on
        // with the empty object.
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
    // A level that is missing or not an object reads as an empty object, so a request without a
    // JSON body gives {}.
    return request.value(QStringLiteral("body")).toObject().value(QStringLiteral("json")).toObject();
}

QJsonObject queryOf(const QJsonObject &request)
{
    return request.value(QStringLiteral("query")).toObject();
}
