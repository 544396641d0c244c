#pragma once

#include <QImage>
#include <QRect>
#include <QRgb>

#include <algorithm>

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

// Share of the pixels of `image` within `area` whose colour is not a grey
// (the channels spread by more than 40): a coloured frame shows many, a
// greyed one none.
inline double colouredShare(const QImage &image, const QRect &area)
{
    if (image.isNull() || area.isEmpty())
        return 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area.intersected(rgb.rect());
    qint64 coloured = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const int r = qRed(line[x]), g = qGreen(line[x]), b = qBlue(line[x]);
            if (std::max({r, g, b}) - std::min({r, g, b}) > 40)
                ++coloured;
        }
    }
    return double(coloured) / double(std::max(1, inside.width() * inside.height()));
}
