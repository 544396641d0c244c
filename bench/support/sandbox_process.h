#pragma once

// The sandbox service as the benchmarks start it: a process of its own
// through scripts/sandbox, with its state in a folder of the benchmark's.
// LUNAVEO_SOURCE_DIR (test_paths.h) names the project's folder.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>

#include <optional>

#include "test_paths.h"

// Starts the sandbox in `dir` and answers its first base URL.
inline std::optional<QString> startSandbox(const QString &dir)
{
    QProcess start;
    start.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    start.start(QStringLiteral(LUNAVEO_SOURCE_DIR "/scripts/sandbox"), {QStringLiteral("start"), dir});
    if (!start.waitForFinished(120000) || start.exitCode() != 0)
        return std::nullopt;
    QFile state(dir + QStringLiteral("/sandbox.json"));
    if (!state.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QString url = QJsonDocument::fromJson(state.readAll()).object().value(QStringLiteral("url")).toString();
    if (url.isEmpty())
        return std::nullopt;
    return url;
}

// Stops the sandbox started in `dir`.
inline void stopSandbox(const QString &dir)
{
    QProcess::execute(QStringLiteral(LUNAVEO_SOURCE_DIR "/scripts/sandbox"), {QStringLiteral("stop"), dir});
}

// A sandbox of the benchmark's own, with its state in a temporary folder
// the benchmark may put its other files in; stopped when it goes.
class ScopedSandbox
{
public:
    ScopedSandbox() : m_stateDir(m_work.filePath(QStringLiteral("sandbox"))), m_base(startSandbox(m_stateDir))
    {
        if (!m_base)
            std::fprintf(stderr, "the sandbox did not start\n");
    }
    ~ScopedSandbox() { stopSandbox(m_stateDir); }
    ScopedSandbox(const ScopedSandbox &) = delete;
    ScopedSandbox &operator=(const ScopedSandbox &) = delete;

    // Its first base URL; none when it did not start.
    const std::optional<QString> &base() const { return m_base; }
    const QString &stateDir() const { return m_stateDir; }
    // The temporary folder, and a path in it.
    QString path() const { return m_work.path(); }
    QString filePath(const QString &name) const { return m_work.filePath(name); }

private:
    QTemporaryDir m_work;
    QString m_stateDir;
    std::optional<QString> m_base;
};

// The settings scripts/run writes: every address the app calls points at the
// sandbox (or at a closed loopback port).
inline bool writeSandboxDotEnv(const QString &configDir, const QString &base)
{
    QDir().mkpath(configDir);
    QFile env(configDir + QStringLiteral("/.env"));
    if (!env.open(QIODevice::WriteOnly))
        return false;
    const QString text = QStringLiteral(
                             "USE_V2_API=true\n"
                             "USE_LOCAL_API=true\n"
                             "DEBUG_API_BASE_URL=%1\n"
                             "API_BASE_URL=%1\n"
                             "CONST_URL=%1\n"
                             "DEFAULT_API_BASE_URL=%1\n"
                             "IMAGE_HOST_URL=%1\n"
                             "FILE_HOST_URL=%1\n"
                             "CONFIG_OBJECT_STORE_URL=%1/config/config.v2.txt?versionId=\n"
                             "CONFIG_OBJECT_URL=%1/config/config.v2.txt\n"
                             "CONFIG_URL=%1/config/config.json\n"
                             "CONFIG_CDN_URL=%1/config/config.json\n"
                             "GITHUB_URL=%1/config/config.json\n"
                             "REACHABILITY_PROBE_HOST=127.0.0.1\n"
                             "REACHABILITY_PROBE_PORT=9\n"
                             "DOMAIN_MANIFEST_PUBLIC_KEY_FILE=%2\n")
                             .arg(base, QStringLiteral(LUNAVEO_SOURCE_DIR
                                                       "/tests/fixtures/domain_manifest/test_public_key.pem"));
    return env.write(text.toUtf8()) == text.toUtf8().size();
}
