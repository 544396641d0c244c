#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class QLocalServer;
class QLocalSocket;

// URLs opened from outside: the ones given on the command line and the ones a
// later start of the program hands over through a local socket that only
// this user can reach. Each URL is emitted once, in arrival order; URLs that
// arrive before anyone listens are kept and delivered to the first receiver.
class AppLinks : public QObject
{
    Q_OBJECT
public:
    static AppLinks &instance();
    explicit AppLinks(QObject *parent = nullptr);
    ~AppLinks() override;

    // Where the running instance listens: LUNAVEO_APP_LINKS_SOCKET when set,
    // else "lunaveo-links" in the user's runtime folder.
    static QString defaultServerName();

    // The URLs among program arguments (absolute URLs; options and anything
    // else are skipped).
    static QList<QUrl> urlsFromArguments(const QStringList &arguments);

    // Hands `urls` to an instance listening under `serverName`. Answers false
    // when none does.
    static bool sendToRunningInstance(const QString &serverName, const QList<QUrl> &urls, int timeoutMs = 1000);

    // Starts listening. A socket file left by a run that ended is replaced; a
    // live instance is not: then false.
    bool listen(const QString &serverName);
    bool isListening() const;
    void close();

    // Delivers URLs opened from outside to the app.
    void open(const QList<QUrl> &urls);

    // Limits of what one later start may hand over.
    static constexpr qsizetype maxMessageBytes = 64 * 1024;
    static constexpr int maxPendingLinks = 32;

Q_SIGNALS:
    void linkReceived(const QUrl &url);
    // Another start of the program asked for the running window.
    void activationRequested();

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    void acceptConnections();
    void readFrom(QLocalSocket *socket);
    void deliverPending();
    bool hasReceiver() const;

    QLocalServer *m_server = nullptr;
    QList<QUrl> m_pending;
};
