/*
 * Sends the support chat's requests and gives back one response shape for both interfaces. Reading
 * and sending text choose the interface anew on each call; the other operations go straight to the
 * v2 service. A v2 answer is wrapped as a response, while a legacy call builds its query from the
 * local store, takes the provider's own client and goes through the domain failover. The client
 * gets its trust anchors before its first use.
 */
#include "app/features/feature_support/data/support_api_provider.h"

#include "platform/http_response.h"
#include "toolkit/service_registry.h"
#include "app/core/api/pinned_http_client.h"
#include "app/core/api/v2_ai_assistant_service.h"
#include "app/core/config/addressing_settings.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/local_store.h"
#include "app/core/services/secure_api_service.h"

#include <QFile>

#include <stdexcept>

namespace {
const QString kSupportMessagesPath = QStringLiteral("/support/tickets/active/messages");

// The service returns only the answer object, so a status 200 is filled in here. The repository
// reads an answer only under that status and treats others as failures.
HttpResponse wrappedAnswer(const QVariantMap &answer, const QString &path)
{
    HttpResponse response;
    response.statusCode = 200;
    response.data = answer;
    response.request.path = path;
    return response;
}

// Looked up in the registry on each use, so the provider keeps no reference to the service.
V2SupportService &supportService() { return locator().get<V2SupportService>(); }

// The script's parameters, exactly: its "user_token" is the stored user
// tag, its "user_noti" the stored push token.
QVariantMap legacyGetQuery(int page)
{
    QVariantMap query;
    query.insert(QStringLiteral("user_token"), localStoreAsText(QStringLiteral("user_tag")));
    query.insert(QStringLiteral("type"), QStringLiteral("get"));
    query.insert(QStringLiteral("page"), page);
    return query;
}

// The message text travels in the query too, and the sender is fixed to the user.
QVariantMap legacySendQuery(const QString &text)
{
    QVariantMap query;
    query.insert(QStringLiteral("type"), QStringLiteral("send"));
    query.insert(QStringLiteral("msg"), text);
    query.insert(QStringLiteral("user_token"), localStoreAsText(QStringLiteral("user_tag")));
    query.insert(QStringLiteral("user_noti"), localStoreAsText(QStringLiteral("user_noti")));
    query.insert(QStringLiteral("from"), QStringLiteral("from_user"));
    return query;
}
} // namespace

SupportApiProvider::SupportApiProvider() = default;

QCoro::Task<HttpClient> SupportApiProvider::legacyClient()
{
    // Installing happens once per provider. The flag is set last, so if loading the anchors
    // throws, it stays false and the next request tries again instead of going out with a client
    // that lacks them.
    if (!m_trustInstalled) {
        auto &pinning = locator().get<PinnedHttpClient>();
        co_await pinning.loadTrustAnchors();
        pinning.install(m_legacyClient, AddressingSettings::legacyConnectTimeoutMs);
        m_trustInstalled = true;
    }
    // A copy: the handle itself stays with the provider.
    const HttpClient client = m_legacyClient;
    co_return client;
}

QCoro::Task<HttpResponse> SupportApiProvider::legacyRequest(QString method, QVariantMap query)
{
    const HttpClient client = co_await legacyClient();
    // The body stays empty for POST as well, since the script's parameters go in the URL's query.
    const RequestBody none;
    const std::optional<RequestOptions> defaults;
    const HttpResponse response = co_await requestWithDomainFailover(method, legacyScript, client, none, defaults, query);
    co_return response;
}

QCoro::Task<HttpResponse> SupportApiProvider::getMessages(int page, std::optional<QString> beforeId)
{
    if (useV2Api()) {
        // The first page is 0 and takes no anchor, even if one is passed. With beforeId "57", page
        // 0 asks for the newest messages and page 1 for those tied to "57". The page number itself
        // is not sent in v2 mode.
        const std::optional<QString> anchor = page >= 1 ? beforeId : std::nullopt;
        const QVariantMap answer = co_await supportService().fetchMessages(anchor);
        co_return wrappedAnswer(answer, kSupportMessagesPath);
    }
    const QString method = QStringLiteral("GET");
    const QVariantMap query = legacyGetQuery(page);
    const HttpResponse response = co_await legacyRequest(method, query);
    co_return response;
}

QCoro::Task<HttpResponse> SupportApiProvider::sendMessage(QString text)
{
    // Both branches end in the same response type, so the repository does not need to know which
    // interface answered.
    if (useV2Api()) {
        const QVariantMap answer = co_await supportService().sendMessage(text);
        co_return wrappedAnswer(answer, kSupportMessagesPath);
    }
    const QString method = QStringLiteral("POST");
    const QVariantMap query = legacySendQuery(text);
    const HttpResponse response = co_await legacyRequest(method, query);
    co_return response;
}

QCoro::Task<HttpResponse> SupportApiProvider::sendImageMessage(std::optional<QString> text, QString imagePath)
{
    // The file is read whole into memory before the request is made. An unreadable file throws
    // here, so nothing is sent, and the repository turns the exception into a failed result.
    QFile file(imagePath);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("the image could not be read: " + file.errorString().toStdString());
    const QByteArray image = file.readAll();
    file.close();
    // A picture without a caption is sent with an empty text.
    const QVariantMap answer = co_await supportService().sendImageMessage(text.value_or(QString()), image);
    co_return wrappedAnswer(answer, kSupportMessagesPath);
}

QCoro::Task<HttpResponse> SupportApiProvider::generateReply()
{
    const QVariantMap answer = co_await supportService().generateReply();
    co_return wrappedAnswer(answer, QStringLiteral("/support/tickets/active/generate-reply"));
}

QCoro::Task<HttpResponse> SupportApiProvider::escalate()
{
    const QVariantMap answer = co_await supportService().escalate();
    co_return wrappedAnswer(answer, QStringLiteral("/support/tickets/active/escalate"));
}
