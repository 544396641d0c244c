#pragma once

#include "app/core/services/seams_messages.h"

#include <QList>
#include <QNetworkAccessManager>
#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

#include <memory>
#include <utility>

// One GET as a browser sends it, its redirect not followed: the status and
// the Location header (resolved against `url`).
QCoro::Task<std::pair<int, QUrl>> browserGet(QNetworkAccessManager &network, QUrl url);

// Stands in for the desktop's browser: a page handed to it is fetched (its
// own redirects followed), the chosen action of the sandbox's payment page
// taken without following the redirect to the app's "lunaveo:" link, and
// that link handed to the running app through its link socket, as the
// desktop's scheme handler does.
class TestBrowser : public UrlLauncher, public std::enable_shared_from_this<TestBrowser>
{
public:
    explicit TestBrowser(QString socketName) : m_socketName(std::move(socketName)) {}

    // "pay", "fail", "cancel", "receipt"; empty: only open the page.
    QString choice = QStringLiteral("pay");
    // Whether the link goes on to the app.
    bool handBack = true;
    QList<QUrl> opened;
    QList<QUrl> returnLinks;

    QString openerProgram() const override { return QStringLiteral("test-browser"); }
    bool launch(const QUrl &url) override;

private:
    // The visit keeps the browser, and its network with it, until it ends:
    // a test that failed may have let go of it meanwhile.
    static QCoro::Task<> visit(std::shared_ptr<TestBrowser> self, QUrl url);

    QString m_socketName;
    QNetworkAccessManager m_network;
};
