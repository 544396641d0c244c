/*
 * Turns a picked picture into a bounded JPEG copy in the cache folder. Decoding, scaling and
 * writing run as one worker job that reports an error text, empty on success, which the coroutine
 * turns into an exception once it resumes.
 */
#include "app/features/feature_support/presentation/support_picked_image.h"

#include "platform/clock.h"
#include "toolkit/async.h"

#include <QDir>
#include <QImage>
#include <QImageReader>
#include <QStandardPaths>

#include <stdexcept>

QString supportImageCacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/support_images");
}

QCoro::Task<QString> copyPickedImageToCache(QString file, int side, int quality)
{
    const QString folder = supportImageCacheFolder();
    const QString target =
        folder + QStringLiteral("/picked_%1.jpg").arg(Clock::instance().nowMs());
    std::function<QString()> work = [file, folder, target, side, quality]() -> QString {
        QImageReader reader(file);
        // Applies the orientation stored in the file, so the width and height below are those of
        // the upright picture.
        reader.setAutoTransform(true);
        QImage image = reader.read();
        if (image.isNull())
            return QStringLiteral("the picture could not be read: ") + reader.errorString();
        // Only shrinks: with a side of 1000, 4000 × 3000 becomes 1000 × 750, while 800 × 600 stays
        // as it is.
        if (image.width() > side || image.height() > side)
            image = image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(folder))
            return QStringLiteral("the cache folder could not be made");
        // JPEG has no alpha channel, so the picture is made opaque before it is saved.
        if (!image.convertToFormat(QImage::Format_RGB32).save(target, "JPEG", quality))
            return QStringLiteral("the copy could not be written");
        return QString();
    };
    const QString error = co_await runOnWorker<QString>(std::move(work));
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    co_return target;
}
