#pragma once

#include <QQuickImageProvider>

class QQmlEngine;

// Pictures built into the program, each drawn from a texture of its own
// rather than from the scene graph's shared atlas. The atlas is allocated
// whole (8 MB for a window of 1280 by 800 under software OpenGL) with the
// first picture put in it, so the screens shown before any other picture
// (the host's overlay, the splash) use this provider: the atlas then comes
// with the first screen that has many small pictures to share it.
//
// "image://standalone/host/lunaveo.svg" loads the resource
// ":/host/lunaveo.svg". A source size with one side set scales the picture
// to that side; with both, to fit within them; without one, its own size.
class StandaloneImageProvider : public QQuickImageProvider
{
public:
    static constexpr const char *providerId = "standalone";

    StandaloneImageProvider();

    QQuickTextureFactory *requestTexture(const QString &id, QSize *size, const QSize &requestedSize) override;

    // The picture at `id` decoded at the size asked for; a null image when
    // `id` names no resource or cannot be decoded.
    static QImage load(const QString &id, const QSize &requestedSize);

    // Adds the provider to `engine` unless it has one under its id.
    static void addTo(QQmlEngine *engine);
};
