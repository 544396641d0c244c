#pragma once

#include "platform/http_response.h"

#include <QString>
#include <QVariant>

#include <optional>

// The legacy home data source. Its configuration helpers are used by the
// remote configuration fetch and by the start-up bootstrap.
class HomeDataGetter
{
public:
    // A configuration answer's body as text: a text body trimmed (nothing
    // when blank), any other JSON body encoded, nothing for an absent body.
    static std::optional<QString> configText(const QVariant &body);
    // An object whose "config" object has a "baseUrl" starting with "http"
    // and a "fileUrl" that is empty or starts with "http" (case-sensitive).
    static bool isUsableConfig(const QString &text);
    // The stored configuration as a 200 "OK (cache)" answer from
    // "local-cache://config", when it is usable.
    static std::optional<HttpResponse> cachedConfigResponse();
};
