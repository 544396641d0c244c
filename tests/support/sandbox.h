#pragma once

#include "platform/http_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSslCertificate>
#include <QString>
#include <QCoro/QCoroTask>

// The running sandbox service, as the integration tests see it: the state
// file written by `scripts/sandbox start` (base URLs, HTTPS URLs, the test
// CA) and its control surface under /__sandbox/ (request log, scripted
// answers), per base. Bases are numbered 0, 1, 2 for A, B, C.
class Sandbox
{
public:
    // Reads $LUNAVEO_SANDBOX_STATE/sandbox.json once.
    static Sandbox &instance();

    bool isRunning() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    int baseCount() const { return int(m_urls.size()); }
    QString url(int base = 0) const;
    QString httpsUrl(int base = 0) const;
    QString caPath() const { return m_caPath; }
    QList<QSslCertificate> caCertificates() const;

    // The control surface, as tasks.
    QCoro::Task<QJsonArray> requestsTask(int base = 0, const QString &path = QString()) const;
    // An answer: {"path", "method"?, "status"?, "json"? | "body"?, "headers"?,
    // "delay_ms"?, "drop"?, "chunks"?, "chunk_delay_ms"?, "drop_after_chunks"?, "times"?}, or a hostile
    // "kind" (sandbox/README.md).
    QCoro::Task<> setAnswerTask(int base, QJsonObject answer) const;
    QCoro::Task<> resetTask(int base) const;
    // A control action that a route module adds ("auth/session", ...); answers
    // its JSON. `body` is sent only with POST.
    QCoro::Task<QJsonValue> controlTask(int base, QString method, QString action, QJsonObject body = {}) const;

    // The same, waited for in place.
    QJsonArray requests(int base = 0, const QString &path = QString()) const;
    void setAnswer(int base, const QJsonObject &answer) const;
    void setAnswer(const QJsonObject &answer) const { setAnswer(0, answer); }
    QJsonValue control(const QString &method, const QString &action, const QJsonObject &body = {},
                       int base = 0) const;
    // Clears the log and the answers of every base.
    void reset() const;

private:
    Sandbox();
    HttpClient m_client;
    QList<QString> m_urls;
    QList<QString> m_httpsUrls;
    QString m_caPath;
    QString m_error;
};

// A scripted answer that closes the connection on any request to `path`.
inline QJsonObject dropped(const QString &path)
{
    return QJsonObject{{"path", path}, {"drop", true}};
}
