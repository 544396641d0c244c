#pragma once

#include <QImage>
#include <QRgb>

// Share of the pixels of `image` that are not (nearly) black: a drawn video
// frame lights most of them, an empty surface none.
inline double litShare(const QImage &image)
{
    if (image.isNull())
        return 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    qint64 lit = 0;
    for (int y = 0; y < rgb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < rgb.width(); ++x) {
            if (qRed(line[x]) + qGreen(line[x]) + qBlue(line[x]) > 48)
                ++lit;
        }
    }
    return double(lit) / double(rgb.width() * rgb.height());
}
