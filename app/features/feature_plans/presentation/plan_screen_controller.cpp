/*
 * Drives the plans page and the payment result: it loads the catalogue, groups it by duration,
 * lays renewal offers and discount codes over the prices, and publishes finished card rows through
 * a list model. Plans are held by value in three places (m_plans, the duration groups and the
 * shown m_planModel), so a price change goes into the first two and showSelectedDuration then
 * copies the group into the third. After that buildPriceTiers must run before refreshView, because
 * cardRow reads the tiers. Coroutines hold a QPointer to the controller, which may be destroyed
 * while they wait.
 */
#include "app/features/feature_plans/presentation/plan_screen_controller.h"

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"
#include "app/core/api/lunaveo_api_client.h"
#include "app/core/api/subscription_payload.h"
#include "app/core/api/v2_auth_service.h"
#include "app/core/config/api_mode.h"
#include "app/core/models/user_login_params.h"
#include "app/core/resources/data_state.h"
#include "app/core/services/local_store.h"
#include "app/core/services/seams_session.h"
#include "app/core/services/store_access_gate_headers.h"
#include "app/core/services/stored_keys.h"
#include "app/core/services/user_info_service.h"
#include "app/core/utils/flexible_date.h"
#include "app/core/utils/persian_digits.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_plans/data/plan_data_layer.h"
#include "app/features/feature_plans/payment/plan_payment_launcher.h"
#include "app/features/feature_plans/presentation/plan_rules.h"

#include <QJsonObject>
#include <QPointer>

#include <cmath>

namespace {
const QString kHasDirectDownloadKey = QStringLiteral("has_direct_download");

// Keeps JSON null apart from empty text: null gives nullopt, so a caller can try another key or
// leave a price alone, while "" stays a present value. A numeric field comes out as text, which is
// the form the plan prices are held in.
std::optional<QString> planTextAt(const QVariantMap &map, const QString &key)
{
    const QVariant value = map.value(key);
    if (JsonValue::kindOf(value) == JsonValue::Kind::Null)
        return std::nullopt;
    return value.toString();
}

// The flag may be in the store as a real boolean or as the text "true", and both forms count.
bool storedFlagOrTrueText(const QString &key)
{
    const QVariant value = localStoreRead(key);
    return isBooleanTrue(value) || value.toString() == QLatin1String("true");
}

// A JSON number, else a text holding a number.
std::optional<double> offerNumber(const QVariant &value, bool textToo)
{
    if (JsonValue::isNumber(value))
        return value.toDouble();
    if (textToo && JsonValue::kindOf(value) == JsonValue::Kind::Text)
        return readPlainDecimal(value.toString());
    return std::nullopt;
}

QJsonObject discountBody(const QString &code, const QString &planId, qint64 stackBase)
{
    QJsonObject body;
    body.insert(QStringLiteral("code"), code);
    body.insert(QStringLiteral("plan_id"), planId);
    // The amount is sent just when it is positive. stackBaseAmountFor answers 0 when it finds no
    // usable price, and the request then goes out without the field.
    if (stackBase > 0)
        body.insert(QStringLiteral("stack_base_amount"), stackBase);
    return body;
}

// One validation; any failure is no answer.
QCoro::Task<std::optional<QVariantMap>> validateDiscountFor(QString code, QString planId, qint64 stackBase)
{
    // A plan without an id can't be validated, so it gets no request and counts as no answer.
    if (planId.isEmpty())
        co_return std::nullopt;
    try {
        const QJsonObject body = discountBody(code, planId, stackBase);
        LunaveoApiClient &client = locator().get<LunaveoApiClient>();
        const HttpResponse response = co_await client.post(QStringLiteral("/discounts/validate"), body);
        if (JsonValue::kindOf(response.data) == JsonValue::Kind::Map)
            co_return response.data.toMap();
    } catch (...) {
        // The exception stops here so that one failed request leaves the rest of the batch in
        // applyDiscountCode usable.
        logInfo(QStringLiteral("[Plans] discount validation failed: ") + describeException(std::current_exception()));
    }
    co_return std::nullopt;
}

QString priceLineText(double value) { return QString::number(wholeOf(value)); }
} // namespace

// --- List model ----------------------------------------------------------

int PlanListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant PlanListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // The role name doubles as the key into the row map, so the strings in roleNames and the keys
    // cardRow inserts must stay equal. A mismatch shows up as an empty value in the view, not as
    // an error.
    return m_rows.at(index.row()).value(QString::fromLatin1(roleNames().value(role)));
}

QHash<int, QByteArray> PlanListModel::roleNames() const
{
    return {{TitleRole, "title"},           {FeaturedRole, "featured"},
            {CurrentPlanRole, "currentPlan"}, {FeatureLinesRole, "featureLines"},
            {PriceModeRole, "priceMode"},   {StruckPricesRole, "struckPrices"},
            {FinalPriceRole, "finalPrice"}, {PillsRole, "pills"},
            {HasAddonRole, "hasAddon"},     {AddonActiveRole, "addonActive"},
            {AddonPriceRole, "addonPrice"}, {AddonFullPriceRole, "addonFullPrice"},
            {AddonProratedRole, "addonProrated"}, {AddonLastLineRole, "addonLastLine"},
            {AddonButtonRole, "addonButton"}, {PlanIndexRole, "planIndex"}};
}

void PlanListModel::setRows(QList<QVariantMap> rows)
{
    // The rows are replaced as a whole, with no comparison of old and new, so views rebuild their
    // items on each refresh. The swap has to sit between the two reset calls for attached views to
    // stay consistent.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// --- Controller ----------------------------------------------------------

PlanScreenController::PlanScreenController(std::shared_ptr<PlanUseCase> planUseCase, QObject *parent)
    : QObject(parent), m_planUseCase(std::move(planUseCase)), m_listModel(new PlanListModel(this))
{
}

PlanScreenController::~PlanScreenController() { m_closed = true; }

void PlanScreenController::onInit()
{
    // Two independent tasks: neither waits for the other, so the premium state may settle before
    // or after the catalogue appears. This check is the audible one and may show the
    // expired-subscription message.
    startDetached(checkSubscriptionActive(), QStringLiteral("PlanScreenController.checkSubscriptionActive"));
    startDetached(getPlans(), QStringLiteral("PlanScreenController.getPlans"));
}

// From here on refreshView and setPageStatus do nothing, and the waiting loaders stop at their
// next check of the flag.
void PlanScreenController::onClose() { m_closed = true; }

void PlanScreenController::refreshView()
{
    if (m_closed)
        return;
    // The rows are replaced before the signal goes out, so a listener of updated() reads a list
    // that already matches the other properties.
    m_listModel->setRows(cardRows());
    Q_EMIT updated();
}

void PlanScreenController::setPageStatus(PageStatus status)
{
    if (!m_closed)
        m_pageStatus = status;
}

QCoro::Task<> PlanScreenController::getPlans()
{
    if (m_closed)
        co_return;
    QPointer<PlanScreenController> self(this);
    setPageStatus(PageStatus::loading);
    refreshView();
    try {
        const DataState<PlanModel> answer = co_await m_planUseCase->getPlans(false);
        // The order matters: self is tested first because m_closed may be read only while the
        // object still exists. The same pair guards the other waits in this class.
        if (!self || m_closed)
            co_return;
        if (answer.isSuccess()) {
            const PlanModel model = *answer.data();
            takeCatalogue(model, model.data.value_or(QList<PlanData>()));
            // m_durations is sorted upwards, so index 0 opens the page on the shortest duration.
            if (!m_closed)
                m_selectedDurationIndex = 0;
            if (!m_durations.isEmpty())
                m_planModel.data = plansOfSelectedDuration();
            // The snapshot must be taken while the prices are still the catalogue's own.
            // buildPriceTiers measures discounts from it, and restoreBasePrices goes back to it
            // after offers or codes have overwritten the plans.
            captureBasePrices();
            buildPriceTiers();
            setPageStatus(PageStatus::success);
            // The catalogue is shown before the subscription request starts, so a slow or failing
            // sync doesn't hold the page in its loading state. The sync refreshes the cards again
            // when it has something to add.
            refreshView();
            co_await syncSubscriptionContext(hasSignedInUser());
            if (!self)
                co_return;
        } else {
            MySnackBar::showTitled(QStringLiteral("خطا"), QStringLiteral("خطا در دریافت اطلاعات پلن‌ها"));
            setPageStatus(PageStatus::error);
        }
    } catch (...) {
        logInfo(QStringLiteral("PlanScreenController.getPlans failed: ") + describeException(std::current_exception()));
        if (!self)
            co_return;
        setPageStatus(PageStatus::error);
    }
    refreshView();
}

void PlanScreenController::retry() { startDetached(getPlans(), QStringLiteral("PlanScreenController.getPlans")); }

void PlanScreenController::takeCatalogue(PlanModel model, QList<PlanData> list)
{
    // The list is passed separately so that a missing one becomes an empty list. The shown model
    // then holds the whole catalogue until the caller narrows it to the selected duration.
    model.data = list;
    m_plans = list;
    m_planModel = model;
    groupByDuration();
}

void PlanScreenController::groupByDuration()
{
    m_plansByDuration.clear();
    m_durations.clear();
    for (const PlanData &plan : m_plans) {
        bool ok = false;
        int days = plan.planTimeDay.value_or(QStringLiteral("30")).toInt(&ok);
        // An absent or unreadable duration joins the 30-day group, so such a plan stays reachable
        // through the selector: "90" gives 90, and "abc" gives 30.
        if (!ok)
            days = 30;
        auto it = std::find_if(m_plansByDuration.begin(), m_plansByDuration.end(),
                               [days](const auto &group) { return group.first == days; });
        if (it == m_plansByDuration.end())
            m_plansByDuration.append({days, {plan}});
        else
            it->second.append(plan);
    }
    for (const auto &group : m_plansByDuration)
        m_durations.append(group.first);
    // Just the list of durations is sorted, while the groups keep the order in which the catalogue
    // first names them. An index into m_durations is therefore no index into m_plansByDuration,
    // and groups have to be looked up by their number of days.
    std::sort(m_durations.begin(), m_durations.end());
}

void PlanScreenController::selectDuration(int index)
{
    // An index outside the list is ignored and the present selection stays. The index counts
    // positions in durationLabels, which follows m_durations.
    if (index < 0 || index >= m_durations.size())
        return;
    m_selectedDurationIndex = index;
    m_planModel.data = plansOfSelectedDuration();
    refreshView();
}

QList<PlanData> PlanScreenController::plansOfSelectedDuration() const
{
    // With no durations, or no group for the selected one, the whole list is the fallback.
    // showSelectedDuration differs: it leaves the shown list alone in the first case and clears it
    // in the second.
    if (m_durations.isEmpty())
        return m_plans;
    const int days = selectedDurationDays();
    for (const auto &group : m_plansByDuration) {
        if (group.first == days)
            return group.second;
    }
    return m_plans;
}

int PlanScreenController::selectedDurationDays() const
{
    if (m_durations.isEmpty())
        return 30;
    // value() with a default makes a stale index harmless: it falls back to the shortest duration
    // instead of reading past the end.
    return m_durations.value(m_selectedDurationIndex, m_durations.first());
}

void PlanScreenController::showSelectedDuration()
{
    if (m_durations.isEmpty())
        return;
    const int days = selectedDurationDays();
    for (const auto &group : m_plansByDuration) {
        if (group.first == days) {
            m_planModel.data = group.second;
            return;
        }
    }
    m_planModel.data.reset();
}

QStringList PlanScreenController::durationLabels() const
{
    QStringList labels;
    for (int days : m_durations)
        labels.append(durationGroupLabel(days));
    return labels;
}

// --- Price lines ---------------------------------------------------------

void PlanScreenController::captureBasePrices()
{
    m_basePrices.clear();
    for (const PlanData &plan : m_plans) {
        const QString id = plan.id.value_or(QString()).trimmed();
        // The trimmed id is the key here and in the tier and discount lookups. A plan without an
        // id gets no snapshot, so restoreBasePrices leaves its prices as they are.
        if (!id.isEmpty())
            m_basePrices.insert(id, {plan.planPrice, plan.planPriceOff});
    }
}

void PlanScreenController::restoreBasePrices()
{
    // Both prices go back because a renewal offer can overwrite both, while a discount code
    // touches the discounted one alone. The groups own separate copies and need their own pass;
    // the shown list is brought up to date by showSelectedDuration afterwards.
    auto restore = [this](QList<PlanData> &list) {
        for (PlanData &plan : list) {
            const QString id = plan.id.value_or(QString()).trimmed();
            if (m_basePrices.contains(id)) {
                plan.planPrice = m_basePrices.value(id).first;
                plan.planPriceOff = m_basePrices.value(id).second;
            }
        }
    };
    restore(m_plans);
    for (auto &group : m_plansByDuration)
        restore(group.second);
}

QString PlanScreenController::offerLabel() const
{
    const bool admin = m_renewalOffer
                       && m_renewalOffer->value(QStringLiteral("source")).toString() == QLatin1String("admin_assigned");
    return admin ? QStringLiteral("تخفیف ویژه") : QStringLiteral("تخفیف خودکار تمدید");
}

std::optional<double> PlanScreenController::renewalFinalPriceFor(const QString &id) const
{
    if (!m_renewalOffer)
        return std::nullopt;
    const QVariant prices = m_renewalOffer->value(QStringLiteral("plan_prices"));
    if (JsonValue::kindOf(prices) != JsonValue::Kind::List)
        return std::nullopt;
    // Malformed entries are skipped, and the first entry with this plan id decides: if it has no
    // final price, the search ends without a result. The comparison is on text, so a numeric
    // plan_id can match too. Callers pass the id already trimmed.
    for (const QVariant &entry : prices.toList()) {
        if (JsonValue::kindOf(entry) != JsonValue::Kind::Map)
            continue;
        const QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("plan_id")).toString() != id)
            continue;
        const std::optional<QString> finalPrice = planTextAt(map, QStringLiteral("final_price"));
        if (!finalPrice)
            return std::nullopt;
        return readPlainDecimal(finalPrice);
    }
    return std::nullopt;
}

void PlanScreenController::buildPriceTiers()
{
    m_priceTiers.clear();
    for (const PlanData &plan : m_plans) {
        const QString id = plan.id.value_or(QString()).trimmed();
        if (id.isEmpty())
            continue;
        const auto stored = m_basePrices.find(id);
        // The captured catalogue price comes first because applyRenewalOfferPrices may have
        // replaced plan.planPrice. Without it the percentages would be measured from the offer's
        // own list price.
        const QString baseText = stored != m_basePrices.end() && stored->first
                                     ? *stored->first
                                     : plan.planPrice.value_or(QStringLiteral("0"));
        const double base = readPlainDecimal(baseText).value_or(0);
        const std::optional<QString> finalText =
            plan.planPriceOff ? plan.planPriceOff : (plan.planPrice ? plan.planPrice : std::optional<QString>(baseText));
        // An unreadable final price falls back to the base, which makes the plan count as not
        // discounted.
        const double finalPrice = readPlainDecimal(finalText).value_or(base);
        // Lines are printed as whole numbers, so a gap of half a unit or less is not treated as a
        // discount. Otherwise a struck price could stand beside an identical final one.
        const bool discounted = finalPrice < base - 0.5;
        const std::optional<double> renewal = renewalFinalPriceFor(id);

        QList<PlanPriceTier> lines;
        if (base > 0 && discounted)
            lines.append({priceLineText(base), QStringLiteral("قیمت اصلی"), std::nullopt});
        // The renewal price gets its own line when a code has pushed the final price away from it.
        // With base 200000, renewal 150000 and a code giving 120000, the lines are 200000, 150000
        // (25 percent) and 120000 (40 percent). Without the code the final price is 150000 itself,
        // and the last block prints it under the offer's label.
        if (renewal && *renewal < base - 0.5 && std::abs(*renewal - finalPrice) > 0.5)
            lines.append({priceLineText(*renewal), offerLabel(), percentOff(base, *renewal)});
        if (discounted) {
            QString label;
            const QString code = m_appliedDiscountCode.value_or(QString());
            // A code labels just the plans it was validated for. For other discounted plans the
            // label comes from the renewal offer if there is one, and from the neutral "final
            // price" text if not.
            if (!code.isEmpty() && m_discountedPlanIds.contains(id))
                label = QStringLiteral("کد ") + code;
            else if (!m_renewalOffer)
                label = QStringLiteral("قیمت نهایی");
            else
                label = offerLabel();
            lines.append({priceLineText(finalPrice), label, percentOff(base, finalPrice)});
        }
        // A plan without a discount still gets one line, with no label and no percentage. The list
        // is therefore not empty for a plan with an id, and its last line is the price to pay,
        // which cardRow relies on.
        if (lines.isEmpty())
            lines.append({priceLineText(finalPrice > 0 ? finalPrice : base), std::nullopt, std::nullopt});
        m_priceTiers.insert(id, lines);
    }
}

// --- Quiet reload and direct download ------------------------------------

QCoro::Task<> PlanScreenController::_reloadPlansQuietly()
{
    // The page status is left alone throughout, so the cards stay visible during the request, and
    // a failure leaves the earlier catalogue in place.
    QPointer<PlanScreenController> self(this);
    try {
        const DataState<PlanModel> answer = co_await m_planUseCase->getPlans(true);
        if (!self || m_closed || !answer.isSuccess())
            co_return;
        const PlanModel model = *answer.data();
        const QList<PlanData> list = model.data.value_or(QList<PlanData>());
        // An empty answer doesn't wipe a catalogue that is already on the page.
        if (list.isEmpty() && !m_plans.isEmpty())
            co_return;
        takeCatalogue(model, list);
        // The user's duration is kept by position. If the new catalogue has fewer durations, the
        // selection returns to the first.
        if (m_selectedDurationIndex >= m_durations.size())
            m_selectedDurationIndex = 0;
        m_planModel.data = plansOfSelectedDuration();
        // Fresh plans arrive without the local add-on marks, so these are set again before the
        // group is copied into the shown list.
        markAddonsActive();
        showSelectedDuration();
        buildPriceTiers();
        refreshView();
    } catch (...) {
        logInfo(QStringLiteral("PlanScreenController._reloadPlansQuietly failed: ")
                + describeException(std::current_exception()));
    }
}

void PlanScreenController::readStoredDirectDownload()
{
    // This can raise the flag but not lower it. It lets a stored entitlement count before the
    // server has answered; applySubscriptionCapabilities then sets the value either way.
    if (storedFlagOrTrueText(kHasDirectDownloadKey))
        m_hasDirectDownload = true;
}

void PlanScreenController::applySubscriptionCapabilities(const QVariantMap &payload)
{
    const QVariant capabilities = payload.value(QStringLiteral("capabilities"));
    // A payload without a capabilities map means no direct download. This also takes back a flag
    // that readStoredDirectDownload had raised, and drops the old expiry with it.
    if (JsonValue::kindOf(capabilities) != JsonValue::Kind::Map) {
        m_hasDirectDownload = false;
        m_directDownloadExpiry.reset();
        return;
    }
    const QVariantMap map = capabilities.toMap();
    QVariant flag = map.value(QStringLiteral("direct_download"));
    // The snake_case key is tried first and the camelCase one when it is null. The expiry below
    // follows the same order.
    if (JsonValue::kindOf(flag) == JsonValue::Kind::Null)
        flag = map.value(QStringLiteral("directDownload"));
    m_hasDirectDownload = isBooleanTrue(flag);
    std::optional<QString> expiry = planTextAt(map, QStringLiteral("direct_download_expires_at"));
    if (!expiry)
        expiry = planTextAt(map, QStringLiteral("directDownloadExpiresAt"));
    // Formatted once here, so cardRow can append it as it stands. An unreadable date becomes
    // absent, and the card then says active without a date.
    m_directDownloadExpiry = formatExpiryDate(expiry);
}

void PlanScreenController::markAddonsActive()
{
    // Marks are set but not cleared here: without the entitlement the plans keep what the
    // catalogue said about their add-on.
    if (!m_hasDirectDownload)
        return;
    auto mark = [](QList<PlanData> &list) {
        for (PlanData &plan : list) {
            if (plan.admAddon) {
                plan.admAddon->alreadyActive = true;
                plan.admAddon->canPurchase = false;
            }
        }
    };
    mark(m_plans);
    for (auto &group : m_plansByDuration)
        mark(group.second);
    // The shown list is a copy as well, and may be the whole catalogue instead of one group, so it
    // is marked in its own right.
    if (m_planModel.data)
        mark(*m_planModel.data);
}

QCoro::Task<> PlanScreenController::recheckAfterResume()
{
    QPointer<PlanScreenController> self(this);
    // Up to three syncs with a pause of retryGapMs before the second and third, ending as soon as
    // direct download appears. syncSubscriptionContext handles its own failures, so a failed round
    // simply leads to the next one.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        if (!self || m_closed)
            co_return;
        if (attempt > 1) {
            co_await Clock::instance().delay(retryGapMs);
            if (!self || m_closed)
                co_return;
        }
        co_await syncSubscriptionContext(true);
        if (!self)
            co_return;
        if (m_hasDirectDownload)
            co_return;
    }
}

void PlanScreenController::startRecheckAfterResume()
{
    startDetached(recheckAfterResume(), QStringLiteral("PlanScreenController.recheckAfterResume"));
}

bool PlanScreenController::hasSignedInUser()
{
    // Either identity is enough, and text made of blanks counts as none.
    return !localStoreAsText(StoredKeys::v2UserId).trimmed().isEmpty()
           || !localStoreAsText(StoredKeys::userTag).trimmed().isEmpty();
}

QPainterPath PlanScreenController::drawStar(const QSizeF &size)
{
    const double w = size.width();
    // The height isn't used: the star fills a square whose side is the width. For width 20 the
    // centre is (10, 10), the outer radius 10 and the inner one 4.
    const double r = w / 2;
    QPainterPath path;
    path.moveTo(w, r);
    const double step = 2 * M_PI / 5;
    // Each turn adds an outer point and, 36 degrees further on, an inner one; the step between
    // outer points is 72 degrees. For width 20 the first pair is (20, 10) and about (13.2, 12.4).
    for (double angle = 0; angle < 2 * M_PI; angle += step) {
        path.lineTo(r + r * std::cos(angle), r + r * std::sin(angle));
        path.lineTo(r + (r / 2.5) * std::cos(angle + M_PI / 5), r + (r / 2.5) * std::sin(angle + M_PI / 5));
    }
    path.closeSubpath();
    return path;
}

// --- Discount codes ------------------------------------------------------

QCoro::Task<bool> PlanScreenController::submitDiscountCode(QString input)
{
    const QString code = input.trimmed();
    if (code.isEmpty()) {
        MySnackBar::showTitled(QStringLiteral("خطا"), QStringLiteral("کد تخفیف را وارد کنید."));
        co_return false;
    }
    // These checks come before the busy flag is set, so a refusal returns with its message and no
    // state to undo.
    if (!m_planModel.isIranPricing()) {
        MySnackBar::showTitled(QStringLiteral("توجه"),
                               QStringLiteral("کد تخفیف فقط برای کاربران داخل ایران قابل استفاده است."));
        co_return false;
    }
    if (blocksManualCodes()) {
        MySnackBar::showTitled(QStringLiteral("توجه"),
                               QStringLiteral("تخفیف خودکار برای شما فعال است و امکان وارد کردن کد دیگر وجود ندارد."));
        co_return false;
    }
    if (!useV2Api()) {
        MySnackBar::showTitled(QStringLiteral("خطا"), QStringLiteral("کد تخفیف در این نسخه پشتیبانی نمی‌شود."));
        co_return false;
    }
    QPointer<PlanScreenController> self(this);
    m_isApplyingDiscount = true;
    refreshView();
    bool applied = false;
    std::exception_ptr error;
    try {
        co_await Clock::instance().delay(0);
        if (self)
            applied = co_await applyDiscountCode(code, true);
    } catch (...) {
        // The exception is kept and thrown again further down, so that the busy flag is cleared on
        // the failing path too. Left set, it would make submitDiscount and removeDiscount ignore
        // the user from then on.
        error = std::current_exception();
    }
    if (self) {
        m_isApplyingDiscount = false;
        refreshView();
    }
    if (error)
        std::rethrow_exception(error);
    co_return applied;
}

double PlanScreenController::stackBaseAmountFor(const PlanData &plan) const
{
    // The code is stacked on the price the user would otherwise pay: a positive renewal price
    // first, then the discounted price, then the list price. A renewal price of 150000 wins even
    // if planPriceOff says 180000. Zero means that no price could be read.
    const std::optional<double> renewal = renewalFinalPriceFor(plan.id.value_or(QString()).trimmed());
    if (renewal && *renewal > 0)
        return *renewal;
    const double off = readPlainDecimal(plan.planPriceOff).value_or(0);
    if (off > 0)
        return off;
    return readPlainDecimal(plan.planPrice).value_or(0);
}

QCoro::Task<bool> PlanScreenController::applyDiscountCode(QString code, bool showMessages)
{
    QPointer<PlanScreenController> self(this);
    try {
        co_await locator().get<LunaveoApiClient>().init();
        if (!self)
            co_return false;
        // Just the selected duration is validated, so m_discountedPlanIds covers those plans and
        // no others. The list is a copy, so a catalogue reload during the wait can't shift it
        // against the answers.
        const QList<PlanData> targets = plansOfSelectedDuration();
        // All validations start at once; each answers nothing on failure.
        std::vector<QCoro::Task<std::optional<QVariantMap>>> pending;
        for (const PlanData &plan : targets)
            pending.push_back(validateDiscountFor(code, plan.id.value_or(QString()).trimmed(),
                                                  wholeOf(stackBaseAmountFor(plan))));
        QList<std::optional<QVariantMap>> answers;
        // The tasks are awaited in the order they were created, whichever finishes first, so
        // answers[i] belongs to targets[i].
        for (auto &task : pending)
            answers.append(co_await std::move(task));
        if (!self || m_closed)
            co_return false;

        std::optional<QString> lastReason;
        QString appliedCode;
        QSet<QString> counted;
        QHash<QString, QString> finalAmounts;
        for (int i = 0; i < answers.size(); ++i) {
            if (!answers[i])
                continue;
            const QVariantMap &answer = *answers[i];
            if (!isBooleanTrue(answer.value(QStringLiteral("valid")))) {
                // Each refusal replaces the one before, so if no plan accepts the code, the
                // message gives the reason of the last refused plan.
                lastReason = planTextAt(answer, QStringLiteral("reason"));
                continue;
            }
            appliedCode = planTextAt(answer, QStringLiteral("code")).value_or(code.toUpper());
            const QString id = targets[i].id.value_or(QString()).trimmed();
            // The amount may be missing from a valid answer. The plan then still counts as covered
            // by the code, but its price stays as it was.
            if (const auto amount = planTextAt(answer, QStringLiteral("final_amount")))
                finalAmounts.insert(id, *amount);
            counted.insert(id);
        }
        // One accepted plan is enough for success. With none, the method leaves before changing
        // anything, so an earlier code and its prices remain in force.
        if (counted.isEmpty()) {
            if (showMessages)
                MySnackBar::showTitled(QStringLiteral("کد تخفیف"), discountReasonText(lastReason));
            co_return false;
        }
        // Plans are matched by id because the lists may have been replaced while the answers were
        // on their way. Just the discounted price is written; the list price stays as the base for
        // the percentages.
        auto setOff = [&finalAmounts](QList<PlanData> &list) {
            for (PlanData &plan : list) {
                const QString id = plan.id.value_or(QString()).trimmed();
                if (finalAmounts.contains(id))
                    plan.planPriceOff = finalAmounts.value(id);
            }
        };
        setOff(m_plans);
        for (auto &group : m_plansByDuration)
            setOff(group.second);
        // The code and its plan ids must be stored before buildPriceTiers runs, because the tier
        // labels are chosen from them.
        m_appliedDiscountCode = appliedCode;
        m_discountedPlanIds = counted;
        showSelectedDuration();
        buildPriceTiers();
        if (showMessages)
            MySnackBar::showTitled(QStringLiteral("موفق"), m_renewalOffer
                                                               ? QStringLiteral("کد تخفیف روی تخفیف تمدید هم اعمال شد.")
                                                               : QStringLiteral("کد تخفیف اعمال شد."));
        refreshView();
        co_return true;
    } catch (...) {
        logInfo(QStringLiteral("PlanScreenController: applyDiscountCode failed: ")
                + describeException(std::current_exception()));
        if (showMessages)
            MySnackBar::showTitled(QStringLiteral("خطا"), QStringLiteral("اعتبارسنجی کد تخفیف ناموفق بود."));
    }
    co_return false;
}

QString PlanScreenController::discountReasonText(const std::optional<QString> &reason)
{
    static const QHash<QString, QString> texts = {
        {QStringLiteral("CODE_NOT_FOUND"), QStringLiteral("کد تخفیف یافت نشد.")},
        {QStringLiteral("CODE_EXPIRED_OR_INACTIVE"), QStringLiteral("کد تخفیف منقضی شده یا غیرفعال است.")},
        {QStringLiteral("CODE_NOT_FOR_USER"), QStringLiteral("این کد برای حساب شما نیست.")},
        {QStringLiteral("CODE_NOT_APPLICABLE_TO_PLAN"),
         QStringLiteral("این کد برای پلن‌های انتخابی شما قابل استفاده نیست.")},
        {QStringLiteral("CODE_ALREADY_USED"), QStringLiteral("شما قبلاً از این کد استفاده کرده‌اید.")},
        {QStringLiteral("PLAN_NOT_FOUND"), QStringLiteral("پلن انتخابی یافت نشد.")},
        {QStringLiteral("PLAN_ID_REQUIRED"), QStringLiteral("پلن انتخاب نشده است.")},
    };
    // A missing reason, or one outside the table, ends in the general invalid-code text.
    return texts.value(reason.value_or(QString()), QStringLiteral("کد تخفیف معتبر نیست."));
}

QCoro::Task<> PlanScreenController::reapplyDiscountCode()
{
    const QString code = m_appliedDiscountCode.value_or(QString()).trimmed();
    // Runs silently, since the user didn't ask for it. If the new validation fails, the stored
    // code and its plan ids are left as they were.
    if (!code.isEmpty())
        co_await applyDiscountCode(code, false);
}

QCoro::Task<> PlanScreenController::removeDiscountCode()
{
    // The code is forgotten first so that the rebuilt tiers no longer carry its label. Restoring
    // the base prices also undoes the renewal offer, so an active offer has to be laid over them
    // again. applyRenewalOfferPrices rebuilds the tiers itself, which is why the other branch
    // alone calls buildPriceTiers.
    m_appliedDiscountCode.reset();
    m_discountedPlanIds.clear();
    restoreBasePrices();
    showSelectedDuration();
    if (!m_renewalOffer)
        buildPriceTiers();
    else
        applyRenewalOfferPrices();
    refreshView();
    co_return;
}

std::optional<QString> PlanScreenController::discountCodeFor(const PlanData &plan) const
{
    const QString code = m_appliedDiscountCode.value_or(QString()).trimmed();
    // A purchase gets the code just for a plan that accepted it; for other plans the code stays
    // behind, even while it is active on the page.
    if (code.isEmpty() || !m_discountedPlanIds.contains(plan.id.value_or(QString()).trimmed()))
        return std::nullopt;
    return code;
}

// --- Renewal offer -------------------------------------------------------

QCoro::Task<> PlanScreenController::applyRenewalOffer(QVariantMap payload)
{
    const QVariant offer = payload.value(QStringLiteral("renewal_offer"));
    // A payload without an offer leaves the present one in place.
    if (JsonValue::kindOf(offer) != JsonValue::Kind::Map)
        co_return;
    QPointer<PlanScreenController> self(this);
    m_renewalOffer = offer.toMap();
    m_renewalOfferCode = planTextAt(*m_renewalOffer, QStringLiteral("code"));
    // The offer's prices go in before the code is validated again, because stackBaseAmountFor
    // takes the renewal price as the amount the code is stacked on.
    applyRenewalOfferPrices();
    if (!m_appliedDiscountCode.value_or(QString()).isEmpty()) {
        co_await reapplyDiscountCode();
        if (!self)
            co_return;
    } else {
        buildPriceTiers();
    }
    refreshView();
}

void PlanScreenController::applyRenewalOfferPrices()
{
    const QVariant prices = m_renewalOffer ? m_renewalOffer->value(QStringLiteral("plan_prices")) : QVariant();
    if (JsonValue::kindOf(prices) == JsonValue::Kind::List) {
        for (const QVariant &entry : prices.toList()) {
            if (JsonValue::kindOf(entry) != JsonValue::Kind::Map)
                continue;
            const QVariantMap map = entry.toMap();
            const QString planId = map.value(QStringLiteral("plan_id")).toString();
            if (planId.isEmpty())
                continue;
            const std::optional<QString> original = planTextAt(map, QStringLiteral("original_price"));
            const std::optional<QString> finalPrice = planTextAt(map, QStringLiteral("final_price"));
            // Each price is replaced just when the offer names it, in the full list and in the
            // groups. The snapshot in m_basePrices isn't touched, so the tiers still start from
            // the catalogue price and removeDiscountCode can find its way back.
            auto apply = [&](QList<PlanData> &list) {
                for (PlanData &plan : list) {
                    if (plan.id.value_or(QString()) != planId)
                        continue;
                    if (original)
                        plan.planPrice = original;
                    if (finalPrice)
                        plan.planPriceOff = finalPrice;
                }
            };
            apply(m_plans);
            for (auto &group : m_plansByDuration)
                apply(group.second);
        }
    }
    showSelectedDuration();
    buildPriceTiers();
}

bool PlanScreenController::isAdminAssignedOffer() const
{
    return m_renewalOffer && m_renewalOffer->value(QStringLiteral("source")).toString() == QLatin1String("admin_assigned");
}

bool PlanScreenController::blocksManualCodes() const
{
    // Without an offer, or without the flag, manual codes are allowed.
    return m_renewalOffer && isBooleanTrue(m_renewalOffer->value(QStringLiteral("blocks_manual_codes")));
}

QString PlanScreenController::renewalOfferTitle() const
{
    const QString title = m_renewalOffer ? m_renewalOffer->value(QStringLiteral("title")).toString().trimmed() : QString();
    if (!title.isEmpty())
        return title;
    return isAdminAssignedOffer() ? QStringLiteral("تخفیف ویژه برای شما") : QStringLiteral("پیشنهاد تمدید");
}

std::optional<qint64> PlanScreenController::renewalOfferPercent() const
{
    if (!m_renewalOffer)
        return std::nullopt;
    const QVariant percent = m_renewalOffer->value(QStringLiteral("discount_percent"));
    // A number is rounded while text must hold a whole one: 12.5 gives 13, but the text "12.5"
    // gives nothing, and renewalOfferLabel then turns to the amount.
    if (JsonValue::isNumber(percent))
        return wholeOf(percent.toDouble());
    bool ok = false;
    const qint64 value = percent.toString().trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<QString> PlanScreenController::renewalOfferLabel() const
{
    if (!m_renewalOffer)
        return std::nullopt;
    const std::optional<qint64> percent = renewalOfferPercent();
    // The percentage has priority, and the amount is used when it is missing, zero or negative. 20
    // percent gives "20% تخفیف" even if the offer names an amount as well.
    if (percent && *percent > 0)
        return QString::number(*percent) + QStringLiteral("% تخفیف");
    // The false argument limits this to real JSON numbers, so an amount sent as text yields no
    // label.
    const std::optional<double> amount = offerNumber(m_renewalOffer->value(QStringLiteral("discount_amount")), false);
    if (amount && *amount > 0)
        return priceLineText(*amount) + QStringLiteral(" تومان تخفیف");
    return std::nullopt;
}

std::optional<QString> PlanScreenController::renewalOfferNote() const
{
    const QString note = m_renewalOffer ? m_renewalOffer->value(QStringLiteral("admin_note")).toString().trimmed() : QString();
    return note.isEmpty() ? std::nullopt : std::optional<QString>(note);
}

std::optional<QString> PlanScreenController::renewalOfferCodeText() const
{
    return m_renewalOffer ? planTextAt(*m_renewalOffer, QStringLiteral("code")) : std::nullopt;
}

std::optional<QString> PlanScreenController::renewalOfferValidUntil() const
{
    const std::optional<QString> raw = m_renewalOffer ? planTextAt(*m_renewalOffer, QStringLiteral("valid_until")) : std::nullopt;
    if (!raw || raw->isEmpty())
        return std::nullopt;
    const std::optional<QDateTime> moment = parseIsoDateTime(*raw);
    // An unreadable date is shown as the server wrote it instead of being hidden. A readable one
    // is cut to the local day.
    if (!moment)
        return raw;
    return moment->toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
}

bool PlanScreenController::hasOfferLabel() const { return m_renewalOffer && renewalOfferLabel(); }

QString PlanScreenController::renewalOfferLabelPersian() const
{
    return toPersianDigits(renewalOfferLabel().value_or(QString()));
}

bool PlanScreenController::showRenewalBanner() const
{
    // An offer without a label has nothing to announce, and one that blocks manual codes gets no
    // banner. showAdminOffer doesn't look at that flag, so an admin offer that blocks codes can
    // still be shown there.
    return m_renewalOffer && !blocksManualCodes() && renewalOfferLabel();
}

bool PlanScreenController::showAdminOffer() const { return isAdminAssignedOffer() && hasOfferLabel(); }

// --- Subscription check --------------------------------------------------

void PlanScreenController::setPremium(bool premium)
{
    // The member changes at once and the store is written in the background, so callers don't wait
    // for it and a refresh right afterwards already shows the new state.
    m_isPremium = premium;
    startDetached(localStoreWrite(StoredKeys::isPremium, premium), QStringLiteral("is_premium"));
}

QCoro::Task<bool> PlanScreenController::checkSubscriptionActive()
{
    // Not silent, so an ended subscription is announced. A network failure and an inactive
    // subscription both come back as false.
    const SubscriptionVerifyOutcome outcome = co_await verifySubscription(false);
    co_return outcome == SubscriptionVerifyOutcome::activated;
}

QCoro::Task<SubscriptionVerifyOutcome> PlanScreenController::verifySubscription(bool silent)
{
    QPointer<PlanScreenController> self(this);
    QString userTag = localStoreAsText(StoredKeys::userTag);
    const QString userAuth = localStoreAsText(StoredKeys::userAuth);
    const QString v2UserId = localStoreAsText(StoredKeys::v2UserId).trimmed();
    // With the V2 API, the user id stands in for a missing tag, so the credential test below can
    // pass for such an account.
    if (userTag.isEmpty() && useV2Api())
        userTag = v2UserId;
    const bool v2User = useV2Api() && !v2UserId.isEmpty();

    std::optional<UserLoginModel> user;
    bool asked = false;
    // A V2 user needs just the id, while the older login needs both the tag and the auth text.
    // Without these no request is made, and the method ends as networkError.
    if (!userTag.isEmpty() && (v2User || !userAuth.isEmpty())) {
        asked = true;
        try {
            if (v2User) {
                V2AuthService &auth = locator().get<V2AuthService>();
                user = co_await withTimeout(auth.fetchCurrentUser(localStoreAsText(StoredKeys::fullName)), verifyCapMs);
            } else if (LegacyAccountLogin *legacy = findSeam<LegacyAccountLogin>()) {
                UserLoginParams params;
                params.userAuth = userAuth;
                params.userTag = userTag;
                const DataState<UserLoginModel> answer = co_await withTimeout(legacy->login(params), verifyCapMs);
                user = answer.data();
            }
        } catch (...) {
            logInfo(QStringLiteral("[Plans] subscription check failed: ") + describeException(std::current_exception()));
            // A timeout or a failed request leaves no user record, which leads to the networkError
            // path at the end.
            user.reset();
        }
    }
    if (!self)
        co_return SubscriptionVerifyOutcome::networkError;
    if (asked && user) {
        m_lastVerifiedUser = user;
        // The fields are stored whichever verdict follows. One missing from the answer is written
        // as empty text, so nothing of an earlier account lingers.
        co_await localStoreWrite(StoredKeys::userTag, user->userTag.value_or(QString()));
        co_await localStoreWrite(StoredKeys::userStatus, user->userStatus.value_or(QString()));
        co_await localStoreWrite(StoredKeys::fullName, user->fullName.value_or(QString()));
        co_await localStoreWrite(StoredKeys::downloadMax, user->downloadMax.value_or(QString()));
        // Named first: GCC 12 destroys a temporary of a ?: inside a co_await
        // twice, which here freed the expiry text the user record still held.
        const QVariant expiry = user->timeOutPremium ? QVariant(*user->timeOutPremium) : QVariant();
        co_await storePremiumExpiry(expiry);
        if (!self)
            co_return SubscriptionVerifyOutcome::networkError;
        if (isPremiumActiveFor(*user)) {
            setPremium(true);
            refreshView();
            co_return SubscriptionVerifyOutcome::activated;
        }
        // The message is for a user whose status text still says premium although the check found
        // the subscription inactive. Payment checks pass silent and leave it out.
        if (!silent && user->userStatus.value_or(QString()) == QLatin1String("premium"))
            MySnackBar::showTitled(QStringLiteral("پایان اشتراک"), QStringLiteral("اشتراک شما به پایان رسیده است."));
        setPremium(false);
        refreshView();
        co_return SubscriptionVerifyOutcome::notActivated;
    }
    // The old record is dropped so that verifyAfterPaymentReturn can't judge a payment by an
    // earlier answer.
    if (asked)
        m_lastVerifiedUser.reset();
    setPremium(false);
    refreshView();
    co_return SubscriptionVerifyOutcome::networkError;
}

QCoro::Task<SubscriptionVerifyOutcome> PlanScreenController::verifyAfterPaymentReturn(PaymentReturnContext context)
{
    QPointer<PlanScreenController> self(this);
    const SubscriptionVerifyOutcome outcome = co_await verifySubscription(true);
    // An active subscription is necessary but not enough here: it may have been running before
    // this payment. The steps below look for a sign that this payment took effect.
    if (!self || outcome != SubscriptionVerifyOutcome::activated)
        co_return outcome;
    const std::optional<UserLoginModel> user = m_lastVerifiedUser;
    if (!user || !isPremiumActiveFor(*user)) {
        setPremium(false);
        co_return SubscriptionVerifyOutcome::notActivated;
    }
    m_baselinePremiumActive = PlanPaymentLauncher::baselinePremiumActive();
    const QString id = context.paymentId.value_or(QString()).trimmed();
    if (!id.isEmpty()) {
        const std::optional<PaymentReturnStatus> status = co_await fetchPaymentReturnStatus(id);
        if (!self)
            co_return SubscriptionVerifyOutcome::networkError;
        // When the server knows the payment, its status decides alone, and it must be paid with
        // the subscription active. Without a status, or without a payment id, the comparison with
        // the state before the payment decides.
        if (status) {
            if (!status->isFailed() && status->isPaid() && status->subscriptionActive) {
                setPremium(true);
                co_return SubscriptionVerifyOutcome::activated;
            }
            // Premium goes back to what it was before the payment. A user who was already premium
            // and whose new payment is still pending keeps the access but gets notActivated as the
            // answer.
            setPremium(m_baselinePremiumActive);
            co_return SubscriptionVerifyOutcome::notActivated;
        }
    }
    if (user->isActivatedSincePaymentBaseline()) {
        setPremium(true);
        co_return SubscriptionVerifyOutcome::activated;
    }
    setPremium(m_baselinePremiumActive);
    co_return SubscriptionVerifyOutcome::notActivated;
}

QCoro::Task<> PlanScreenController::checkPaymentReturn(PaymentReturnContext context)
{
    if (m_closed)
        co_return;
    QPointer<PlanScreenController> self(this);
    // Kept for retryPaymentCheck, which repeats the check with it, and for notActivatedMessage,
    // which picks its text by source and web status.
    m_lastReturnContext = context;
    m_verifyOutcome = SubscriptionVerifyOutcome::loading;
    m_verifyStatus = PageStatus::loading;
    // Set directly, not through setPremium, so starting a check doesn't itself write the stored
    // flag.
    m_isPremium = false;
    refreshView();
    // The receipt source is tested first, so it gets 3 attempts whatever the web status says. A
    // failed web payment gets 2 and the rest 6, which means at most five pauses of retryGapMs.
    const int attempts = context.source == PaymentReturnSource::receipt ? 3
                         : context.webStatus == PaymentWebStatus::failed ? 2
                                                                          : 6;
    const QString id = context.paymentId.value_or(QString()).trimmed();
    bool sawNetworkError = false;
    try {
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            if (!self || m_closed)
                co_return;
            if (attempt > 1) {
                co_await Clock::instance().delay(retryGapMs);
                if (!self || m_closed)
                    co_return;
            }
            const SubscriptionVerifyOutcome outcome = co_await verifyAfterPaymentReturn(context);
            if (!self)
                co_return;
            if (outcome == SubscriptionVerifyOutcome::activated) {
                m_verifyOutcome = SubscriptionVerifyOutcome::activated;
                m_verifyStatus = PageStatus::success;
                // Success is shown before the sync, so the result doesn't wait for another round
                // of requests. The confetti signal follows the sync, and is skipped if the
                // controller has gone by then.
                refreshView();
                co_await syncSubscriptionContext(true);
                if (!self)
                    co_return;
                Q_EMIT confettiRequested();
                co_return;
            }
            if (outcome == SubscriptionVerifyOutcome::networkError) {
                sawNetworkError = true;
                // A network error says nothing about the payment, so the next attempt follows
                // without asking for its status.
                continue;
            }
            if (!id.isEmpty()) {
                const std::optional<PaymentReturnStatus> status = co_await fetchPaymentReturnStatus(id);
                if (!self)
                    co_return;
                // A payment the server reports as failed ends the attempts early, while a pending
                // or unknown one is tried again.
                if (status && status->isFailed())
                    break;
            }
        }
        // A network error in one attempt is enough to make the final answer uncertain, so the
        // error state with its retry is preferred over "not activated". It is passed over when the
        // user is premium anyway.
        if (sawNetworkError && !m_isPremium) {
            m_verifyOutcome = SubscriptionVerifyOutcome::networkError;
            m_verifyStatus = PageStatus::error;
        } else {
            m_verifyOutcome = SubscriptionVerifyOutcome::notActivated;
            // The page status is success because the check itself was completed; the outcome tells
            // the view that the subscription isn't active.
            m_verifyStatus = PageStatus::success;
            if (!m_baselinePremiumActive)
                m_isPremium = false;
        }
    } catch (...) {
        if (!self)
            co_return;
        m_verifyOutcome = SubscriptionVerifyOutcome::networkError;
        m_verifyStatus = PageStatus::error;
    }
    refreshView();
}

void PlanScreenController::retryPaymentCheck()
{
    // The context is passed by value, so checkPaymentReturn can assign m_lastReturnContext anew
    // without disturbing its own argument.
    if (m_lastReturnContext)
        startDetached(checkPaymentReturn(*m_lastReturnContext), QStringLiteral("PlanScreenController.checkPaymentReturn"));
}

QCoro::Task<> PlanScreenController::syncSubscriptionContext(bool reloadPlans)
{
    if (!useV2Api())
        co_return;
    QPointer<PlanScreenController> self(this);
    try {
        // The stored flag counts while the request is on its way. The order after it matters too:
        // capabilities come before the reload, which marks the add-ons by them, and the renewal
        // offer comes last, since a new catalogue would overwrite its prices.
        readStoredDirectDownload();
        LunaveoApiClient &client = locator().get<LunaveoApiClient>();
        co_await client.init();
        const HttpResponse response = co_await client.get(QStringLiteral("/subscription"));
        co_await V2AuthService::applyEntitlements(response.data);
        if (!self)
            co_return;
        // A response that can't be unwrapped becomes an empty map, which
        // applySubscriptionCapabilities takes as no direct download and applyRenewalOffer as no
        // offer.
        const QVariantMap payload = unwrapSubscriptionPayload(response.data).value_or(QVariantMap());
        applySubscriptionCapabilities(payload);
        if (reloadPlans) {
            co_await _reloadPlansQuietly();
            if (!self)
                co_return;
        } else {
            // Without a reload the plans at hand are marked and shown again, which the quiet
            // reload otherwise does itself.
            markAddonsActive();
            showSelectedDuration();
            refreshView();
        }
        if (m_planModel.isIranPricing()) {
            co_await applyRenewalOffer(payload);
            if (!self)
                co_return;
        }
        refreshView();
    } catch (...) {
        // Failures are just logged. What was set before the failure stays, and the caller carries
        // on.
        logInfo(QStringLiteral("PlanScreenController.syncSubscriptionContext failed: ")
                + describeException(std::current_exception()));
    }
}

// --- What the views show -------------------------------------------------

QString PlanScreenController::titleText() const
{
    const QString title = m_planModel.title.value_or(QString());
    return title.isEmpty() ? QStringLiteral("کاربر ویژه شوید!") : title;
}

bool PlanScreenController::showAdFreeText() const
{
    const QList<PlanData> shown = m_planModel.data.value_or(QList<PlanData>());
    // With no plans on the page there is nothing to contradict the text, so it stays visible.
    // Otherwise one shown plan with ad-free streaming is enough.
    if (shown.isEmpty())
        return true;
    return std::any_of(shown.begin(), shown.end(), &SubscriptionAdFreeCopy::grantsAdFreeStreaming);
}

QString PlanScreenController::adFreeHeadline() const { return adFreeTextFor(m_planModel.desc).headline; }

QString PlanScreenController::adFreeSecondary() const
{
    return adFreeTextFor(m_planModel.desc).secondary.value_or(QString());
}

QString PlanScreenController::notActivatedMessage() const
{
    // The still-running earlier subscription is mentioned first, since that user hasn't lost
    // access whatever became of this payment. Then come the receipt awaiting approval, the failed
    // web payment and the general text.
    if (m_baselinePremiumActive)
        return QStringLiteral("اشتراک قبلی شما هنوز فعال است، اما این پرداخت هنوز تأیید نشده یا اعمال نشده است.");
    if (m_lastReturnContext && m_lastReturnContext->source == PaymentReturnSource::receipt)
        return QStringLiteral("رسید شما ثبت شده است، اما هنوز توسط کارشناس تأیید نشده است. پس از تأیید، اشتراک "
                              "به‌صورت خودکار فعال می‌شود.");
    if (m_lastReturnContext && m_lastReturnContext->webStatus == PaymentWebStatus::failed)
        return QStringLiteral("پرداخت در درگاه تأیید نشد یا هنوز در حساب شما ثبت نشده است.");
    return QStringLiteral("اشتراک شما هنوز در سیستم فعال نشده است. اگر پرداخت کرده‌اید، چند دقیقه صبر کنید و دوباره "
                          "تلاش کنید.");
}

QString PlanScreenController::expiryLabel() const { return planPaidExpiryLabel(localStoreRead(StoredKeys::premiumUntil)); }

QList<QVariantMap> PlanScreenController::cardRows() const
{
    QList<QVariantMap> rows;
    const QList<PlanData> shown = m_planModel.data.value_or(QList<PlanData>());
    // The position in the shown list becomes planIndex. shownPlan reads the same list, so the
    // index a card hands to buy or buyAddon leads back to its plan.
    for (int i = 0; i < shown.size(); ++i)
        rows.append(cardRow(shown.at(i), i));
    return rows;
}

std::optional<PlanData> PlanScreenController::shownPlan(int index) const
{
    const QList<PlanData> shown = m_planModel.data.value_or(QList<PlanData>());
    // An index from a card that has since been replaced may lie outside the present list, and then
    // there is no plan.
    if (index < 0 || index >= shown.size())
        return std::nullopt;
    return shown.at(index);
}

QVariantMap PlanScreenController::cardRow(const PlanData &plan, int index) const
{
    const std::optional<QString> region = m_planModel.pricingRegion;
    const QString regionText = region.value_or(QStringLiteral("iran"));
    const bool iran = isIranPricing(region);
    QVariantMap row;
    row.insert(QStringLiteral("planIndex"), index);
    row.insert(QStringLiteral("title"), plan.planTitle.value_or(QStringLiteral("پلن ویژه")));
    row.insert(QStringLiteral("featured"), plan.planSelected.value_or(QString()) == QLatin1String("1"));
    row.insert(QStringLiteral("currentPlan"), iran && plan.admAddon && plan.admAddon->isCurrentPlan);

    QStringList lines;
    const bool features = SubscriptionAdFreeCopy::grantsAdFreeStreaming(plan);
    // A download-only plan gets no feature lines, and for the same reason no add-on block further
    // down.
    if (features) {
        lines << QStringLiteral("تماشای بدون تبلیغات")
              << (isStoreBuild() ? QStringLiteral("دسترسی نامحدود به تمامی امکانات ویژه")
                                 : QStringLiteral("تماشای نامحدود فیلم و سریال"))
              << formatDownloads(plan.planDownMax) + QStringLiteral(" دانلود در ") + periodWord(selectedDurationDays());
        // An absent quota counts as "0" and its line is left out, while "-1" passes the test and
        // formatQuota prints it as unlimited.
        if (plan.planAiTokens.value_or(QStringLiteral("0")) != QLatin1String("0"))
            lines << formatQuota(plan.planAiTokens) + QStringLiteral(" توکن دستیار هوشمند");
        if (plan.planWatchPartyMinutes.value_or(QStringLiteral("0")) != QLatin1String("0"))
            lines << watchPartyLine(plan.planWatchPartyMinutes, plan.planWatchPartyMaxMembers);
    }
    row.insert(QStringLiteral("featureLines"), lines);

    const QList<PlanPriceTier> tiers = priceTiersOf(plan.id.value_or(QString()));
    QVariantList struck;
    QStringList pills;
    if (iran && !tiers.isEmpty()) {
        row.insert(QStringLiteral("priceMode"), QStringLiteral("tiers"));
        // The last tier is the price to pay, and the ones before it are struck through. The tiers
        // 200000, 150000 and 120000 give two struck prices, the final price 120000 and pills for
        // 25 and 40 percent.
        for (int i = 0; i + 1 < tiers.size(); ++i)
            struck.append(QVariantMap{{QStringLiteral("price"), planPriceLabel(regionText, tiers[i].price)},
                                      {QStringLiteral("label"), tiers[i].label.value_or(QString())}});
        row.insert(QStringLiteral("finalPrice"), planPriceLabel(regionText, tiers.last().price));
        for (const PlanPriceTier &tier : tiers) {
            // The first, undiscounted line has no percentage, and a cut that rounds to 0 gets no
            // pill either.
            if (tier.percentOff && *tier.percentOff >= 1)
                pills << QStringLiteral("%") + toPersianDigits(QString::number(*tier.percentOff)) + QStringLiteral(" ")
                             + tier.label.value_or(QStringLiteral("تخفیف"));
        }
    } else if (iran) {
        // Reached by plans without tiers, such as one without an id, which buildPriceTiers skips.
        // List price 200000 and discounted price 150000 give one struck price, a 25 percent pill
        // and the final price 150000.
        row.insert(QStringLiteral("priceMode"), QStringLiteral("simple"));
        const QString p = plan.planPrice.value_or(QStringLiteral("0"));
        const QString q = plan.planPriceOff.value_or(QStringLiteral("0"));
        const double percent = discountPercentOf(p, q);
        if (percent > 0) {
            struck.append(QVariantMap{{QStringLiteral("price"), planPriceLabel(regionText, p)},
                                      {QStringLiteral("label"), QString()}});
            pills << QStringLiteral("%") + toPersianDigits(QString::number(wholeOf(percent))) + QStringLiteral(" تخفیف");
        }
        row.insert(QStringLiteral("finalPrice"), planPriceLabel(regionText, q));
    } else {
        row.insert(QStringLiteral("priceMode"), QStringLiteral("usd"));
        // Tiers, struck prices and pills belong to the toman prices, so an international card
        // carries a single amount.
        row.insert(QStringLiteral("finalPrice"), planPriceLabel(QStringLiteral("international"), usdPriceOf(plan)));
    }
    row.insert(QStringLiteral("struckPrices"), struck);
    row.insert(QStringLiteral("pills"), pills);

    const bool addon = features && iran && plan.admAddon;
    row.insert(QStringLiteral("hasAddon"), addon);
    // The add-on keys get neutral values first, so a row without an add-on still answers each role
    // with the type the view expects.
    for (const char *flag : {"addonActive", "addonProrated"})
        row.insert(QLatin1String(flag), false);
    for (const char *text : {"addonPrice", "addonFullPrice", "addonLastLine", "addonButton"})
        row.insert(QLatin1String(text), QString());
    if (addon) {
        const PlanAdmAddon &a = *plan.admAddon;
        row.insert(QStringLiteral("addonActive"), a.alreadyActive);
        row.insert(QStringLiteral("addonPrice"), planPriceLabel(regionText, a.price));
        row.insert(QStringLiteral("addonFullPrice"), a.isProrated ? planPriceLabel(regionText, a.fullPrice) : QString());
        row.insert(QStringLiteral("addonProrated"), a.isProrated);
        QString lastLine;
        QString button;
        // The order decides: markAddonsActive sets alreadyActive and also clears canPurchase, so
        // testing canPurchase first would tell an owner that a subscription is needed. One of the
        // two texts is filled and the other stays empty, so a card shows either a status line or a
        // button.
        if (a.alreadyActive)
            lastLine = m_directDownloadExpiry ? QStringLiteral("ADM فعال است — اعتبار تا ") + *m_directDownloadExpiry
                                              : QStringLiteral("ADM فعال است");
        else if (!a.canPurchase)
            lastLine = QStringLiteral("برای این مدت باید اشتراک فعال داشته باشید");
        else
            button = a.isCurrentPlan ? QStringLiteral("فعال‌سازی ADM") : QStringLiteral("خرید ADM");
        row.insert(QStringLiteral("addonLastLine"), lastLine);
        row.insert(QStringLiteral("addonButton"), button);
    }
    return row;
}

// --- The page's actions --------------------------------------------------

void PlanScreenController::submitDiscount(const QString &input)
{
    // The flag is shared with removeDiscount, so applying and removing a code through these two
    // can't overlap. A second tap while one is running is dropped, not queued.
    if (m_isApplyingDiscount)
        return;
    startDetached(submitDiscountCode(input), QStringLiteral("PlanScreenController.submitDiscountCode"));
}

void PlanScreenController::removeDiscount()
{
    if (m_isApplyingDiscount)
        return;
    m_isApplyingDiscount = true;
    refreshView();
    // The lambda captures nothing and takes the pointer as a parameter. Parameters are copied into
    // the coroutine's frame, while captures live in the lambda object, which is gone at the end of
    // this statement, long before the coroutine resumes.
    [](QPointer<PlanScreenController> self) -> QCoro::Task<> {
        co_await Clock::instance().delay(0);
        try {
            if (self)
                co_await self->removeDiscountCode();
        } catch (...) {
            logInfo(QStringLiteral("[Plans] removing the code failed: ") + describeException(std::current_exception()));
        }
        // Outside the try block, so the busy flag is released after a failure as well.
        if (self) {
            self->m_isApplyingDiscount = false;
            self->refreshView();
        }
    }(QPointer<PlanScreenController>(this));
}

void PlanScreenController::buy(int planIndex)
{
    startPurchase(planIndex, &PlanPaymentLauncher::buyPlan, QStringLiteral("PlanPaymentLauncher.buyPlan"));
}

void PlanScreenController::buyAddon(int planIndex)
{
    startPurchase(planIndex, &PlanPaymentLauncher::buyAdmAddon, QStringLiteral("PlanPaymentLauncher.buyAdmAddon"));
}

void PlanScreenController::startPurchase(int planIndex, PurchaseStep step, const QString &name)
{
    const std::optional<PlanData> plan = shownPlan(planIndex);
    // An outdated index, or a registry without a payment launcher, makes the purchase a silent
    // no-op.
    if (!plan)
        return;
    if (PlanPaymentLauncher *launcher = locator().find<PlanPaymentLauncher>())
        startDetached((launcher->*step)(*plan, discountCodeFor(*plan)), name);
}

// --- Free functions ------------------------------------------------------

PlanScreenController *ensurePlanScreenController()
{
    ControllerRegistry &registry = ControllerRegistry::instance();
    if (PlanScreenController *existing = registry.find<PlanScreenController>())
        return existing;
    auto *controller = new PlanScreenController(locator().getShared<PlanUseCase>());
    // Registered before onInit, so code that asks for the controller during its start finds this
    // one instead of creating a second. An existing controller is returned above without a new
    // onInit.
    registry.putDetached(controller);
    controller->onInit();
    return controller;
}

void openPaymentResult(const PaymentReturnContext &returnContext)
{
    PlanScreenController *controller = ensurePlanScreenController();
    Router &router = Router::instance();
    // If the result page is already open, the check starts again in place instead of stacking a
    // second copy of the page. Otherwise the context travels with the route as its argument.
    if (router.currentRoute().contains(QLatin1String("PlanPaid"))) {
        startDetached(controller->checkPaymentReturn(returnContext), QStringLiteral("PlanScreenController.checkPaymentReturn"));
        return;
    }
    router.push(QStringLiteral("PlanPaid"), QStringLiteral("PlanPaid"), QVariant::fromValue(returnContext));
}

bool isSignedIn()
{
    // Either login form counts, so a V2 user with just a stored id is signed in as well.
    return UserInfoService::isLoggedIn() || !localStoreAsText(StoredKeys::v2UserId).trimmed().isEmpty();
}
