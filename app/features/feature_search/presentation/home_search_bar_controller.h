#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The text search's result filters that the results' filter menus change:
// the year ("0" for all years), the minimum rating (empty for all) and the
// genre word (empty for all). Found in the controller registry by type; the
// search registers one when none is there. Views rebuild whole on `updated`.
class HomeSearchBarController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("found in the controller registry")
    Q_PROPERTY(QString year READ year WRITE setYear NOTIFY updated)
    Q_PROPERTY(QString imdb READ imdb WRITE setImdb NOTIFY updated)
    Q_PROPERTY(QString genre READ genre WRITE setGenre NOTIFY updated)
    Q_PROPERTY(QStringList imdbOptions READ imdbOptions CONSTANT)
    Q_PROPERTY(QStringList genres READ genres CONSTANT)

public:
    explicit HomeSearchBarController(QObject *parent = nullptr);

    // The registered controller, registered first when there is none.
    static HomeSearchBarController *findOrRegister();

    QString year() const { return m_year; }
    QString imdb() const { return m_imdb; }
    QString genre() const { return m_genre; }
    QStringList imdbOptions() const { return m_imdbOptions; }
    QStringList genres() const { return m_genres; }

    // Each stores its value; `update` announces them.
    void setYear(const QString &year);
    void setImdb(const QString &imdb);
    void setGenre(const QString &genre);
    void update() { Q_EMIT updated(); }

Q_SIGNALS:
    void updated();

private:
    QString m_year = QStringLiteral("0");
    QString m_imdb;
    QString m_genre;
    QStringList m_imdbOptions;
    QStringList m_genres;
};
