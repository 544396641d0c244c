/*
 * Hands links from a newly started process to the one already running, over a local socket, and
 * holds them until someone wants them. The sender writes one encoded URL per line; the listening
 * side announces each connection through activationRequested, reads complete lines and passes the
 * valid links to open. Links go straight to linkReceived or wait in m_pending, which connectNotify
 * has delivered once a receiver connects. Both processes must use the same server name.
 */
#include "platform/app_links.h"

#include "platform/debug_log.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QMetaMethod>
#include <QStandardPaths>

namespace {
// Links may carry sign-in codes or payment data: only their scheme and host
// are logged.
QString describeForLog(const QUrl &url)
{
    return url.scheme() + QStringLiteral("://") + url.host();
}

bool isOpenableUrl(const QUrl &url)
{
    // The length test turns away drive paths: C:/film.mkv parses as a URL with the one-letter
    // scheme "c".
    return url.isValid() && !url.isRelative() && url.scheme().size() > 1;
}
} // namespace

AppLinks &AppLinks::instance()
{
    // Held through a plain pointer, so no static destructor tears the object down at exit.
    static AppLinks *links = new AppLinks();
    return *links;
}

AppLinks::AppLinks(QObject *parent) : QObject(parent) {}

AppLinks::~AppLinks() { close(); }

QString AppLinks::defaultServerName()
{
    const QString configured = qEnvironmentVariable("LUNAVEO_APP_LINKS_SOCKET");
    if (!configured.isEmpty())
        return configured;
    // The runtime folder belongs to this user alone (mode 0700).
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        return QStringLiteral("lunaveo-links");
    return QDir(dir).filePath(QStringLiteral("lunaveo-links"));
}

QList<QUrl> AppLinks::urlsFromArguments(const QStringList &arguments)
{
    QList<QUrl> urls;
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        const QUrl url(argument, QUrl::StrictMode);
        if (isOpenableUrl(url))
            urls << url;
        else
            logWarning(QStringLiteral("[AppLinks] ignored an argument that is not a link"));
    }
    return urls;
}

bool AppLinks::sendToRunningInstance(const QString &serverName, const QList<QUrl> &urls, int timeoutMs)
{
    // Each of the three waits below has the full timeout to itself, so with timeoutMs at 1000 a
    // call can block for about 3 seconds.
    QLocalSocket socket;
    socket.connectToServer(serverName, QIODevice::WriteOnly);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    QByteArray message;
    for (const QUrl &url : urls)
        message += url.toEncoded() + '\n';
    // An empty message still asks the running window to come forward.
    message += '\n';
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs)) {
        logWarning(QStringLiteral("[AppLinks] the running instance did not take the links: ") + socket.errorString());
        return false;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    logInfo(QStringLiteral("[AppLinks] handed %1 link(s) to the running instance").arg(urls.size()));
    return true;
}

namespace {
bool someoneListens(const QString &serverName)
{
    QLocalSocket probe;
    probe.connectToServer(serverName);
    const bool live = probe.waitForConnected(500);
    probe.abort();
    return live;
}
} // namespace

bool AppLinks::listen(const QString &serverName)
{
    // Our own earlier server has to go first, or the probe below would find it and refuse the
    // name.
    close();
    // A restricted socket is set up aside and moved into place, which would
    // silently take the name from a live instance: ask first.
    if (someoneListens(serverName)) {
        logWarning(QStringLiteral("[AppLinks] another instance already listens"));
        return false;
    }
    auto *server = new QLocalServer(this);
    // Qt applies the access option when the socket is created, so it must be set before listen.
    server->setSocketOptions(QLocalServer::UserAccessOption);
    bool listening = server->listen(serverName);
    // The probe found nobody, so an occupied name is taken as a leftover, removed and tried once
    // more.
    if (!listening && server->serverError() == QAbstractSocket::AddressInUseError) {
        // Left by a run that ended without cleaning up.
        QLocalServer::removeServer(serverName);
        listening = server->listen(serverName);
    }
    if (!listening) {
        logWarning(QStringLiteral("[AppLinks] cannot listen for links: ") + server->errorString());
        delete server;
        return false;
    }
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &AppLinks::acceptConnections);
    logInfo(QStringLiteral("[AppLinks] listening for opened links"));
    return true;
}

bool AppLinks::isListening() const { return m_server && m_server->isListening(); }

void AppLinks::close()
{
    if (!m_server)
        return;
    m_server->close();
    delete m_server;
    m_server = nullptr;
}

void AppLinks::acceptConnections()
{
    while (QLocalSocket *socket = m_server ? m_server->nextPendingConnection() : nullptr) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // Reads once more on disconnect, since complete lines can still be buffered when the
        // sender closes. The direct read further down covers data that arrived before readyRead
        // was connected.
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            readFrom(socket);
            socket->deleteLater();
        });
        Q_EMIT activationRequested();
        if (socket->bytesAvailable() > 0)
            readFrom(socket);
    }
}

void AppLinks::readFrom(QLocalSocket *socket)
{
    QList<QUrl> urls;
    // Only complete lines are taken; a partial one stays buffered until more data arrives.
    while (socket->canReadLine()) {
        const QByteArray line = socket->readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QUrl url = QUrl::fromEncoded(line, QUrl::StrictMode);
        if (isOpenableUrl(url))
            urls << url;
        else
            logWarning(QStringLiteral("[AppLinks] ignored a handed-over line that is not a link"));
    }
    // What remains here is an unfinished line. The limit stops a sender that never ends its line
    // from growing the buffer without bound; links already read are still opened.
    if (socket->bytesAvailable() > maxMessageBytes) {
        logWarning(QStringLiteral("[AppLinks] dropped an oversized hand-over"));
        socket->abort();
    }
    open(urls);
}

bool AppLinks::hasReceiver() const { return isSignalConnected(QMetaMethod::fromSignal(&AppLinks::linkReceived)); }

void AppLinks::open(const QList<QUrl> &urls)
{
    for (const QUrl &url : urls) {
        logInfo(QStringLiteral("[AppLinks] received ") + describeForLog(url));
        // A link is emitted directly only when nothing waits, which keeps the order of arrival: if
        // A and B are pending, a new C joins the queue behind them even with a receiver connected.
        if (hasReceiver() && m_pending.isEmpty()) {
            Q_EMIT linkReceived(url);
            continue;
        }
        if (m_pending.size() >= maxPendingLinks) {
            m_pending.removeFirst();
            logWarning(QStringLiteral("[AppLinks] too many links before anyone listened; dropped the oldest"));
        }
        m_pending << url;
    }
}

void AppLinks::connectNotify(const QMetaMethod &signal)
{
    // Queued, so that the receiver's connect call returns before the first link reaches it.
    if (signal == QMetaMethod::fromSignal(&AppLinks::linkReceived) && !m_pending.isEmpty())
        QMetaObject::invokeMethod(this, &AppLinks::deliverPending, Qt::QueuedConnection);
}

void AppLinks::deliverPending()
{
    // Both conditions are tested again for each link, because a slot may disconnect; the rest then
    // stays pending. A link leaves the list before it is emitted, so a nested call cannot deliver
    // it twice.
    while (!m_pending.isEmpty() && hasReceiver())
        Q_EMIT linkReceived(m_pending.takeFirst());
}
