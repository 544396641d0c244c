/*
 * Turns exceptions into text and queues jobs on Qt's global thread pool.
 */
#include "toolkit/async.h"

#include <QThreadPool>

QString describeException(std::exception_ptr error)
{
    // Rethrowing a null pointer is undefined, so it ends here as empty text.
    if (!error)
        return QString();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (const QString &s) {
        return s;
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

void detail::startOnWorker(std::function<void()> job)
{
    QThreadPool::globalInstance()->start(std::move(job));
}
