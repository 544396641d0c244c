// zxing-cpp's reader, built into a library of its own that
// platform/qr_code_reader.cpp loads at the first read.
#include <QImage>
#include <QString>

// The UTF-8 text of a result (the library's coming default).
#ifndef ZX_USE_UTF8
#define ZX_USE_UTF8
#endif
#include <ZXing/ReadBarcode.h>

// The text of the first QR code in `image` into `text`; false when none
// is readable.
extern "C" Q_DECL_EXPORT bool lunaveoReadQrCode(const QImage &image, QString &text)
{
    if (image.isNull())
        return false;
    const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    const ZXing::Result result = ZXing::ReadBarcode(view, hints);
    if (!result.isValid())
        return false;
    text = QString::fromStdString(result.text());
    return true;
}
