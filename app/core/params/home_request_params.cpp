/*
 * Builds the request map, passing the text fields through unchanged; support_area is a real bool,
 * while mature_allowed stays text.
 */
#include "app/core/params/home_request_params.h"

QVariantMap HomeRequestParams::toJson() const
{
    return QVariantMap{
        {QStringLiteral("user_tag"), userTag},
        {QStringLiteral("version"), version},
        {QStringLiteral("amount"), amount},
        {QStringLiteral("page"), page},
        {QStringLiteral("support_area"), true},
        {QStringLiteral("mature_allowed"), matureAllowed},
    };
}
