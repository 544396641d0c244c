#pragma once

#include "platform/http_client.h"

#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

// The support chat's requests. In v2 mode (and always for the image, the
// generated reply and the hand-over) through the registry's V2SupportService,
// whose answer object comes back as a status 200 response naming the v2
// path; in legacy mode "support.php" on a client of its own, through the
// domain failover, with exactly the script's parameters (no "version"). That
// client trusts what the API clients trust. Failures are thrown.
class SupportApiProvider
{
public:
    SupportApiProvider();

    QCoro::Task<HttpResponse> getMessages(int page, std::optional<QString> beforeId);
    QCoro::Task<HttpResponse> sendMessage(QString text);
    QCoro::Task<HttpResponse> sendImageMessage(std::optional<QString> text, QString imagePath);
    QCoro::Task<HttpResponse> generateReply();
    QCoro::Task<HttpResponse> escalate();

    static inline const QString legacyScript = QStringLiteral("support.php");

private:
    QCoro::Task<HttpClient> legacyClient();
    // The script with `query` in its URL, whatever the method.
    QCoro::Task<HttpResponse> legacyRequest(QString method, QVariantMap query);

    HttpClient m_legacyClient;
    bool m_trustInstalled = false;
};
