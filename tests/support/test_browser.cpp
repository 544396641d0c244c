/*
 * Walks through a payment as a browser would, without a window. launch() records the address and
 * starts visit() detached; that fetches the page, requests the chosen action and passes the
 * resulting app link to the socket. Each step depends on the status and location from
 * browserGet(), and an unexpected one ends the visit quietly, which a test sees as an empty
 * returnLinks.
 */
#include "tests/support/test_browser.h"

#include "platform/app_links.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QCoro/QCoroNetworkReply>

#include <memory>

// The wait resumes inside the reply's finished signal, where the reply is
// still in use: it may only be deleted later.
QCoro::Task<std::pair<int, QUrl>> browserGet(QNetworkAccessManager &network, QUrl url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    const std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> reply(network.get(request),
                                                                        [](QNetworkReply *r) { r->deleteLater(); });
    co_await reply.get();
    // When no HTTP response came, as on a refused connection, the attribute is invalid and the
    // status is 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QUrl location = url.resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location"))));
    co_return std::make_pair(status, location);
}

bool TestBrowser::launch(const QUrl &url)
{
    opened.append(url);
    // shared_from_this() needs a browser already owned by a shared_ptr; otherwise it throws.
    startDetached(visit(shared_from_this(), url), QStringLiteral("test browser"));
    return true;
}

QCoro::Task<> TestBrowser::visit(std::shared_ptr<TestBrowser> self, QUrl url)
{
    // The request page sends the browser on to the payment page.
    auto [status, location] = co_await browserGet(self->m_network, url);
    // One redirect is followed, and only to a web address; after a second one the status is still
    // 302 and the visit ends below.
    if (status == 302 && location.scheme().startsWith(QLatin1String("http"))) {
        url = location;
        std::tie(status, location) = co_await browserGet(self->m_network, url);
    }
    if (status != 200 || self->choice.isEmpty())
        co_return;
    // A page at "/pay/7" with the choice "fail" leads to "/pay/7/fail"; a query on the page's
    // address is kept.
    QUrl action = url;
    action.setPath(url.path() + QLatin1Char('/') + self->choice);
    std::tie(status, location) = co_await browserGet(self->m_network, action);
    if (status != 302 || location.scheme() != QLatin1String("lunaveo"))
        co_return;
    self->returnLinks.append(location);
    if (self->handBack && !AppLinks::sendToRunningInstance(self->m_socketName, {location}))
        logWarning(QStringLiteral("[Test browser] the app did not take the link"));
}
