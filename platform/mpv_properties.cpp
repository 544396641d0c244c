/*
 * Wraps the engine's asynchronous property calls in coroutines that turn a missing player or an
 * exception into a plain answer. Both check the engine first, await the call, keep a thrown
 * exception and log its text afterwards.
 */
#include "platform/mpv_properties.h"

#include "platform/debug_log.h"

#include <QPointer>

#include <exception>

namespace {
// Rethrows to get at the text, since an exception_ptr does not give access to its object.
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromStdString(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
}

QCoro::Task<bool> setMpvProperty(PlayerEngine *engine, QString name, QString value)
{
    // After the await the engine is not touched again, as it may be gone by then.
    const QPointer<PlayerEngine> alive(engine);
    if (!alive || !alive->hasNativePlayer()) {
        debugLog(QStringLiteral("🎬 [mpv] skip ") + name + QStringLiteral(" — platform null"));
        co_return false;
    }
    std::exception_ptr failure;
    try {
        co_await alive->writeProperty(name, value);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        debugLog(QStringLiteral("🎬 [mpv] setProperty(") + name + QStringLiteral(") failed: ") + errorText(failure));
        co_return false;
    }
    co_return true;
}

QCoro::Task<QString> getMpvProperty(PlayerEngine *engine, QString name)
{
    const QPointer<PlayerEngine> alive(engine);
    if (!alive || !alive->hasNativePlayer())
        co_return QString();
    QVariant answer;
    std::exception_ptr failure;
    try {
        answer = co_await alive->readProperty(name);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        debugLog(QStringLiteral("🎬 [mpv] getProperty(") + name + QStringLiteral(") failed: ") + errorText(failure));
        co_return QString();
    }
    // Tests the type before toString(), which would turn a number such as 5 into "5".
    if (answer.metaType() != QMetaType::fromType<QString>())
        co_return QString();
    const QString text = answer.toString();
    co_return text;
}
