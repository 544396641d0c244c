#pragma once

#include "platform/http_client.h"
#include "platform/http_response.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QCoro/QCoroTask>

// The market name feedback carries: the setting, else the built-in one.
QString feedbackMarket();

// The query of a submission, in the order it is sent.
QList<QPair<QString, QString>> criticismQuery(const QString &text, const QString &version, const QString &market);
// The script accepted the feedback: its answer starts with "success".
bool isCriticismAccepted(const QString &body);

// Sends one piece of feedback to the legacy script "criticism_reciver.php":
// a POST whose parameters are all in the query, in a fixed order, with no
// body. The answer comes back unchanged; a failed request throws the
// client's HttpException.
class DataSenderCritism
{
public:
    explicit DataSenderCritism(HttpClient client);

    QCoro::Task<HttpResponse> send(QString text);

    // "criticism_reciver.php?critcism_type=0&critcism_text=...&version=...&market=...".
    static QString requestPath(const QString &text);

private:
    HttpClient _client;
};
