/*
 * Backs two QML pages around one PlanScreenController held in the ControllerRegistry: the plans
 * page replaces that controller on opening, and the payment result page takes its own reference
 * through ensurePlanScreenController(). Both keep it in a QPointer, so each use tests for a
 * controller that has already gone. Storage writes, analytics and payment checks are started
 * detached, so constructors and invokables return without waiting for them. The stored
 * "plan_viewed" flag links the two pages: opening the plans page sets it and closing the result
 * page clears it.
 */
#include "app/features/feature_plans/presentation/plans_pages.h"

#include "platform/clock.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"
#include "app/core/api/v2_analytics_service.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/config/app_settings.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/stored_keys.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_plans/data/plan_data_layer.h"
#include "app/features/feature_plans/presentation/plan_rules.h"
#include "app/features/feature_plans/presentation/plan_screen_controller.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTimer>

namespace {
QString plansSetting(const QString &key, const QString &fallback)
{
    // A value of only blanks counts as unset, so the built-in fallback still applies.
    const QString configured = ApiBaseUrlResolver::envRaw(key).trimmed();
    return configured.isEmpty() ? fallback : configured;
}
} // namespace

PlanScreenPage::PlanScreenPage(QObject *parent) : PageController(parent)
{
    startDetached(_checkSignedInLater(), QStringLiteral("PlanScreen._checkSignedInLater"));
    startDetached(localStoreWrite(QStringLiteral("plan_viewed"), true), QStringLiteral("plan_viewed"));
    // Analytics is optional: with no service registered the view goes unreported and the page
    // opens as usual. Empty stored texts are passed as nullopt, so an absent device id is not
    // reported as an empty one.
    if (V2AnalyticsService *analytics = locator().find<V2AnalyticsService>()) {
        const QString push = localStoreAsText(QStringLiteral("user_noti"));
        const QString device = localStoreAsText(StoredKeys::v2DeviceId);
        startDetached(analytics->trackPurchaseIntentView(device.isEmpty() ? std::nullopt : std::optional<QString>(device),
                                                         push.isEmpty() ? std::nullopt : std::optional<QString>(push)),
                      QStringLiteral("trackPurchaseIntentView"));
    }
    ControllerRegistry &registry = ControllerRegistry::instance();
    // The previous visit's controller is dropped before the new one is built, so no plan state
    // carries over between visits.
    registry.forceDelete<PlanScreenController>();
    auto *controller = new PlanScreenController(locator().getShared<PlanUseCase>());
    registry.putDetached(controller);
    m_controller = controller;
    // Runs after the controller is registered and stored in m_controller, so a lookup made during
    // initialisation finds this instance.
    controller->onInit();
    connect(&m_lifecycle, &DesktopLifecycleObserver::changed, this, [this](AppLifecycleState lifecycle) {
        if (lifecycle == AppLifecycleState::resumed)
            applicationResumed();
    });
}

PlanScreenPage::~PlanScreenPage()
{
    m_disposed = true;
    // After the last frame of the page.
    QPointer<PlanScreenController> controller = m_controller;
    // The timer has no context object and the lambda captures only the QPointer, not the page,
    // because it runs when the page no longer exists.
    QTimer::singleShot(0, [controller] {
        ControllerRegistry &registry = ControllerRegistry::instance();
        // If another plans page opens before this fires, its constructor has already registered a
        // new controller. The pointer comparison then fails and the new page keeps its controller.
        if (controller && registry.find<PlanScreenController>() == controller.data())
            registry.forceDelete<PlanScreenController>();
    });
}

QCoro::Task<> PlanScreenPage::_checkSignedInLater()
{
    // The page can be destroyed during the delay, so self has to be tested before m_disposed or
    // any other member is read.
    QPointer<PlanScreenPage> self(this);
    co_await Clock::instance().delay(signedInCheckDelayMs);
    if (!self || m_disposed || isSignedIn())
        co_return;
    MySnackBar::Options options;
    options.title = QStringLiteral("خطا");
    options.mode = AlertMode::info;
    MySnackBar::show(QStringLiteral("برای دسترسی به این بخش ابتدا وارد حساب کاربری خود شوید"), options);
    Router::instance().back();
}

QString PlanScreenPage::telegramHandle() const
{
    return plansSetting(AppSettings::plansTelegramHandleKey, AppSettings::plansTelegramHandle);
}
QString PlanScreenPage::termsPageUrl() const { return plansSetting(AppSettings::termsPageUrlKey, AppSettings::termsPageUrl); }
QString PlanScreenPage::privacyPageUrl() const
{
    return plansSetting(AppSettings::privacyPageUrlKey, AppSettings::privacyPageUrl);
}

void PlanScreenPage::openTelegram()
{
    // Without a registered launcher the tap does nothing.
    if (UrlLauncher *launcher = findSeam<UrlLauncher>())
        launcher->launch(QUrl(QStringLiteral("https://t.me/") + telegramHandle()));
}

void PlanScreenPage::applicationResumed()
{
    if (!m_disposed && m_controller)
        m_controller->startRecheckAfterResume();
}

void PlanScreenPage::showTextDialog(const QString &title, const QStringList &lines)
{
    DialogPresenter *presenter = findSeam<DialogPresenter>();
    if (!presenter)
        return;
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("lines"), lines);
    startDetached(presenter->showDialog(QStringLiteral("PlanTextDialog"), properties), QStringLiteral("plans text dialog"));
}

QString PlanScreenPage::durationLabel(int days) { return durationGroupLabel(days); }

PlanPaidPage::PlanPaidPage(QObject *parent) : PageController(parent), m_controller(ensurePlanScreenController()) {}

QUrl PlanPaidPage::starImage()
{
    // The star is painted in memory and returned as a base64 PNG data URL, so the view needs no
    // image file.
    QImage image(32, 32, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(PlanScreenController::drawStar(QSizeF(32, 32)), Qt::white);
    // Painting has to end before the image is read for saving.
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QUrl(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
}

void PlanPaidPage::onRoute(const RouteEntry &route)
{
    // Arguments of another type leave the default-constructed context in place, and the check then
    // runs with that.
    if (route.arguments.canConvert<PaymentReturnContext>())
        m_returnContext = route.arguments.value<PaymentReturnContext>();
}

void PlanPaidPage::startCheck()
{
    // A call without a controller returns before m_started is set, so it does not use up the
    // single start.
    if (m_started || !m_controller)
        return;
    m_started = true;
    startDetached(m_controller->checkPaymentReturn(m_returnContext), QStringLiteral("PlanPaid check"));
}

void PlanPaidPage::retry()
{
    // Ignores m_started, so it can run repeatedly, each time with the context the route delivered.
    if (m_controller)
        startDetached(m_controller->checkPaymentReturn(m_returnContext), QStringLiteral("PlanPaid retry"));
}

void PlanPaidPage::_close()
{
    // Undoes the true written by the plans page. The page goes back without waiting for the write.
    startDetached(localStoreWrite(QStringLiteral("plan_viewed"), false), QStringLiteral("plan_viewed"));
    Router::instance().back();
}
