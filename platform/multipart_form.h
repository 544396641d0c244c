#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// A multipart/form-data body: text fields and files, sent in the order they
// were added.
class MultipartForm
{
public:
    MultipartForm();

    void addField(const QString &name, const QString &value);
    void addFile(const QString &name, const QByteArray &data, const QString &fileName,
                 const QString &contentType = QStringLiteral("application/octet-stream"));

    bool isEmpty() const { return m_parts.isEmpty(); }
    qsizetype partCount() const { return m_parts.size(); }
    QByteArray boundary() const { return m_boundary; }
    // "multipart/form-data; boundary=..."
    QString contentType() const;
    QByteArray encode() const;

private:
    struct Part
    {
        QString name;
        QByteArray data;
        QString fileName; // empty for a text field
        QString contentType;
        bool isFile = false;
    };
    QList<Part> m_parts;
    QByteArray m_boundary;
};
