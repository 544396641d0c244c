#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace Constants {
// Opens the title page "/detail/<tag>" (tag trimmed, encoded as one path
// segment) with the arguments "tag", "deepLinking", "pic", "heroTag",
// "commonTag" and "type". A blank tag opens nothing. The same title may be
// pushed on top of itself.
void openDetailPage(const QVariant &pic, const QString &tag, const std::optional<QString> &type = std::nullopt,
                    const std::optional<QString> &commonTag = std::nullopt, const QString &hero = QString(),
                    bool deepLink = false);
}

// DEBUG_API_BASE_URL trimmed and without trailing "/", else plain HTTP on
// loopback port 3000.
QString localApiBaseUrl();
