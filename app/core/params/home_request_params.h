#pragma once

#include <QString>
#include <QVariantMap>

// The request record of the legacy home call.
struct HomeRequestParams
{
    QString userTag;       // stored "user_tag", "" when absent
    QString version;       // the build number
    QString amount;        // page size
    QString page;          // page number
    QString matureAllowed; // "1" or "0"

    // "user_tag", "version", "amount", "page", "support_area" (always true)
    // and "mature_allowed".
    QVariantMap toJson() const;
};
