/*
 * Feeds the news page from the local table and acts on its cards. Construction registers the
 * controller and starts loadNews, which swaps the whole result into the list model and signals the
 * status. A fully visible card goes through markRead to the database and then to the home badge,
 * while a tap is dispatched on the row's action text. Calls from the view start coroutines
 * detached, so they return before the work is done.
 */
#include "app/features/feature_new_notification/presentation/news_page_controller.h"

#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/security/external_link_opener.h"
#include "app/core/services/seams_home.h"
#include "app/core/utils/constants.h"
#include "app/features/feature_new_notification/domain/news_use_case.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

#include <QPointer>

int NewsListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

QVariant NewsListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const QVariantMap &row = m_rows.at(index.row());
    switch (role) {
    case TitleRole:
        return row.value(QStringLiteral("title")).toString();
    case DescRole:
        return row.value(QStringLiteral("desc")).toString();
    case TagRole:
        return row.value(QStringLiteral("tag")).toString();
    case ActionRole:
        return row.value(QStringLiteral("action")).toString();
    case ActionContentRole:
        return row.value(QStringLiteral("action_content")).toString();
    default:
        return {};
    }
}

QHash<int, QByteArray> NewsListModel::roleNames() const
{
    // QML delegates bind to these names. The last one is actionContent, although the row's key is
    // action_content.
    return {{TitleRole, "title"},
            {DescRole, "desc"},
            {TagRole, "tag"},
            {ActionRole, "action"},
            {ActionContentRole, "actionContent"}};
}

void NewsListModel::setRows(QList<QVariantMap> rows)
{
    // The swap has to sit between the two reset calls, so that attached views drop their old
    // indexes and read every row again.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// The use case stays null when none is registered. The tag contains the object's address, so two
// live controllers cannot share one.
NewsPageController::NewsPageController(QObject *parent)
    : PageController(parent),
      m_useCase(locator().isRegistered<NewsUseCase>() ? locator().getShared<NewsUseCase>() : nullptr),
      m_registryTag(QStringLiteral("news-%1").arg(quintptr(this)))
{
    // Under a tag of its own: a page pushed on top of another has its own
    // controller, and the view that made it deletes it.
    ControllerRegistry::instance().putTagged<NewsPageController>(m_registryTag, this, false);
    onInit();
}

NewsPageController::~NewsPageController()
{
    ControllerRegistry::instance().removeTagged<NewsPageController>(m_registryTag);
}

void NewsPageController::onInit() { startDetached(loadNews(), QStringLiteral("loadNews")); }

QCoro::Task<> NewsPageController::loadNews()
{
    // The page may be closed while the query is pending; the guard then turns null and no member
    // is touched after the wait.
    QPointer<NewsPageController> self(this);
    m_status = PageStatus::loading;
    Q_EMIT changed();
    QList<QVariantMap> rows;
    if (auto db = locator().find<DictionaryDataBaseHelper>()) {
        const QString table = DictionaryDataBaseHelper::tblNewsNotif;
        rows = co_await db->getQuery(table);
    }
    if (!self)
        co_return;
    m_items.setRows(rows);
    logInfo(QStringLiteral("📰 [News] Loaded %1 notifications from database").arg(rows.size()));
    m_status = PageStatus::success;
    Q_EMIT changed();
}

QCoro::Task<> NewsPageController::markRead(QString tag)
{
    // The row is stored before the badge counts, otherwise the count would still include it.
    if (auto db = locator().find<DictionaryDataBaseHelper>())
        co_await db->markNewsRead(tag);
    if (HomeNewsBadge *badge = findSeam<HomeNewsBadge>())
        co_await badge->recountUnreadNews();
}

void NewsPageController::cardVisibility(const QString &tag, qreal fraction)
{
    // A card at 0.99 stays unread; only a fraction of 1.0 or more marks it.
    if (fraction >= 1.0)
        startDetached(markRead(tag), QStringLiteral("markRead"));
}

void NewsPageController::openItem(int row) { startDetached(onItemTapped(row), QStringLiteral("news tap")); }

QCoro::Task<> NewsPageController::onItemTapped(int row)
{
    // The row number comes from the view, so it is checked against the rows held now.
    if (row < 0 || row >= m_items.rows().size())
        co_return;
    // A copy, so that a reload replacing the rows cannot change the item being opened.
    const QVariantMap item = m_items.rows().at(row);
    const QString action = item.value(QStringLiteral("action")).toString();
    const QVariant content = item.value(QStringLiteral("action_content"));
    if (action == QLatin1String("web"))
        co_await openActionUrl(content);
    else if (action == QLatin1String("video"))
        Constants::openDetailPage(QVariant(QString()), content.toString());
}

QCoro::Task<> NewsPageController::openActionUrl(QVariant value)
{
    co_await openSafeExternalUrl(value.toString());
}
