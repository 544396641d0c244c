/*
 * Reads an error event field by field; a status that does not fit an int is left unset.
 */
#include "app/core/api/ai_stream_error.h"

#include "app/core/utils/record_json.h"

#include <limits>

AiStreamError AiStreamError::fromEvent(const QVariantMap &event)
{
    using namespace RecordJson;
    AiStreamError error;
    error.message = textFormAt(event, QStringLiteral("message"), defaultMessage());

    const QVariant status = event.value(QStringLiteral("status"));
    if (kindOf(status) == Kind::Integer) {
        // Checked as 64 bits before the cast, so 4294967698 leaves the status unset instead of
        // turning into 402.
        const qint64 value = status.toLongLong();
        if (value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
            error.status = static_cast<int>(value);
    } else if (const auto text = textForm(status)) {
        // Text " 402 " gives 402; "4x2" leaves the status unset.
        bool ok = false;
        const int parsed = text->trimmed().toInt(&ok, 10);
        if (ok)
            error.status = parsed;
    }

    error.errorCode = textFormAt(event, QStringLiteral("error_code"));
    if (!error.errorCode)
        error.errorCode = textFormAt(event, QStringLiteral("errorCode"));
    return error;
}
