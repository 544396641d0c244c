#pragma once

#include <QVariantMap>
#include <QString>

#include <optional>

// The error event of the AI chat stream.
struct AiStreamError
{
    QString message = defaultMessage();
    std::optional<int> status;
    std::optional<QString> errorCode;

    static QString defaultMessage() { return QStringLiteral("خطای سرور"); }

    // From an {"type": "error", ...} event: "message" as text (the default
    // when absent); "status" as an integer or as text holding one;
    // "error_code", else "errorCode", as text.
    static AiStreamError fromEvent(const QVariantMap &event);
};
