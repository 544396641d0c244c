/*
 * Opens the picture page through the router and, on that page, works out the address of the
 * picture. The two classes share only the route's arguments, so the keys "attachmentId" and
 * "localPath" must match on both sides.
 */
#include "app/features/feature_support/presentation/support_image_viewer.h"

#include "toolkit/router.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/features/feature_support/presentation/support_text.h"

#include <QUrl>

bool SupportImageViewer::open(const QString &attachmentId, const QString &localPath)
{
    if (attachmentId.isEmpty() && localPath.isEmpty())
        return false;
    QVariantMap arguments;
    arguments.insert(QStringLiteral("attachmentId"), attachmentId);
    arguments.insert(QStringLiteral("localPath"), localPath);
    Router::instance().push(page, page, arguments);
    return true;
}

void SupportImageViewerState::onRoute(const RouteEntry &route)
{
    const QVariantMap arguments = route.arguments.toMap();
    const QString localPath = arguments.value(QStringLiteral("localPath")).toString();
    const QString attachmentId = arguments.value(QStringLiteral("attachmentId")).toString();
    // The local file wins when both are given, so a picture the user has on the device is not
    // fetched.
    if (!localPath.isEmpty())
        m_source = QUrl::fromLocalFile(localPath).toString();
    else
        m_source = SupportTextRules::attachmentUrl(ApiBaseUrlResolver::resolve(), attachmentId);
    Q_EMIT routeRead();
}
