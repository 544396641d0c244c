/*
 * Reads the sandbox's state file once, then drives its control surface over HTTP. The constructor
 * fills the URL lists or sets the error that isRunning() tests; it does not throw for a missing
 * file, so callers check first. The real work is in the coroutine tasks, and the plain methods run
 * those to their end through runTask.
 */
#include "tests/support/sandbox.h"

#include "platform/qt_http_transport.h"
#include "tests/support/run_task.h"

#include <QFile>
#include <QJsonDocument>
#include <QCoro/QCoroTask>

#include <stdexcept>
#include "test_paths.h"

// Built on the first call, which is when the environment is read; changing the variable later has
// no effect.
Sandbox &Sandbox::instance()
{
    static Sandbox sandbox;
    return sandbox;
}

Sandbox::Sandbox()
{
    // The control calls go straight over Qt, whatever transport a test installs.
    m_client.setTransport(QtHttpTransport::shared());
    m_client.setTimeouts(5000, 10000);

    QString dir = qEnvironmentVariable("LUNAVEO_SANDBOX_STATE");
#ifdef LUNAVEO_SANDBOX_STATE
    // The environment wins; the compiled-in folder serves only when the variable is unset or
    // empty.
    if (dir.isEmpty())
        dir = QStringLiteral(LUNAVEO_SANDBOX_STATE);
#endif
    QFile file(dir + QStringLiteral("/sandbox.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = QStringLiteral("the sandbox is not running (no %1)").arg(file.fileName());
        return;
    }
    // Malformed JSON parses to an empty object here, so it ends in the "lists no bases" error
    // below.
    const QJsonObject state = QJsonDocument::fromJson(file.readAll()).object();
    // Both lists grow together, so one index names the same base in each even if an entry lacks a
    // URL.
    for (const QJsonValue &base : state.value(QStringLiteral("bases")).toArray()) {
        m_urls.append(base[QStringLiteral("url")].toString());
        m_httpsUrls.append(base[QStringLiteral("https_url")].toString());
    }
    m_caPath = state.value(QStringLiteral("ca")).toString();
    if (m_urls.isEmpty())
        m_error = QStringLiteral("the sandbox state file lists no bases");
}

QString Sandbox::url(int base) const
{
    // An index out of range gives an empty string, not an assertion.
    return m_urls.value(base);
}

QString Sandbox::httpsUrl(int base) const
{
    return m_httpsUrls.value(base);
}

QList<QSslCertificate> Sandbox::caCertificates() const
{
    return QSslCertificate::fromPath(m_caPath, QSsl::Pem);
}

QCoro::Task<QJsonArray> Sandbox::requestsTask(int base, const QString &path) const
{
    QVariantMap query;
    if (!path.isEmpty())
        query.insert(QStringLiteral("path"), path);
    const HttpResponse response = co_await m_client.get(url(base) + QStringLiteral("/__sandbox/log"), query);
    // The control surface's own records are inspected in Qt's JSON form.
    co_return QJsonValue::fromVariant(response.data)[QStringLiteral("requests")].toArray();
}

QCoro::Task<> Sandbox::setAnswerTask(int base, QJsonObject answer) const
{
    co_await m_client.post(url(base) + QStringLiteral("/__sandbox/answers"), RequestBody::json(answer));
}

QCoro::Task<> Sandbox::resetTask(int base) const
{
    co_await m_client.post(url(base) + QStringLiteral("/__sandbox/reset"));
}

QCoro::Task<QJsonValue> Sandbox::controlTask(int base, QString method, QString action, QJsonObject body) const
{
    RequestOptions request;
    // Upper-cased before the test below, so "post" carries its body as well; with "GET" the body
    // is dropped.
    request.method = method.toUpper();
    request.path = url(base) + QStringLiteral("/__sandbox/") + action;
    if (request.method == QLatin1String("POST"))
        request.body = RequestBody::json(body);
    const HttpResponse response = co_await m_client.fetch(request);
    co_return QJsonValue::fromVariant(response.data);
}

QJsonValue Sandbox::control(const QString &method, const QString &action, const QJsonObject &body, int base) const
{
    // Waits in a nested event loop, so other timers and signals still run meanwhile, and the
    // task's exception is rethrown here.
    return runTask(controlTask(base, method, action, body));
}

QJsonArray Sandbox::requests(int base, const QString &path) const
{
    return runTask(requestsTask(base, path));
}

void Sandbox::setAnswer(int base, const QJsonObject &answer) const
{
    runTask(setAnswerTask(base, answer));
}

void Sandbox::reset() const
{
    // One base after another: an exception from base 0 leaves the later ones uncleared.
    for (int base = 0; base < baseCount(); ++base)
        runTask(resetTask(base));
}
