#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>

// `text` with every trailing "/" removed ("https://a.test//" → "https://a.test").
inline QString withoutTrailingSlashes(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

// `path` with `query` after a "?", in the order given and every key and value
// percent-encoded; `path` alone for an empty query. The legacy scripts read
// their parameters in order, which a client's own query map would sort.
inline QString withOrderedQuery(const QString &path, const QList<QPair<QString, QString>> &query)
{
    QByteArray encoded;
    for (const auto &[key, value] : query) {
        if (!encoded.isEmpty())
            encoded += '&';
        encoded += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return encoded.isEmpty() ? path : path + QLatin1Char('?') + QString::fromLatin1(encoded);
}

// The link's path segments, each decoded on its own: an encoded "/" stays
// inside its segment.
inline QStringList decodedPathSegments(const QUrl &url)
{
    QString path = url.path(QUrl::FullyEncoded);
    if (path.startsWith(QLatin1Char('/')))
        path.remove(0, 1);
    if (path.isEmpty())
        return {};
    QStringList segments;
    for (const QString &segment : path.split(QLatin1Char('/')))
        segments << QUrl::fromPercentEncoding(segment.toUtf8());
    return segments;
}
