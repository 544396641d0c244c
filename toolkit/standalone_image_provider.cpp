/*
 * Decodes a picture from the program's resources and wraps it in a texture factory for the scene
 * graph. A request goes through load, which reads the natural size, works out the target size and
 * decodes at it; the decoded image then moves into the factory, which makes the texture once a
 * window is given. A picture that cannot be read ends as a null image and then a null factory.
 */
#include "toolkit/standalone_image_provider.h"

#include <QImageReader>
#include <QQmlEngine>
#include <QQuickTextureFactory>
#include <QQuickWindow>
#include <QSGTexture>

namespace {
class StandaloneTextureFactory : public QQuickTextureFactory
{
public:
    explicit StandaloneTextureFactory(QImage image) : m_image(std::move(image)) {}

    // Without QQuickWindow::TextureCanUseAtlas: a texture of its own.
    QSGTexture *createTexture(QQuickWindow *window) const override { return window->createTextureFromImage(m_image); }
    QSize textureSize() const override { return m_image.size(); }
    int textureByteCount() const override { return int(m_image.sizeInBytes()); }
    QImage image() const override { return m_image; }

private:
    QImage m_image;
};

// Keeps the proportions in every case: 200x100 with only width 50 asked for gives 50x25, and with
// a 50x50 box also 50x25. A side of zero or less counts as not set.
QSize standaloneScaledSize(const QSize &natural, const QSize &requested)
{
    if (natural.isEmpty())
        return natural;
    const int width = requested.width() > 0 ? requested.width() : 0;
    const int height = requested.height() > 0 ? requested.height() : 0;
    if (width && height)
        return natural.scaled(width, height, Qt::KeepAspectRatio);
    // The floor of 1 keeps very flat pictures drawable: 1000x1 at width 100 would otherwise round
    // to height 0.
    if (width)
        return QSize(width, qMax(1, qRound(double(natural.height()) * width / natural.width())));
    if (height)
        return QSize(qMax(1, qRound(double(natural.width()) * height / natural.height())), height);
    return natural;
}
} // namespace

StandaloneImageProvider::StandaloneImageProvider() : QQuickImageProvider(QQuickImageProvider::Texture) {}

QImage StandaloneImageProvider::load(const QString &id, const QSize &requestedSize)
{
    // Only the program's own resources: the id is a path among them.
    QImageReader reader(QStringLiteral(":/") + (id.startsWith(QLatin1Char('/')) ? id.mid(1) : id));
    const QSize natural = reader.size();
    if (!natural.isValid())
        return {};
    const QSize scaled = standaloneScaledSize(natural, requestedSize);
    // Has to be set before read(), so that the reader delivers the picture at the target size.
    if (scaled != natural)
        reader.setScaledSize(scaled);
    return reader.read();
}

QQuickTextureFactory *StandaloneImageProvider::requestTexture(const QString &id, QSize *size,
                                                              const QSize &requestedSize)
{
    QImage image = load(id, requestedSize);
    // Written before the null check, so a failed load reports an empty size.
    if (size)
        *size = image.size();
    if (image.isNull())
        return nullptr;
    return new StandaloneTextureFactory(std::move(image));
}

void StandaloneImageProvider::addTo(QQmlEngine *engine)
{
    // The engine takes ownership of the provider.
    if (engine && !engine->imageProvider(QLatin1String(providerId)))
        engine->addImageProvider(QLatin1String(providerId), new StandaloneImageProvider);
}
