/*
 * Runs the credit purchase page: it loads the packages into a list model, keeps the token balance,
 * and starts a purchase by opening its payment page. purchase() remembers the payment id, and
 * checkPendingPayment() polls that payment when the app is resumed or a refresh is asked for. Once
 * it is paid, the credit is applied, the id is cleared and the balance is read again. The work
 * runs in detached coroutines that can outlive the page, which is why they hold a QPointer to it.
 */
#include "app/features/feature_credit_purchase/presentation/credit_purchase_controller.h"

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/overlay_host.h"
#include "toolkit/service_registry.h"
#include "app/core/api/v2_ai_assistant_service.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/config/api_base_url_resolver.h"
#include "app/core/config/api_mode.h"
#include "app/core/security/external_link_opener.h"
#include "app/core/security/network_security_policy.h"
#include "app/core/services/local_store.h"
#include "app/core/services/payment_return.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_payments.h"
#include "app/core/widgets/my_snack_bar.h"

#include <QPointer>
#include <QRegularExpression>

namespace {
const QString kCreditPageTag = QStringLiteral("credit-purchase");

// Lets code that knows only the CreditBalanceRefresh seam ask for a new balance. When the registry
// lookup finds no page, the call does nothing.
class OpenCreditPageBalance : public CreditBalanceRefresh
{
public:
    void refreshBalance() override
    {
        if (auto *page = ControllerRegistry::instance().find<CreditPurchaseController>())
            startDetached(page->refreshBalance(), QStringLiteral("CreditPurchaseController.refreshBalance"));
    }
};

QList<CreditPackage> offeredPackages(const QList<QVariantMap> &elements)
{
    QList<CreditPackage> out;
    for (const QVariantMap &element : elements) {
        const CreditPackage package = CreditPackage::fromJson(element);
        // fromJson() never fails; it turns a missing id into empty text and an unreadable amount
        // into 0. Such elements are dropped here, so the page does not offer them.
        if (!package.id.isEmpty() && package.creditAmount > 0)
            out.append(package);
    }
    return out;
}
} // namespace

QString formatCreditPrice(const QString &price)
{
    static const QRegularExpression whole(QStringLiteral("^-?[0-9]+$"));
    // Matches one to three digits followed by complete groups of three up to the end of the
    // digits. In 1250000 it matches 1 and then 250, and the comma put after each gives 1,250,000.
    static const QRegularExpression groups(QStringLiteral("(\\d{1,3})(?=(\\d{3})+(?!\\d))"));
    if (!whole.match(price).hasMatch())
        return price;
    bool ok = false;
    const qint64 number = price.toLongLong(&ok);
    // A whole number too large for 64 bits is shown ungrouped, as it came.
    if (!ok)
        return price;
    // Written from the parsed number, so leading zeros disappear: "0012000" becomes "12,000".
    QString text = QString::number(number);
    return text.replace(groups, QStringLiteral("\\1,"));
}

void registerCreditPurchaseSeams(ServiceRegistry &registry)
{
    registry.put<CreditBalanceRefresh>(std::make_shared<OpenCreditPageBalance>());
}

// --- List model ----------------------------------------------------------

int CreditPackageListModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which would be one of its rows, has no children.
    return parent.isValid() ? 0 : int(m_packages.size());
}

QVariant CreditPackageListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_packages.size())
        return {};
    const CreditPackage &p = m_packages.at(index.row());
    switch (role) {
    case IdRole:
        return p.id;
    case TitleRole:
        return p.title;
    case CreditRole:
        return p.creditAmount;
    case BonusRole:
        // A package without a bonus yields 0 instead of an invalid value, so the role is a number
        // either way.
        return p.hasBonus && p.bonusAmount ? QVariant(*p.bonusAmount) : QVariant(0);
    case DescriptionRole:
        return p.description;
    case PopularRole:
        return p.isPopular;
    case ListPriceRole:
        return formatCreditPrice(p.price) + QStringLiteral(" تومان");
    case FinalPriceRole:
        return formatCreditPrice(p.finalPrice()) + QStringLiteral(" تومان");
    case DiscountRole:
        return QString::number(p.discountPercent()) + QStringLiteral("%");
    case HasDiscountRole:
        return p.hasDiscount();
    default:
        return {};
    }
}

QHash<int, QByteArray> CreditPackageListModel::roleNames() const
{
    return {{IdRole, "packageId"},  {TitleRole, "title"},         {CreditRole, "credit"},
            {BonusRole, "bonus"},   {DescriptionRole, "description"}, {PopularRole, "popular"},
            {ListPriceRole, "listPrice"}, {FinalPriceRole, "finalPrice"}, {DiscountRole, "discount"},
            {HasDiscountRole, "hasDiscount"}};
}

void CreditPackageListModel::setPackages(QList<CreditPackage> packages)
{
    // The list must change between these two calls, because attached views rely on them to discard
    // what they hold about the old rows.
    beginResetModel();
    m_packages = std::move(packages);
    endResetModel();
}

// --- Controller ----------------------------------------------------------

CreditPurchaseController::CreditPurchaseController(QObject *parent)
    : PageController(parent), m_model(new CreditPackageListModel(this))
{
    ControllerRegistry::instance().putTagged<CreditPurchaseController>(kCreditPageTag, this, false);
    // Picks up the id an earlier purchase() saved, so a payment begun before this page was opened
    // can still be checked.
    m_pendingPaymentId = readPendingCreditPayment();
    startDetached(loadPackages(), QStringLiteral("CreditPurchaseController.loadPackages"));
    startDetached(refreshBalance(), QStringLiteral("CreditPurchaseController.refreshBalance"));
    // Back from the browser: the payment may be confirmed now.
    connect(&m_lifecycle, &DesktopLifecycleObserver::changed, this, [this](AppLifecycleState state) {
        if (state == AppLifecycleState::resumed)
            startPendingCheck();
    });
}

CreditPurchaseController::~CreditPurchaseController()
{
    // Another page may have taken the tag since, so the entry is removed only while it still
    // points to this one.
    ControllerRegistry &registry = ControllerRegistry::instance();
    if (registry.findTagged<CreditPurchaseController>(kCreditPageTag) == this)
        registry.removeTagged<CreditPurchaseController>(kCreditPageTag);
}

// Resets the list model as well as signalling. Methods that change only the balance or the payment
// state emit updated() alone and so leave the list views undisturbed.
void CreditPurchaseController::changed()
{
    m_model->setPackages(m_packages);
    Q_EMIT updated();
}

void CreditPurchaseController::setPendingPaymentId(std::optional<QString> id)
{
    m_pendingPaymentId = std::move(id);
    Q_EMIT updated();
}

QCoro::Task<> CreditPurchaseController::loadPackages()
{
    QPointer<CreditPurchaseController> self(this);
    m_isLoading = true;
    m_hasError = false;
    // The packages of the previous load are still in the model at this point; they are replaced by
    // the answer, or cleared if the load fails.
    changed();
    try {
        if (useV2Api()) {
            const QList<QVariantMap> elements = co_await locator().get<V2AiAssistantService>().fetchCreditPackages();
            if (!self)
                co_return;
            m_packages = offeredPackages(elements);
            m_hasError = false;
        } else {
            // Packages are fetched only in v2 mode, so the other mode ends in the error state with
            // an empty list.
            m_packages.clear();
            m_hasError = true;
        }
    } catch (...) {
        logInfo(QStringLiteral("[Credit] packages failed: ") + describeException(std::current_exception()));
        if (!self)
            co_return;
        m_hasError = true;
        m_packages.clear();
    }
    m_isLoading = false;
    changed();
}

QCoro::Task<> CreditPurchaseController::refreshBalance()
{
    QPointer<CreditPurchaseController> self(this);
    qint64 balance = 0;
    try {
        if (useV2Api()) {
            // The balance is read from the local store, so the sync has to finish first.
            co_await V2AuthService::syncSubscription();
            bool ok = false;
            const qint64 stored = localStoreAsText(QStringLiteral("ai_tokens_remaining")).trimmed().toLongLong(&ok);
            // A negative stored number is shown as 999999 and text that does not parse as 0: "-1"
            // gives 999999, "250" gives 250.
            balance = !ok ? 0 : stored < 0 ? 999999 : stored;
        }
    } catch (...) {
        balance = 0;
    }
    if (!self)
        co_return;
    m_balance = balance;
    Q_EMIT updated();
}

// Asks for a payment, resolves its address, remembers its id and opens it. The package is taken by
// value because a reload may replace m_packages while the request is pending.
QCoro::Task<> CreditPurchaseController::purchase(CreditPackage package)
{
    // One purchase runs at a time. The id set below serves as the lock and stays set until the
    // payment page was opened or the attempt failed.
    if (m_purchasingPackageId)
        co_return;
    QPointer<CreditPurchaseController> self(this);
    m_selectedPackage = package;
    m_purchasingPackageId = package.id;
    Q_EMIT updated();
    try {
        const QVariantMap answer = co_await locator().get<V2AiAssistantService>().purchaseCredit(package.id);
        if (!self)
            co_return;
        QString url = answer.value(QStringLiteral("payment_url")).toString();
        // Thrown to reach the handler below, so a missing address, a failed request and a page
        // that did not open all show the same message.
        if (url.isEmpty())
            throw std::runtime_error("Payment url missing");
        // Anything not starting with "http" is taken as a path on the API base. Trailing slashes
        // are cut from the base first, so a path such as "/pay/7" is joined with a single slash.
        if (!url.startsWith(QLatin1String("http"))) {
            QString base = ApiBaseUrlResolver::resolve();
            while (base.endsWith(QLatin1Char('/')))
                base.chop(1);
            url = base + url;
        }
        const QString paymentId = answer.value(QStringLiteral("payment_id")).toString();
        // Remembered before the payment page opens, so the check on resume has an id to ask about.
        // The signal for it is the updated() at the end.
        m_pendingPaymentId = paymentId.isEmpty() ? std::nullopt : std::optional<QString>(paymentId);
        if (!paymentId.isEmpty())
            startDetached(savePendingCreditPayment(paymentId), QStringLiteral("savePendingCreditPayment"));
        // The page is on the current API base: it passes when the API host
        // policy allows that base; anything else takes the safe-link test.
        const QUrl target(url);
        const QUrl apiBase(ApiBaseUrlResolver::resolve());
        bool opened = false;
        // QUrl::port() is -1 when no port is written, so a target that spells out the default port
        // does not match a base that omits it and takes the other branch.
        if (target.scheme() == apiBase.scheme() && target.host() == apiBase.host() && target.port() == apiBase.port()
            && NetworkSecurityPolicy::isAllowedUri(target)) {
            UrlLauncher *launcher = findSeam<UrlLauncher>();
            opened = launcher && launcher->launch(target);
        } else {
            opened = co_await openSafeExternalUrl(url, true);
        }
        if (!opened)
            throw std::runtime_error("the payment page did not open");
    } catch (...) {
        logInfo(QStringLiteral("[Credit] purchase failed: ") + describeException(std::current_exception()));
        MySnackBar::showMessage(QStringLiteral("❌ خطا"), QStringLiteral("خطایی در باز کردن صفحه پرداخت رخ داد."));
    }
    if (!self)
        co_return;
    // Reached after success and failure alike; while the id stays set, buy() and purchase() refuse
    // to start.
    m_purchasingPackageId.reset();
    Q_EMIT updated();
}

// Polls the payment until it is paid, has failed or the attempts run out. A missing status counts
// as undecided and leads to another attempt. When the attempts run out the id is kept, so a later
// resume or refresh can ask again.
QCoro::Task<bool> CreditPurchaseController::checkPendingPayment()
{
    QPointer<CreditPurchaseController> self(this);
    std::optional<QString> id = m_pendingPaymentId ? std::optional<QString>(m_pendingPaymentId->trimmed())
                                                   : readPendingCreditPayment();
    // With no id in memory or in the store there is nothing to poll here, so the result is that of
    // checkStoredCreditPayment().
    if (!id || id->isEmpty())
        co_return co_await checkStoredCreditPayment(1);
    for (int attempt = 1; attempt <= pageCheckAttempts; ++attempt) {
        const std::optional<PaymentReturnStatus> status = co_await fetchPaymentReturnStatus(*id);
        if (!self)
            co_return false;
        if (status && status->isPaid()) {
            // The credit is applied before the id is forgotten: if applying it throws, the id
            // remains and the payment can be checked again.
            co_await applyAiCreditReturn(*status);
            if (!self)
                co_return false;
            setPendingPaymentId(std::nullopt);
            co_await clearPendingCreditPayment();
            co_await refreshBalance();
            if (!self)
                co_return false;
            // Without a count in the status, the message falls back on m_balance, which is why
            // refreshBalance() is awaited above and not detached.
            const qint64 n = status->aiTokensRemaining.value_or(m_balance);
            MySnackBar::showMessage(QStringLiteral("✅ پرداخت موفق"),
                                    QStringLiteral("توکن‌های خریداری‌شده اضافه شد. موجودی: ") + QString::number(n)
                                        + QStringLiteral(" توکن"));
            co_return true;
        }
        // A failed payment is final, so its id is dropped and no further attempt is made.
        if (status && status->isFailed()) {
            setPendingPaymentId(std::nullopt);
            co_await clearPendingCreditPayment();
            co_return false;
        }
        // The pause lies between attempts only, so the last one returns without waiting.
        if (attempt < pageCheckAttempts)
            co_await Clock::instance().delay(2000);
        if (!self)
            co_return false;
    }
    co_return false;
}

void CreditPurchaseController::retry() { startDetached(loadPackages(), QStringLiteral("CreditPurchaseController.loadPackages")); }

void CreditPurchaseController::buy(int index)
{
    // Ignored while a purchase is running, or when the index no longer fits the list after a
    // reload.
    if (m_purchasingPackageId || index < 0 || index >= m_packages.size())
        return;
    startDetached(purchase(m_packages.at(index)), QStringLiteral("CreditPurchaseController.purchase"));
}

void CreditPurchaseController::startPendingCheck()
{
    startDetached(checkPendingPayment(), QStringLiteral("CreditPurchaseController.checkPendingPayment"));
}

// Shows a dialog while the pending payment and then the stored one are checked, whatever the first
// check returned. The closing balance refresh is detached, so the dialog does not wait for it.
QCoro::Task<> CreditPurchaseController::refreshSequence()
{
    QPointer<CreditPurchaseController> self(this);
    OverlayHost *host = locator().find<OverlayHost>();
    QVariantMap properties;
    properties.insert(QStringLiteral("message"), QStringLiteral("در حال به‌روزرسانی موجودی…"));
    // 0 stands for no dialog, in which case the checks still run and the close is skipped.
    const int dialogId = host ? host->openDialog(QStringLiteral("CreditBalanceDialog"), properties) : 0;
    co_await checkPendingPayment();
    co_await checkStoredCreditPayment(3);
    if (self)
        startDetached(refreshBalance(), QStringLiteral("CreditPurchaseController.refreshBalance"));
    // The host may have been removed or replaced during the checks, so its pointer is used only if
    // the lookup still returns the same one.
    if (host && dialogId && locator().find<OverlayHost>() == host)
        host->close(dialogId);
}

void CreditPurchaseController::refreshFromCard()
{
    startDetached(refreshSequence(), QStringLiteral("CreditPurchaseController.refresh"));
}

void CreditPurchaseController::showInfo()
{
    // Without a registered presenter the request has no effect.
    if (DialogPresenter *presenter = findSeam<DialogPresenter>())
        startDetached(presenter->showDialog(QStringLiteral("CreditInfoDialog"), {}), QStringLiteral("credit info"));
}
