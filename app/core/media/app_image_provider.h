#pragma once

#include <QQuickAsyncImageProvider>
#include <QString>

#include <optional>

// The QML image provider in front of the registry's `AppImageCache`, under
// "image://lunaveo-cache/<decode width or 0>/<URL in base64url>". QML calls
// it off the main thread; each request is handed to the event loop, where
// the cache, its network manager and both caches live, and answered through
// an asynchronous response. Without a cache in the registry every request
// fails (the view shows its failure view).
class AppImageProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr const char *providerId = "lunaveo-cache";

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // The image source of `url` decoded `decodeWidth` wide (nullopt: its own
    // size); empty for a blank URL, so a view never asks for it.
    static QString sourceFor(const QString &url, std::optional<int> decodeWidth);
    struct Request
    {
        QString url;
        std::optional<int> decodeWidth;
    };
    // The request a provider id stands for; nullopt when it is malformed.
    static std::optional<Request> parseId(const QString &id);
};
