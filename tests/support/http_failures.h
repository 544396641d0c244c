#pragma once

#include "platform/http_exception.h"
#include "platform/http_response.h"
#include "tests/support/run_task.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QCoro/QCoroTask>

#include <optional>

// Runs a request and answers its exception (or nothing when it succeeded).
inline std::optional<HttpException> failureOf(QCoro::Task<HttpResponse> task)
{
    try {
        runTask(std::move(task));
    } catch (const HttpException &error) {
        return error;
    }
    return std::nullopt;
}

// A local port that nothing listens on: taken from the system, then let go.
inline quint16 closedPort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return port;
}
