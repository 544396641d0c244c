/*
 * Fills the service registry for the support chat and supplies the small adapters through which
 * other code reaches the feature. The provider, repository and use case form a chain, each built
 * from the one registered just before it. The adapters hold no state of their own: they look up
 * the router, the controller or the session at the time of the call.
 */
#include "app/features/feature_support/support_row.h"

#include "toolkit/controller_registry.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"
#include "app/core/api/support_socket_client.h"
#include "app/core/api/v2_ai_assistant_service.h"
#include "app/core/api/v2_session.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/services/seams_server.h"
#include "app/core/services/seams_support.h"
#include "app/features/feature_support/data/support_api_provider.h"
#include "app/features/feature_support/data/support_repository.h"
#include "app/features/feature_support/domain/support_use_case.h"
#include "app/features/feature_support/presentation/support_page_controller.h"

namespace {
class SupportPageRoute : public SupportPageOpener
{
public:
    void openSupportPage() override
    {
        Router::instance().push(QStringLiteral("SupportPage"), QStringLiteral("SupportPage"));
    }
};

class OpenChatRefresh : public SupportChatRefresh
{
public:
    void refreshAgain() override
    {
        // The chat is looked up on each call, since its controller comes and goes with the support
        // page. Without one there is nothing to refresh.
        if (SupportPageController *chat = ControllerRegistry::instance().find<SupportPageController>())
            chat->refreshAgain();
    }
};
// The bearer for the support chat's attachments, asked when one is fetched.
class AttachmentBearer : public ImageRequestHeaders
{
public:
    QCoro::Task<QList<QPair<QByteArray, QByteArray>>> headersFor(QString url) override
    {
        QList<QPair<QByteArray, QByteArray>> headers;
        // The token goes only to attachment addresses under the current API base, the form that
        // SupportTextRules::attachmentUrl builds. Any other address gets an empty list, and the
        // session is not asked for a token.
        if (!url.startsWith(ApiBaseUrlResolver::resolve() + QStringLiteral("/api/support/attachments/")))
            co_return headers;
        const std::optional<QString> token = co_await locator().get<V2Session>().accessToken();
        if (token && !token->isEmpty())
            headers.append(qMakePair(QByteArray("Authorization"), QByteArray("Bearer ") + token->toUtf8()));
        co_return headers;
    }
};
} // namespace

void registerSupportRow(ServiceRegistry &registry)
{
    registry.put<V2SupportService>(std::make_shared<V2SupportService>());
    registry.put<SupportApiProvider>(std::make_shared<SupportApiProvider>());
    // getShared needs the provider to be registered already, and the use case below needs this
    // repository in the same way.
    registry.put<SupportRepository>(std::make_shared<SupportRepositoryImpl>(registry.getShared<SupportApiProvider>()));
    registry.put<SupportUseCase>(std::make_shared<SupportUseCase>(registry.getShared<SupportRepository>()));

    // One object is registered under two types, so a re-point asked for through
    // SupportSocketRebase reaches the very tracker that users of SupportSocketTracker hold.
    const auto tracker = std::make_shared<SupportSocketTracker>();
    registry.put<SupportSocketTracker>(tracker);
    registry.put<SupportSocketRebase>(tracker);
    registry.put<SupportPageOpener>(std::make_shared<SupportPageRoute>());
    registry.put<SupportChatRefresh>(std::make_shared<OpenChatRefresh>());
    registry.put<ImageRequestHeaders>(std::make_shared<AttachmentBearer>());
}
