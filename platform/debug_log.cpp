/*
 * Passes each line first to an optional sink and then, if printing is on, to stderr; the prefixed
 * helpers all end in the same function.
 */
#include "platform/debug_log.h"

#include <cstdio>
#include <QByteArray>

namespace {
// -1 means not decided yet: the first check reads the environment and stores 0 or 1, unless
// setEnabled came first.
int g_enabled = -1;
DebugLog::Sink g_sink = nullptr;
}

bool DebugLog::enabled()
{
    if (g_enabled < 0)
        g_enabled = qgetenv("LUNAVEO_LOG") == "1" ? 1 : 0;
    return g_enabled == 1;
}

void DebugLog::setEnabled(bool on) { g_enabled = on ? 1 : 0; }

void DebugLog::setSink(Sink sink) { g_sink = sink; }

void debugLog(const QString &line)
{
    if (g_sink)
        g_sink(line);
    if (!DebugLog::enabled())
        return;
    const QByteArray bytes = line.toUtf8();
    std::fprintf(stderr, "%s\n", bytes.constData());
    std::fflush(stderr);
}

void logWarning(const QString &text) { debugLog(QStringLiteral("⚠️ ") + text); }
void logSuccess(const QString &text) { debugLog(QStringLiteral("✅ ") + text); }
void logError(const QString &text) { debugLog(QStringLiteral("❌ ") + text); }
void logInfo(const QString &text) { debugLog(QStringLiteral("ℹ️ ") + text); }
