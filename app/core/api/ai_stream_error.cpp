#include "app/core/api/ai_stream_error.h"

#include "app/core/utils/json_read.h"

#include <limits>

AiStreamError AiStreamError::fromEvent(const QJsonObject &event)
{
    using namespace JsonRead;
    AiStreamError error;
    error.message = anyText(event, QStringLiteral("message"), defaultMessage());

    const QJsonValue status = event.value(QStringLiteral("status"));
    if (isInteger(status)) {
        const qint64 value = status.toInteger();
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            error.status = static_cast<int>(value);
    } else if (!status.isUndefined() && !status.isNull()) {
        bool ok = false;
        const int parsed = textForm(status).trimmed().toInt(&ok, 10);
        if (ok)
            error.status = parsed;
    }

    error.errorCode = anyText(event, QStringLiteral("error_code"));
    if (!error.errorCode)
        error.errorCode = anyText(event, QStringLiteral("errorCode"));
    return error;
}
