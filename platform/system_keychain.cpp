/*
 * Runs each keychain operation as one QtKeychain job and awaits its finished signal, so the event
 * loop keeps running meanwhile. The three operations share one path: makeJob configures the job,
 * runJob starts it and waits, and only then is its error read and turned into a result or an
 * exception.
 */
#include "platform/system_keychain.h"

#include <QCoro/QCoroSignal>
#include <qt6keychain/keychain.h>

#include <memory>

namespace {
struct JobDeleter
{
    // The coroutine may resume from inside the job's own finished signal, so the job is deleted
    // later by the event loop, not while it is still emitting.
    void operator()(QKeychain::Job *job) const { job->deleteLater(); }
};

template<typename JobType>
std::unique_ptr<JobType, JobDeleter> makeJob(const QString &service, const QString &key)
{
    std::unique_ptr<JobType, JobDeleter> job(new JobType(service));
    // The job must outlive its finished signal, because the callers read its error and text
    // afterwards.
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->setKey(key);
    return job;
}

// A job that finishes inside start() would do so before an awaiter could
// connect; the flag catches that case.
QCoro::Task<> runJob(QKeychain::Job *job)
{
    bool finished = false;
    const auto connection = QObject::connect(job, &QKeychain::Job::finished, job, [&finished] { finished = true; });
    job->start();
    if (!finished)
        co_await qCoro(job, &QKeychain::Job::finished);
    // The lambda refers to a local of this coroutine, so the connection must not outlast it.
    QObject::disconnect(connection);
}

KeychainError failure(const QKeychain::Job &job)
{
    const QString detail = job.errorString().isEmpty() ? QStringLiteral("error %1").arg(int(job.error()))
                                                       : job.errorString();
    return KeychainError(detail);
}
} // namespace

SystemKeychain::SystemKeychain(QString service) : m_service(std::move(service)) {}

QCoro::Task<std::optional<QString>> SystemKeychain::read(QString key)
{
    auto job = makeJob<QKeychain::ReadPasswordJob>(m_service, key);
    co_await runJob(job.get());
    // A missing entry is an answer, not a failure.
    if (job->error() == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (job->error() != QKeychain::NoError)
        throw failure(*job);
    co_return job->textData();
}

QCoro::Task<> SystemKeychain::write(QString key, QString value)
{
    auto job = makeJob<QKeychain::WritePasswordJob>(m_service, key);
    job->setTextData(value);
    co_await runJob(job.get());
    if (job->error() != QKeychain::NoError)
        throw failure(*job);
}

QCoro::Task<> SystemKeychain::remove(QString key)
{
    auto job = makeJob<QKeychain::DeletePasswordJob>(m_service, key);
    co_await runJob(job.get());
    // Removing a key that does not exist counts as success.
    if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
        throw failure(*job);
}
