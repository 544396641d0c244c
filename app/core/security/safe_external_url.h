#pragma once

#include <QString>
#include <QUrl>

#include <optional>

// Decides which links may be handed to the operating system: https only, no
// user-info part, no port but 443, and a host of the link allow-list or one
// of its sub-hosts.
class SafeExternalUrl
{
public:
    static std::optional<QUrl> validate(const QString &text);
};
