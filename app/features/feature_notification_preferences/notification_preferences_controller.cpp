/*
 * Loads, shows and saves the user's notification settings. The members start from defaults, load()
 * lays the server's values over them, and an edit changes a member, signals the view and calls
 * save(), which sends the whole state. Category switches change through setCategories, which keeps
 * the map and the list model in step. After a successful save the MQTT channel is started or
 * stopped to match the push switch, while a failed save shows a message and keeps the edited
 * values.
 */
#include "app/features/feature_notification_preferences/notification_preferences_controller.h"

#include "app/core/api/v2_plans_service.h"
#include "app/core/services/notification_token_service.h"
#include "app/core/services/seams_messages.h"
#include "app/core/services/seams_notifications.h"
#include "app/core/widgets/my_snack_bar.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

#include <QPointer>

namespace {
// The two answers of the quiet-hours sheet that chooseQuietHours acts on; any other text opens no
// picker.
const QString quietStartAnswer = QStringLiteral("start");
const QString quietEndAnswer = QStringLiteral("end");

// Every defined category starts on, so one the server leaves out is shown as enabled.
QVariantMap defaultCategories()
{
    QVariantMap categories;
    for (const NotificationCategory &category : NotificationPreferencesController::categoryDefinitions())
        categories.insert(category.key, true);
    return categories;
}

// The page's defaults overlaid with the server's switches; a switch is on
// only for the boolean true, and keys the page does not know are kept.
QVariantMap categoriesFromServer(const QVariant &server)
{
    QVariantMap categories = defaultCategories();
    if (server.typeId() != QMetaType::QVariantMap)
        return categories;
    const QVariantMap values = server.toMap();
    // With offers false, trending the number 1 and an unknown key x true, the result has offers
    // off, trending off because 1 is not a boolean, x kept as on, and the other categories on.
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        categories.insert(it.key(), it.value().typeId() == QMetaType::Bool && it.value().toBool());
    return categories;
}

// A missing key and a JSON null both give the fallback. An empty string counts as a value and is
// returned as it is.
QString textOr(const QVariantMap &document, const QString &key, const QString &fallback)
{
    const QVariant value = document.value(key);
    return value.isValid() && !value.isNull() ? value.toString() : fallback;
}

QVariantMap pickerProperties(const QTime &time)
{
    return {{QStringLiteral("hour"), time.hour()}, {QStringLiteral("minute"), time.minute()}};
}
QVariantMap sheetProperties(const QString &start, const QString &end)
{
    return {{QStringLiteral("start"), start}, {QStringLiteral("end"), end}};
}
} // namespace

// --- NotificationCategoriesModel --------------------------------------------

int NotificationCategoriesModel::rowCount(const QModelIndex &parent) const
{
    // Rows follow the fixed definitions and not the stored values, so an unknown key from the
    // server never adds a row.
    return parent.isValid() ? 0 : int(NotificationPreferencesController::categoryDefinitions().size());
}

QVariant NotificationCategoriesModel::data(const QModelIndex &index, int role) const
{
    const auto &definitions = NotificationPreferencesController::categoryDefinitions();
    if (!index.isValid() || index.row() >= definitions.size())
        return {};
    const NotificationCategory &category = definitions.at(index.row());
    switch (role) {
    case KeyRole:
        return category.key;
    case LabelRole:
        return category.label;
    case IconRole:
        return category.icon;
    case AccentRole:
        return category.accent;
    case EnabledRole:
        // The one role that varies at run time. A key without a value reads as on, the same
        // default categoryEnabled uses, so the list and the active count agree.
        return m_values.value(category.key, true).toBool();
    default:
        return {};
    }
}

QHash<int, QByteArray> NotificationCategoriesModel::roleNames() const
{
    return {{KeyRole, "key"}, {LabelRole, "label"}, {IconRole, "icon"}, {AccentRole, "accent"}, {EnabledRole, "enabled"}};
}

void NotificationCategoriesModel::setValues(const QVariantMap &values)
{
    m_values = values;
    // The number of rows is fixed, so a change notice for the enabled role is enough, and views
    // keep their delegates where a reset would rebuild them. The guard keeps index(rowCount() - 1)
    // from being asked for row -1.
    if (rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {EnabledRole});
}

// --- NotificationPreferencesController --------------------------------------

const QList<NotificationCategory> &NotificationPreferencesController::categoryDefinitions()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. The order here is the row order. The keys also index the saved switches, so renaming
    // one would detach its row from the value the user stored.
    static const QList<NotificationCategory> categories = {
        {QStringLiteral("continue_watching"), QStringLiteral("ادامه تماشا"), QStringLiteral("play_circle"), QStringLiteral("#EE197B")},
        {QStringLiteral("new_episode"), QStringLiteral("قسمت جدید سریال"), QStringLiteral("live_tv"), QStringLiteral("#42A5F5")},
        {QStringLiteral("dubbed_subtitle"), QStringLiteral("دوبله و زیرنویس فارسی"), QStringLiteral("subtitles"), QStringLiteral("#26C6DA")},
        {QStringLiteral("personalized_rec"), QStringLiteral("پیشنهاد شخصی"), QStringLiteral("recommend"), QStringLiteral("#AB47BC")},
        {QStringLiteral("tonight_pick"), QStringLiteral("پیشنهاد امشب"), QStringLiteral("nights_stay"), QStringLiteral("#5C6BC0")},
        {QStringLiteral("trending"), QStringLiteral("محتوای داغ"), QStringLiteral("whatshot"), QStringLiteral("#FF7043")},
        {QStringLiteral("watchlist_reminder"), QStringLiteral("یادآوری لیست تماشا"), QStringLiteral("bookmark"), QStringLiteral("#FFCA28")},
        {QStringLiteral("subscription"), QStringLiteral("اشتراک و پرداخت"), QStringLiteral("credit_card"), QStringLiteral("#66BB6A")},
        {QStringLiteral("offers"), QStringLiteral("تخفیف‌ها"), QStringLiteral("local_offer"), QStringLiteral("#EC407A")},
    };
    return categories;
}

NotificationPreferencesController::NotificationPreferencesController(QObject *parent)
    : PageController(parent), m_registryTag(QStringLiteral("notification-preferences-%1").arg(quintptr(this)))
{
    // Filled before the first load starts, so the page has a full set of switches to show while
    // the server is being asked.
    setCategories(defaultCategories());
    ControllerRegistry::instance().putTagged<NotificationPreferencesController>(m_registryTag, this, false);
    onInit();
}

NotificationPreferencesController::~NotificationPreferencesController()
{
    ControllerRegistry::instance().removeTagged<NotificationPreferencesController>(m_registryTag);
}

// The constructor cannot wait, so the load runs detached and the view follows it through the
// loading property.
void NotificationPreferencesController::onInit() { startDetached(load(), QStringLiteral("load notification preferences")); }

bool NotificationPreferencesController::categoryEnabled(const QString &key) const
{
    return m_categories.value(key, true).toBool();
}

int NotificationPreferencesController::activeCategoryCount() const
{
    // The nine the page shows; a key it does not know is kept but not counted.
    int count = 0;
    for (const NotificationCategory &category : categoryDefinitions()) {
        if (categoryEnabled(category.key))
            ++count;
    }
    return count;
}

void NotificationPreferencesController::setCategories(QVariantMap categories)
{
    // The model is given the member and not the parameter, which is empty of meaning once moved
    // from.
    m_categories = std::move(categories);
    m_categoryModel.setValues(m_categories);
}

QCoro::Task<> NotificationPreferencesController::load()
{
    // Turns null if the page is closed during the fetch; the check after the wait must come before
    // any member is used.
    QPointer<NotificationPreferencesController> self(this);
    m_loading = true;
    Q_EMIT changed();
    std::optional<QVariantMap> document;
    if (auto *service = locator().find<V2NotificationPreferencesService>())
        document = co_await service->fetchPreferences();
    if (!self)
        co_return;
    // Without a service or an answer the present settings stay, yet loading still ends below.
    if (document) {
        const QVariant push = document->value(QStringLiteral("pushEnabled"));
        // Push counts as on when the server sends no value or null. The text fallbacks below
        // repeat the members' initial values: 23:00, 09:00 and fa.
        m_pushEnabled = push.isValid() && !push.isNull() ? push.toBool() : true;
        m_quietHoursStart = textOr(*document, QStringLiteral("quietHoursStart"), QStringLiteral("23:00"));
        m_quietHoursEnd = textOr(*document, QStringLiteral("quietHoursEnd"), QStringLiteral("09:00"));
        m_language = textOr(*document, QStringLiteral("language"), QStringLiteral("fa"));
        // Anything but a map leaves the current switches alone instead of resetting them to the
        // defaults.
        if (document->value(QStringLiteral("categories")).typeId() == QMetaType::QVariantMap)
            setCategories(categoriesFromServer(document->value(QStringLiteral("categories"))));
    }
    m_loading = false;
    Q_EMIT changed();
}

QCoro::Task<> NotificationPreferencesController::save(std::optional<QString> message)
{
    QPointer<NotificationPreferencesController> self(this);
    m_saving = true;
    Q_EMIT changed();
    bool saved = false;
    // Taken before the wait, so the MQTT step below follows the value that was sent even if the
    // user flips the switch again meanwhile.
    const bool push = m_pushEnabled;
    if (auto *service = locator().find<V2NotificationPreferencesService>()) {
        // The arguments are copied into locals before the request, giving it one consistent state
        // that later edits to the members cannot alter.
        const QVariantMap categories = m_categories;
        const QString language = m_language;
        const std::optional<QString> end = m_quietHoursEnd;
        const std::optional<QString> start = m_quietHoursStart;
        const std::optional<QString> timezone = pushTimeZoneName();
        saved = co_await service->updatePreferences(categories, language, push, end, start, timezone);
    }
    // If the page went away during the request, the result is dropped and the MQTT channel is left
    // as it was.
    if (!self)
        co_return;
    // Cleared before the result is looked at, so a failed save ends the saving state too.
    m_saving = false;
    Q_EMIT changed();
    // A failure replaces the caller's message and returns before the channel is touched. The
    // edited values stay on the page without having been stored.
    if (!saved) {
        showMessage(saveFailedMessage);
        co_return;
    }
    // Starting runs detached, so the confirmation need not wait for it; stopping is awaited.
    if (MqttChannelSwitch *mqtt = findSeam<MqttChannelSwitch>()) {
        if (push)
            startDetached(mqtt->start(), QStringLiteral("MQTT start"));
        else
            co_await mqtt->stop();
    }
    // Checked a second time because waiting for the stop gives the page another chance to close.
    if (!self)
        co_return;
    if (message)
        showMessage(*message);
}

QCoro::Task<> NotificationPreferencesController::togglePush(bool value)
{
    // The switch shows its new position at once, before the server has answered.
    m_pushEnabled = value;
    Q_EMIT changed();
    const QString message = value ? QStringLiteral("اعلان‌ها فعال شد") : QStringLiteral("اعلان‌ها غیرفعال شد");
    co_await save(message);
}

void NotificationPreferencesController::setCategory(const QString &key, bool value)
{
    // Edits a copy and hands it to setCategories, so the list model hears of the change. The key
    // is not compared with the definitions; an unknown one is stored and sent as well.
    QVariantMap categories = m_categories;
    categories.insert(key, value);
    setCategories(categories);
    Q_EMIT changed();
    // No message is passed, so a successful save is silent, while a failed one is still reported.
    startDetached(save(), QStringLiteral("save notification preferences"));
}

QCoro::Task<> NotificationPreferencesController::changeLanguage(QString language)
{
    // An empty choice is ignored. Picking the language already set saves it again.
    if (language.isEmpty())
        co_return;
    m_language = language;
    Q_EMIT changed();
    co_await save(QStringLiteral("زبان اعلان ذخیره شد"));
}

QCoro::Task<> NotificationPreferencesController::pickQuietHour(bool start)
{
    QPointer<NotificationPreferencesController> self(this);
    DialogPresenter *dialogs = findSeam<DialogPresenter>();
    if (!dialogs)
        co_return;
    // The picker opens at the stored time: 23:00 gives hour 23 and minute 0.
    const QTime current = quietTimeOf(start ? m_quietHoursStart : m_quietHoursEnd);
    const QVariantMap properties = pickerProperties(current);
    const QVariant answer = co_await dialogs->showDialog(QStringLiteral("QuietHourPicker"), properties);
    // An answer that is not a map, such as none at all, leaves the hours unchanged and saves
    // nothing.
    if (!self || answer.typeId() != QMetaType::QVariantMap)
        co_return;
    const QVariantMap chosen = answer.toMap();
    // A key the answer lacks reads as 0. Hour 24 or minute 60 makes an invalid QTime, and the
    // stored time is then kept.
    const QTime time(chosen.value(QStringLiteral("hour")).toInt(), chosen.value(QStringLiteral("minute")).toInt());
    if (!time.isValid())
        co_return;
    (start ? m_quietHoursStart : m_quietHoursEnd) = quietTimeText(time);
    Q_EMIT changed();
    co_await save(QStringLiteral("ساعات سکوت ذخیره شد"));
}

// Runs two dialogs in turn: the sheet shows both times and answers which one to change, and only
// then does pickQuietHour open the picker for it.
QCoro::Task<> NotificationPreferencesController::chooseQuietHours()
{
    QPointer<NotificationPreferencesController> self(this);
    DialogPresenter *dialogs = findSeam<DialogPresenter>();
    if (!dialogs)
        co_return;
    const QVariantMap properties = sheetProperties(m_quietHoursStart, m_quietHoursEnd);
    const QVariant answer = co_await dialogs->showDialog(QStringLiteral("QuietHoursSheet"), properties);
    if (!self || !answer.isValid())
        co_return;
    if (answer.toString() == quietStartAnswer)
        co_await pickQuietHour(true);
    else if (answer.toString() == quietEndAnswer)
        co_await pickQuietHour(false);
}

void NotificationPreferencesController::showMessage(const QString &text) { MySnackBar::show(text); }

void NotificationPreferencesController::requestTogglePush(bool value)
{
    startDetached(togglePush(value), QStringLiteral("togglePush"));
}

// Needs no startDetached of its own, since setCategory returns at once and starts the save itself.
void NotificationPreferencesController::requestCategory(const QString &key, bool value) { setCategory(key, value); }

void NotificationPreferencesController::requestLanguage(const QString &language)
{
    startDetached(changeLanguage(language), QStringLiteral("notification language"));
}

void NotificationPreferencesController::openQuietHoursSheet()
{
    startDetached(chooseQuietHours(), QStringLiteral("quiet hours"));
}

QTime NotificationPreferencesController::quietTimeOf(const QString &text)
{
    // Only the first two parts are read: 7:5 gives 07:05, 22 gives 22:00, x:30 gives 00:30, and
    // the seconds of 23:00:15 are ignored.
    const QStringList parts = text.split(QLatin1Char(':'));
    bool ok = false;
    int hour = parts.value(0).trimmed().toInt(&ok);
    if (!ok)
        hour = 0;
    int minute = parts.value(1, QStringLiteral("0")).trimmed().toInt(&ok);
    if (!ok)
        minute = 0;
    // One part out of range discards both, so 25:10 becomes 00:00 and not 00:10.
    const QTime time(hour, minute);
    return time.isValid() ? time : QTime(0, 0);
}

QString NotificationPreferencesController::quietTimeText(const QTime &time)
{
    // Each number is padded to width 2 with zeros, so 7 and 5 give 07:05, which quietTimeOf reads
    // back as the same time.
    return QStringLiteral("%1:%2").arg(time.hour(), 2, 10, QLatin1Char('0')).arg(time.minute(), 2, 10, QLatin1Char('0'));
}
