#pragma once

#include <QImage>
#include <QString>

#include <optional>

// Reads the first QR code in a picture or a camera frame: its text, or none
// when the picture holds no readable code.
std::optional<QString> readQrCode(const QImage &image);
