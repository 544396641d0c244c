#include "tests/support/log_capture.h"

#include "platform/debug_log.h"

namespace {
QStringList g_lines;
void collect(const QString &line) { g_lines << line; }
}

LogCapture::LogCapture()
{
    g_lines.clear();
    DebugLog::setSink(collect);
}

LogCapture::~LogCapture()
{
    DebugLog::setSink(nullptr);
    g_lines.clear();
}

QStringList LogCapture::lines() const { return g_lines; }

QStringList LogCapture::matching(const QString &text) const { return g_lines.filter(text); }

void LogCapture::clear() { g_lines.clear(); }
