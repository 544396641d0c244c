#pragma once

// The data folder of a returning user, as the benchmarks that start the app
// prepare it: signed in to the sandbox's demo account with its first profile.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs a short helper program and answers its output (empty on a failure).
inline QByteArray runHelperProgram(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// POSTs `body` to the sandbox's control `path`; answers the reply's body.
inline QByteArray postSandboxControl(const QString &base, const QString &path, const QByteArray &body)
{
    return runHelperProgram(QStringLiteral("curl"),
                            {QStringLiteral("-fsS"), QStringLiteral("-X"), QStringLiteral("POST"), QStringLiteral("-H"),
                             QStringLiteral("Content-Type: application/json"), QStringLiteral("--data"),
                             QString::fromUtf8(body), base + path});
}

// Writes the store of a user signed in to the demo account into `dataDir`.
inline bool seedSignedInData(const QString &dataDir, const QString &base)
{
    const QJsonObject session =
        QJsonDocument::fromJson(postSandboxControl(base, QStringLiteral("/__sandbox/auth/session"), "{}")).object();
    const QString refresh = session.value(QStringLiteral("refresh_token")).toString();
    const QString userId = session.value(QStringLiteral("user_id")).toString();
    if (refresh.isEmpty())
        return false;
    auto text = [](const QString &v) { return QJsonObject{{QStringLiteral("t"), QStringLiteral("string")}, {QStringLiteral("v"), v}}; };
    auto flag = [](bool v) { return QJsonObject{{QStringLiteral("t"), QStringLiteral("bool")}, {QStringLiteral("v"), v}}; };
    const QJsonObject entries{
        {QStringLiteral("v2_refresh_token"), text(refresh)},
        {QStringLiteral("v2_session_present"), flag(true)},
        {QStringLiteral("v2_user_id"), text(userId)},
        {QStringLiteral("user_tag"), text(userId)},
        {QStringLiteral("v2_device_id"), text(QStringLiteral("dev-bench"))},
        {QStringLiteral("v2_profile_id"), text(QStringLiteral("pf_1001"))},
        {QStringLiteral("logined"), flag(true)},
        {QStringLiteral("user_logined"), flag(true)},
        {QStringLiteral("auth_schema_version"), QJsonObject{{QStringLiteral("t"), QStringLiteral("int")}, {QStringLiteral("v"), QStringLiteral("2")}}},
        {QStringLiteral("isNotFirestTime"), flag(false)},
        {QStringLiteral("mature_content_onboarding_done"), flag(true)},
    };
    QFile store(dataDir + QStringLiteral("/store.json"));
    if (!store.open(QIODevice::WriteOnly))
        return false;
    return store.write(QJsonDocument(QJsonObject{{QStringLiteral("entries"), entries}}).toJson()) > 0;
}
