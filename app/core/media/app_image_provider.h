#pragma once

#include <QQuickAsyncImageProvider>
#include <QString>

#include <optional>

// The QML image provider in front of the registry's `AppImageCache`, under
// "image://lunaveo-cache/<decode width or 0>/<URL in base64url>[/<crop>]". QML calls
// it off the main thread; each request is handed to the event loop, where
// the cache, its network manager and its disk live, for the picture's bytes,
// and answered through an asynchronous response that decodes them at the
// width asked (and cuts them) on the loader's thread. Qt Quick's own pixmap
// cache keeps what is shown. Without a cache in the registry every request
// fails (the view shows its failure view).
class AppImageProvider : public QQuickAsyncImageProvider
{
public:
    static constexpr const char *providerId = "lunaveo-cache";

    QQuickImageResponse *requestImageResponse(const QString &id, const QSize &requestedSize) override;

    // A picture cut to the shape it is drawn in: cover-cropped to an aspect
    // ratio and its corners rounded into the bitmap, so the view needs no
    // offscreen layer and mask per picture. Both are quantised (aspect in
    // hundredths, the radius in steps of 5 thousandths of the width) so a
    // small change of the drawn size does not load the picture again.
    struct RoundedCrop
    {
        int aspectHundredths = 0; // width / height x 100
        int radiusThousandths = 0; // corner radius / width x 1000
        bool operator==(const RoundedCrop &) const = default;
    };
    // The crop for a picture drawn `width` x `height` with `radius` corners;
    // nullopt when there is nothing to cut (no size or no radius).
    static std::optional<RoundedCrop> cropFor(qreal width, qreal height, qreal radius);

    // The image source of `url` decoded `decodeWidth` wide (nullopt: its own
    // size), cut to `crop` when given (then the cut is `decodeWidth` wide);
    // empty for a blank URL, so a view never asks for it.
    static QString sourceFor(const QString &url, std::optional<int> decodeWidth,
                             std::optional<RoundedCrop> crop = std::nullopt);
    struct Request
    {
        QString url;
        std::optional<int> decodeWidth;
        std::optional<RoundedCrop> crop;
    };
    // The request a provider id stands for; nullopt when it is malformed.
    static std::optional<Request> parseId(const QString &id);
};
