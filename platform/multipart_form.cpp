/*
 * Builds a multipart/form-data body in memory. Parts collect in one list, and encode() writes them
 * between delimiter lines made from a boundary drawn once in the constructor. A request must carry
 * contentType() from the same object that encoded its body, because each object draws its own
 * boundary.
 */
#include "platform/multipart_form.h"

#include <QRandomGenerator>

namespace {
// Names and file names go into a quoted header parameter: quotes and line
// breaks are escaped so that a name cannot add header lines or parts.
QByteArray quotedParameter(const QString &text)
{
    QByteArray out = text.toUtf8();
    out.replace('"', "%22");
    out.replace('\r', "%0D");
    out.replace('\n', "%0A");
    return out;
}

// This value stands unquoted in its header line, so line breaks are dropped, not escaped: "a\r\nb"
// becomes "ab".
QByteArray headerValue(const QString &text)
{
    QByteArray out = text.toUtf8();
    out.replace('\r', "");
    out.replace('\n', "");
    return out;
}
}

MultipartForm::MultipartForm()
{
    QByteArray random(12, Qt::Uninitialized);
    // Fills whole 32-bit words: 12 / 4 = 3. A size that is no multiple of 4 would leave its last
    // bytes uninitialized.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(random.data()), random.size() / 4);
    m_boundary = "----lunaveo-form-" + random.toHex();
}

void MultipartForm::addField(const QString &name, const QString &value)
{
    m_parts.append({name, value.toUtf8(), QString(), QString(), false});
}

void MultipartForm::addFile(const QString &name, const QByteArray &data, const QString &fileName,
                            const QString &contentType)
{
    m_parts.append({name, data, fileName, contentType, true});
}

QString MultipartForm::contentType() const
{
    return QStringLiteral("multipart/form-data; boundary=") + QString::fromLatin1(m_boundary);
}

QByteArray MultipartForm::encode() const
{
    QByteArray out;
    for (const Part &part : m_parts) {
        out += "--" + m_boundary + "\r\n";
        out += "Content-Disposition: form-data; name=\"" + quotedParameter(part.name) + '"';
        if (part.isFile)
            out += "; filename=\"" + quotedParameter(part.fileName) + '"';
        out += "\r\n";
        if (part.isFile)
            out += "Content-Type: " + headerValue(part.contentType) + "\r\n";
        out += "\r\n";
        out += part.data;
        out += "\r\n";
    }
    // The trailing "--" marks the end; a form without parts encodes to this line alone.
    out += "--" + m_boundary + "--\r\n";
    return out;
}
