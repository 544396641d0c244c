/*
 * Holds the state behind the plans page and the payment result page and gives it to QML as
 * read-only properties and invokable actions. Plans are kept in groups by duration, and the cards
 * reach QML as one QVariantMap each through a separate list model. Work that waits is declared as
 * QCoro tasks for C++ callers, while the actions QML can call return void. Apart from the constant
 * plansModel pointer, the properties share the single signal updated(), so fields must be written
 * before it is emitted or bindings read old values.
 */
#pragma once

#include "app/core/models/plan_model.h"
#include "app/core/models/user_login_model.h"
#include "app/core/services/payment_return.h"

#include <QAbstractListModel>
#include <QHash>
#include <QObject>
#include <QPainterPath>
#include <QSet>
#include <QSizeF>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class PlanPaymentLauncher;
class PlanUseCase;

// One line of a card's price column.
struct PlanPriceTier
{
    QString price; // whole number, decimal digits, no grouping
    std::optional<QString> label;
    std::optional<int> percentOff;

    // Compares member by member, so a tier with no label differs from one whose label is an empty
    // string, and a missing percentOff differs from 0.
    bool operator==(const PlanPriceTier &other) const = default;
};

// QML sees these as plain ints through verifyOutcomeValue(): loading is 0, activated 1,
// notActivated 2 and networkError 3. Reordering them changes what a numeric comparison in QML
// means.
enum class SubscriptionVerifyOutcome { loading, activated, notActivated, networkError };

class PlanScreenController;

// The plans of the selected duration as the cards draw them: texts already
// formatted, flags and the price lines.
class PlanListModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
public:
    // Values count up from Qt::UserRole + 1, which is 257, to 272 for PlanIndexRole, clear of Qt's
    // built-in roles. Inserting a role shifts the later numbers, and QML delegates find a role by
    // the name roleNames() gives it, so a new role needs an entry there too.
    enum Role {
        TitleRole = Qt::UserRole + 1,
        FeaturedRole,
        CurrentPlanRole,
        FeatureLinesRole,
        PriceModeRole,     // "tiers", "simple" or "usd"
        StruckPricesRole,  // list of {"price", "label"} maps
        FinalPriceRole,
        PillsRole,         // list of pill texts
        HasAddonRole,
        AddonActiveRole,
        AddonPriceRole,
        AddonFullPriceRole,
        AddonProratedRole,
        AddonLastLineRole,  // the active or not-purchasable line; empty with a button
        AddonButtonRole,    // the button label; empty without a button
        PlanIndexRole,
    };
    explicit PlanListModel(QObject *parent = nullptr) : QAbstractListModel(parent) {}
    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Takes the list by value, so a caller can move a freshly built one in. The type matches what
    // the controller's cardRows() returns.
    void setRows(QList<QVariantMap> rows);

private:
    QList<QVariantMap> m_rows;
};

// The state of the plans page and of the payment result page: the
// catalogue grouped by duration, the price lines, the discount code and the
// renewal offer, the direct-download capability and the subscription check
// after a payment.
class PlanScreenController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the plans page and the payment return")
    Q_PROPERTY(int pageStatus READ pageStatusValue NOTIFY updated)
    Q_PROPERTY(int verifyStatus READ verifyStatusValue NOTIFY updated)
    Q_PROPERTY(int verifyOutcome READ verifyOutcomeValue NOTIFY updated)
    Q_PROPERTY(bool isPremium READ isPremium NOTIFY updated)
    Q_PROPERTY(bool hasDirectDownload READ hasDirectDownload NOTIFY updated)
    Q_PROPERTY(QString directDownloadExpiry READ directDownloadExpiryText NOTIFY updated)
    Q_PROPERTY(int selectedDurationIndex READ selectedDurationIndex NOTIFY updated)
    Q_PROPERTY(QStringList durationLabels READ durationLabels NOTIFY updated)
    Q_PROPERTY(QString title READ titleText NOTIFY updated)
    Q_PROPERTY(bool showAdFreeText READ showAdFreeText NOTIFY updated)
    Q_PROPERTY(QString adFreeHeadline READ adFreeHeadline NOTIFY updated)
    Q_PROPERTY(QString adFreeSecondary READ adFreeSecondary NOTIFY updated)
    Q_PROPERTY(QString appliedDiscountCode READ appliedDiscountCodeText NOTIFY updated)
    Q_PROPERTY(bool isApplyingDiscount READ isApplyingDiscount NOTIFY updated)
    Q_PROPERTY(bool showRenewalBanner READ showRenewalBanner NOTIFY updated)
    Q_PROPERTY(bool showAdminOffer READ showAdminOffer NOTIFY updated)
    Q_PROPERTY(QString renewalOfferTitle READ renewalOfferTitle NOTIFY updated)
    Q_PROPERTY(QString renewalOfferLabelText READ renewalOfferLabelPersian NOTIFY updated)
    Q_PROPERTY(QString renewalOfferNote READ renewalOfferNoteText NOTIFY updated)
    Q_PROPERTY(QString renewalOfferCode READ renewalOfferCodeValue NOTIFY updated)
    Q_PROPERTY(QString renewalOfferValidUntil READ renewalOfferValidUntilText NOTIFY updated)
    Q_PROPERTY(bool hasPlansToShow READ hasPlansToShow NOTIFY updated)
    Q_PROPERTY(PlanListModel *plansModel READ plansModel CONSTANT)
    Q_PROPERTY(QString notActivatedMessage READ notActivatedMessage NOTIFY updated)
    Q_PROPERTY(QString expiryLabel READ expiryLabel NOTIFY updated)

public:
    // Shared by the page and the subscription check, which each keep their own value. The int
    // properties carry loading as 0, success as 1, error as 2 and empty as 3; Q_ENUM makes the
    // names usable from QML.
    enum class PageStatus { loading, success, error, empty };
    Q_ENUM(PageStatus)

    explicit PlanScreenController(std::shared_ptr<PlanUseCase> planUseCase, QObject *parent = nullptr);
    ~PlanScreenController() override;

    void onInit();
    void onClose();
    // Lets a caller that has waited on a task ask whether the controller was closed in the
    // meantime.
    bool isClosed() const { return m_closed; }

    // Catalogue.
    QCoro::Task<> getPlans();
    // A QCoro task starts running when called and goes on even if the returned object is dropped,
    // so the controller must outlive any such call it has in flight.
    QCoro::Task<> _reloadPlansQuietly();
    Q_INVOKABLE void retry();
    // Takes a position in the duration list, not a number of days: with durations 30 and 90, index
    // 1 means 90.
    Q_INVOKABLE void selectDuration(int index);
    QList<PlanData> plansOfSelectedDuration() const;
    int selectedDurationDays() const;
    void showSelectedDuration();
    void refreshView();

    // Has to run while the plans still carry their catalogue prices. Capturing after a reduction
    // would make the reduced figure the base, and restoreBasePrices() could then no longer bring
    // back the original.
    void captureBasePrices();
    void restoreBasePrices();
    // Returns nothing; the tiers are read back through priceTiersOf(). After prices change it has
    // to run again, or the cards keep the old lines.
    void buildPriceTiers();
    // No value means there is no renewal price for this plan, which stays distinct from a price of
    // 0.
    std::optional<double> renewalFinalPriceFor(const QString &id) const;
    QString offerLabel() const;

    // Direct download.
    void readStoredDirectDownload();
    void applySubscriptionCapabilities(const QVariantMap &payload);
    void markAddonsActive();
    QCoro::Task<> recheckAfterResume();
    // Gives QML a void entry point, since the task from recheckAfterResume() is meant for C++ code
    // that can await it.
    Q_INVOKABLE void startRecheckAfterResume();
    static bool hasSignedInUser();
    static QPainterPath drawStar(const QSizeF &size);

    // Discount codes and the renewal offer.
    QCoro::Task<bool> submitDiscountCode(QString input);
    // The code is passed by value because a coroutine keeps its own copy of such a parameter; a
    // reference could dangle once the caller has moved on while this waits.
    QCoro::Task<bool> applyDiscountCode(QString code, bool showMessages);
    QCoro::Task<> reapplyDiscountCode();
    QCoro::Task<> removeDiscountCode();
    static QString discountReasonText(const std::optional<QString> &reason);
    double stackBaseAmountFor(const PlanData &plan) const;
    QCoro::Task<> applyRenewalOffer(QVariantMap payload);
    void applyRenewalOfferPrices();
    QString renewalOfferTitle() const;
    std::optional<QString> renewalOfferLabel() const;
    std::optional<qint64> renewalOfferPercent() const;
    // An empty optional means the offer has no note. The QML getters further down turn that into
    // an empty string, so QML cannot tell a missing note from an empty one; C++ code that cares
    // should call this.
    std::optional<QString> renewalOfferNote() const;
    std::optional<QString> renewalOfferCodeText() const;
    std::optional<QString> renewalOfferValidUntil() const;
    bool isAdminAssignedOffer() const;
    bool hasOfferLabel() const;
    bool blocksManualCodes() const;
    // The code a purchase of `plan` carries: only for plans the last
    // validation counted.
    std::optional<QString> discountCodeFor(const PlanData &plan) const;

    // The subscription check.
    bool isPremiumActiveFor(const UserLoginModel &user) const { return user.isPremiumActive(); }
    // The awaited outcome goes to the C++ caller, while QML follows the check through the
    // verifyStatus and verifyOutcome properties.
    QCoro::Task<SubscriptionVerifyOutcome> verifySubscription(bool silent = false);
    QCoro::Task<SubscriptionVerifyOutcome> verifyAfterPaymentReturn(PaymentReturnContext context);
    QCoro::Task<> checkPaymentReturn(PaymentReturnContext context);
    QCoro::Task<> syncSubscriptionContext(bool reloadPlans);
    QCoro::Task<bool> checkSubscriptionActive();

    // The page's actions.
    Q_INVOKABLE void submitDiscount(const QString &input);
    Q_INVOKABLE void removeDiscount();
    // The index comes from QML and may be out of date after a reload, which is why shownPlan()
    // returns an optional and not a plan.
    Q_INVOKABLE void buy(int planIndex);
    Q_INVOKABLE void buyAddon(int planIndex);
    Q_INVOKABLE void retryPaymentCheck();

    // State.
    PageStatus pageStatus() const { return m_pageStatus; }
    int pageStatusValue() const { return int(m_pageStatus); }
    PageStatus verifyStatus() const { return m_verifyStatus; }
    int verifyStatusValue() const { return int(m_verifyStatus); }
    SubscriptionVerifyOutcome verifyOutcome() const { return m_verifyOutcome; }
    int verifyOutcomeValue() const { return int(m_verifyOutcome); }
    bool isPremium() const { return m_isPremium; }
    bool hasDirectDownload() const { return m_hasDirectDownload; }
    std::optional<QString> directDownloadExpiry() const { return m_directDownloadExpiry; }
    QString directDownloadExpiryText() const { return m_directDownloadExpiry.value_or(QString()); }
    int selectedDurationIndex() const { return m_selectedDurationIndex; }
    // Returns a reference to the member, so its contents can change during a co_await; copy the
    // list first if it must stay the same.
    const QList<int> &durations() const { return m_durations; }
    QStringList durationLabels() const;
    const PlanModel &planModel() const { return m_planModel; }
    const QList<PlanData> &plans() const { return m_plans; }
    // Trims the id before the lookup, so " 12 " finds the entry for "12". Keys must therefore be
    // stored trimmed, and an unknown id gives an empty list.
    QList<PlanPriceTier> priceTiersOf(const QString &id) const { return m_priceTiers.value(id.trimmed()); }
    std::optional<QString> appliedDiscountCode() const { return m_appliedDiscountCode; }
    QString appliedDiscountCodeText() const { return m_appliedDiscountCode.value_or(QString()); }
    bool isApplyingDiscount() const { return m_isApplyingDiscount; }
    std::optional<QVariantMap> renewalOffer() const { return m_renewalOffer; }
    std::optional<PaymentReturnContext> lastReturnContext() const { return m_lastReturnContext; }
    std::optional<UserLoginModel> lastVerifiedUser() const { return m_lastVerifiedUser; }
    bool baselinePremiumActive() const { return m_baselinePremiumActive; }
    QString titleText() const;
    bool showAdFreeText() const;
    QString adFreeHeadline() const;
    QString adFreeSecondary() const;
    bool showRenewalBanner() const;
    bool showAdminOffer() const;
    QString renewalOfferLabelPersian() const;
    QString renewalOfferNoteText() const { return renewalOfferNote().value_or(QString()); }
    QString renewalOfferCodeValue() const { return renewalOfferCodeText().value_or(QString()); }
    QString renewalOfferValidUntilText() const { return renewalOfferValidUntil().value_or(QString()); }
    // Looks at the whole catalogue, not the selected duration. Missing data and an empty list both
    // give false, and the first test guards the dereference in the second.
    bool hasPlansToShow() const { return m_planModel.data && !m_planModel.data->isEmpty(); }
    // The property is CONSTANT, so QML reads this pointer once. Refresh the cards through
    // setRows() and do not replace the model object.
    PlanListModel *plansModel() const { return m_listModel; }
    QString notActivatedMessage() const;
    QString expiryLabel() const;

    static constexpr qint64 confettiDurationMs = 10000;
    // With a gap of 2000 ms, at most ten pauses fit into these 20000 ms, before counting the time
    // the requests themselves take.
    static constexpr qint64 verifyCapMs = 20000;
    static constexpr qint64 retryGapMs = 2000;

Q_SIGNALS:
    void updated();
    // The result page plays its confetti burst.
    void confettiRequested();

private:
    void setPageStatus(PageStatus status);
    void groupByDuration();
    void takeCatalogue(PlanModel model, QList<PlanData> list);
    QList<QVariantMap> cardRows() const;
    QVariantMap cardRow(const PlanData &plan, int index) const;
    std::optional<PlanData> shownPlan(int index) const;
    // One of the launcher's purchases for the shown plan at `planIndex`, with
    // the code that counts for it.
    using PurchaseStep = QCoro::Task<> (PlanPaymentLauncher::*)(PlanData, std::optional<QString>);
    // The step is a pointer to a launcher method, so different purchases can share one path that
    // looks up the plan and its code. The plan is passed to the step by value, which keeps it
    // valid if the catalogue is reloaded during the purchase.
    void startPurchase(int planIndex, PurchaseStep step, const QString &name);
    void setPremium(bool premium);

    std::shared_ptr<PlanUseCase> m_planUseCase;
    bool m_closed = false;
    PageStatus m_pageStatus = PageStatus::loading;
    PageStatus m_verifyStatus = PageStatus::loading;
    SubscriptionVerifyOutcome m_verifyOutcome = SubscriptionVerifyOutcome::loading;
    PlanModel m_planModel;
    // takeCatalogue() receives the model and this list together; replace both in one go so they
    // describe the same catalogue.
    QList<PlanData> m_plans;
    // A list of pairs keeps the order that a hash would lose: plans lasting 90, 30 and 90 days
    // give the group 90 with two plans, then 30 with one.
    QList<QPair<int, QList<PlanData>>> m_plansByDuration; // first-seen order
    QList<int> m_durations;
    // Starts at 0 while the duration list is still empty, so check the bounds before indexing with
    // it.
    int m_selectedDurationIndex = 0;
    bool m_isPremium = false;
    bool m_hasDirectDownload = false;
    std::optional<QString> m_directDownloadExpiry;
    std::optional<PaymentReturnContext> m_lastReturnContext;
    std::optional<UserLoginModel> m_lastVerifiedUser;
    bool m_baselinePremiumActive = false;
    std::optional<QVariantMap> m_renewalOffer;
    std::optional<QString> m_appliedDiscountCode;
    // Kept apart from the code itself because a code may count for some plans and not others: with
    // just "a" in the set, plan "b" is bought without the code.
    QSet<QString> m_discountedPlanIds;
    std::optional<QString> m_renewalOfferCode;
    QHash<QString, QList<PlanPriceTier>> m_priceTiers;
    bool m_isApplyingDiscount = false;
    // Maps a plan id to two optional price texts. Keeping them optional lets a price that was
    // absent be restored as absent and not as an empty text.
    QHash<QString, QPair<std::optional<QString>, std::optional<QString>>> m_basePrices;
    PlanListModel *m_listModel = nullptr;
};

// The registered controller, made (not permanent) when there is none.
PlanScreenController *ensurePlanScreenController();
// The result page for a return: checked again when it is on top, else pushed.
void openPaymentResult(const PaymentReturnContext &returnContext);
bool isSignedIn();
