#pragma once

#include "app/core/models/genre_browse_result.h"
#include "app/features/feature_zhanner/presentation/genre_detail_controller.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>


// What one genre page body keeps beside its controller: the titles of the
// user's watch list, whether that list has been read, and the pictures it
// already fetched ahead. The view makes one per body.
class GenreDetailBodyState : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(GenreDetailBodyState)
    Q_PROPERTY(GenreDetailController *controller READ controller WRITE setController NOTIFY controllerChanged)
    Q_PROPERTY(bool watchlistRead READ watchlistRead NOTIFY watchlistChanged)
    // Moves on with every change of the watch list, for the bookmarks'
    // bindings.
    Q_PROPERTY(int watchlistRevision READ watchlistRevision NOTIFY watchlistChanged)

public:
    explicit GenreDetailBodyState(QObject *parent = nullptr);

    GenreDetailController *controller() const { return m_controller; }
    void setController(GenreDetailController *controller);
    bool watchlistRead() const { return m_read; }
    int watchlistRevision() const { return m_revision; }
    const QSet<QString> &watchlistKeys() const { return m_keys; }
    const QStringList &preloaded() const { return m_preloadOrder; }

    // "series:<id>" for a series, "movie:<id>" for anything else: the key the
    // toggle adds, so the bookmark shows what the toggle did.
    static QString watchlistKey(const QString &contentType, const QString &id);

    // Reads the watch list once; failures leave it empty.
    Q_INVOKABLE void start();
    QCoro::Task<> loadWatchlist();
    QCoro::Task<> _toggleWatchlist(GenreBrowseItem item);
    // The bookmark of the loaded title at `index`.
    Q_INVOKABLE void toggleWatchlist(int index);
    Q_INVOKABLE bool isListed(const QString &contentType, const QString &id) const;

    // Fetches the pictures of the first results ahead, each address once.
    Q_INVOKABLE void preloadImages(double width);

Q_SIGNALS:
    void controllerChanged();
    void watchlistChanged();

private:
    void changed();

    QPointer<GenreDetailController> m_controller;
    QSet<QString> m_keys;
    bool m_read = false;
    bool m_started = false;
    int m_revision = 0;
    QSet<QString> m_preloaded;
    QStringList m_preloadOrder;
};
