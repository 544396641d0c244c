/*
 * Opens update addresses for QML buttons without blocking the view, and holds what the update
 * screen shows. Three of the buttons start an opener and keep no result; the forced one tracks a
 * busy flag and an error text for the view to bind to.
 */
#include "app/core/widgets/update_links.h"

#include "app/core/security/external_link_opener.h"
#include "app/core/services/app_update_service.h"
#include "toolkit/async.h"

#include <QPointer>

void UpdateLinks::openForced(const QString &url)
{
    if (m_opening)
        return;
    m_opening = true;
    m_errorText.clear();
    Q_EMIT stateChanged();
    // The lambda captures nothing: a coroutine copies its parameters into its frame, while
    // captures would stay in the lambda object, which is gone once this statement ends.
    startDetached(
        [](QPointer<UpdateLinks> self, QString link) -> QCoro::Task<> {
            const bool opened = co_await openUpdateUrl(link, false);
            // The view may have been destroyed during the wait, so the guarded pointer is tested
            // before a member is touched.
            if (!self)
                co_return;
            self->m_opening = false;
            if (!opened)
                self->m_errorText = QStringLiteral("باز کردن لینک دانلود انجام نشد. لطفاً دوباره تلاش کنید.");
            Q_EMIT self->stateChanged();
        }(QPointer<UpdateLinks>(this), url),
        QStringLiteral("[AppUpdate] download"));
}

void UpdateLinks::openOptional(const QString &url)
{
    startDetached(openUpdateUrl(url, true), QStringLiteral("[AppUpdate] update link"));
}

void UpdateLinks::openSafe(const QString &url)
{
    startDetached(openSafeExternalUrl(url, true), QStringLiteral("[AppUpdate] update link"));
}

void UpdateLinks::openDownload(const QString &url)
{
    startDetached(openExternalDownloadUrl(url, true), QStringLiteral("[AppUpdate] download link"));
}

QString UpdateScreenController::title() const
{
    return m_title.isEmpty() ? QStringLiteral("آپدیت جدید در دسترس است") : m_title;
}

void UpdateScreenController::onRoute(const RouteEntry &route)
{
    // A missing argument reads as empty text, which clears the value of an earlier route; for the
    // title, that brings back the default.
    const QVariantMap args = route.screenArguments;
    m_url = args.value(QStringLiteral("url")).toString();
    m_title = args.value(QStringLiteral("title")).toString();
    m_text = args.value(QStringLiteral("text")).toString();
}
