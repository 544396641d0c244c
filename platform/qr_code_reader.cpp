/*
 * Finds the reader function in a separately loaded library once, keeps it, and returns no text
 * when the lookup or a read fails.
 */
#include "platform/qr_code_reader.h"

#include "platform/sibling_library.h"

namespace {
using ReadQrCode = bool (*)(const QImage &, QString &);
}

std::optional<QString> readQrCode(const QImage &image)
{
    static const SiblingSymbol entry =
        resolveSiblingLibrary(QStringLiteral(LUNAVEO_QR_READER_LIBRARY), "lunaveoReadQrCode");
    QString text;
    if (!entry.address || !reinterpret_cast<ReadQrCode>(entry.address)(image, text))
        return std::nullopt;
    return text;
}
