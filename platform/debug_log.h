#pragma once

#include <QString>

// The debug printer. It discards every line unless LUNAVEO_LOG=1 is set in the
// process environment, in which case lines go to stderr. Lines follow the
// house form: an emoji, usually an area tag in brackets, then the message.
// Never pass tokens, codes, PINs or passwords here.
void debugLog(const QString &line);

// "⚠️ " + text: a failure that was logged and skipped.
void logWarning(const QString &text);
// "✅ " + text
void logSuccess(const QString &text);
// "❌ " + text
void logError(const QString &text);
// "ℹ️ " + text
void logInfo(const QString &text);

namespace DebugLog {
// Whether lines are printed (LUNAVEO_LOG=1); read once, changeable by tests.
bool enabled();
void setEnabled(bool on);
// A test can capture every line, printed or not. Pass nullptr to stop.
using Sink = void (*)(const QString &line);
void setSink(Sink sink);
}
