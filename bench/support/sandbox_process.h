#pragma once

// The sandbox service as the benchmarks start it: a process of its own
// through scripts/sandbox, with its state in a folder of the benchmark's.
// LUNAVEO_SOURCE_DIR names the project's folder.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <optional>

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
