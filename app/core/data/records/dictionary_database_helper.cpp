/*
 * Keeps bookmarks, favorites, downloads, history and two kinds of notifications in typed boxes of
 * one RecordStore, and answers table queries with column maps. The box operations first await
 * ensureBoxes, which opens the boxes on demand, and then do their work inside logged, which turns
 * an exception into a log entry and a fallback result. Query results go from typed rows through
 * rowMaps to sortNewestFirst. Opening the boxes happens outside logged, so a failure there reaches
 * the caller as an exception.
 */
#include "app/core/data/records/dictionary_database_helper.h"

#include "app/core/data/records/init_record_database.h"
#include "app/core/utils/flexible_date.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"

#include <algorithm>

namespace {
// An invalid date becomes a null variant, not empty text. sortNewestFirst then sees a value that
// is not text and treats the row as created now.
QVariant createdAtText(const QDateTime &createdAt)
{
    return createdAt.isValid() ? QVariant(toLocalIso(createdAt)) : QVariant::fromValue(nullptr);
}

// One overload for each row type; the compiler picks it from the type of the box. Each must supply
// "created_at", because sortNewestFirst reads the date from the finished map and not from the
// model.
QVariantMap rowMap(const BookmarkModel &row)
{
    return {{QStringLiteral("tag"), row.tag},
            {QStringLiteral("video_detail"), row.video_detail},
            {QStringLiteral("created_at"), createdAtText(row.createdAt)}};
}

QVariantMap rowMap(const FavoriteModel &row)
{
    return {{QStringLiteral("tag"), row.tag},
            {QStringLiteral("video_detail"), row.video_detail},
            {QStringLiteral("created_at"), createdAtText(row.createdAt)}};
}

QVariantMap rowMap(const DownloadedModel &row)
{
    return {{QStringLiteral("video"), row.video},
            {QStringLiteral("tag"), row.tag},
            {QStringLiteral("download_status"), row.download_status},
            {QStringLiteral("download_path"), row.download_path},
            {QStringLiteral("isDownloading"), row.isDownloading},
            {QStringLiteral("task_id"), row.task_id},
            {QStringLiteral("created_at"), createdAtText(row.createdAt)}};
}

QVariantMap rowMap(const HistoryModel &row)
{
    return {{QStringLiteral("tag"), row.tag},
            {QStringLiteral("video_detail"), row.video_detail},
            {QStringLiteral("data"), row.data},
            {QStringLiteral("created_at"), createdAtText(row.createdAt)}};
}

QVariantMap rowMap(const NotificationModel &row)
{
    return {{QStringLiteral("tag"), row.tag},
            {QStringLiteral("status"), row.status},
            {QStringLiteral("created_at"), createdAtText(row.createdAt)}};
}

QVariantMap rowMap(const NewsNotificationModel &row)
{
    return {{QStringLiteral("title"), row.title},
            {QStringLiteral("desc"), row.desc},
            {QStringLiteral("action"), row.action},
            {QStringLiteral("action_content"), row.action_content},
            {QStringLiteral("tag"), row.tag},
            {QStringLiteral("readed"), row.readed},
            {QStringLiteral("created_at"), createdAtText(row.createdAt)}};
}

bool isText(const QVariant &value) { return value.typeId() == QMetaType::QString; }

// The number a filter value gives: a number as it is, text when it reads as
// a whole number.
std::optional<qint64> wholeNumber(const QVariant &value)
{
    // Text is trimmed first, so " 1 " gives 1, while "1.0" and "" give nothing. Doubles and
    // booleans fall to the default branch and give nothing either.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        const qint64 number = value.toString().trimmed().toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

// The rows of a box, narrowed by tag through the box's tag column.
template<typename Row>
QList<Row> rowsOf(Box<Row> &box, const QString &where, const QVariant &whereValue)
{
    // A tag that is not text matches no row. Any other column name, an empty one included, leaves
    // the box unfiltered, so getQuery handles "task_id" and "readed" itself before it comes here.
    if (where == QLatin1String("tag"))
        return isText(whereValue) ? box.valuesWithTag(whereValue.toString()) : QList<Row>();
    return box.values();
}

// The list is taken by value because removeIf edits it in place. The predicate says what stays,
// hence the negation.
template<typename Row, typename Keep>
QList<Row> keepOnly(QList<Row> rows, Keep keep)
{
    rows.removeIf([&](const Row &row) { return !keep(row); });
    return rows;
}

// Keeps the order of the rows. A new row type needs its own rowMap overload before this compiles
// for it.
template<typename Row>
QList<QVariantMap> rowMaps(const QList<Row> &rows)
{
    QList<QVariantMap> maps;
    maps.reserve(rows.size());
    for (const Row &row : rows)
        maps.append(rowMap(row));
    return maps;
}

// Newest first; a missing or unreadable "created_at" counts as now.
void sortNewestFirst(QList<QVariantMap> &rows)
{
    // The time is read once for the whole sort. If each comparison asked the clock, two undated
    // rows would differ from moment to moment and the ordering would be inconsistent.
    const QDateTime now = Clock::instance().now();
    auto createdAt = [&now](const QVariantMap &row) {
        const QVariant value = row.value(QStringLiteral("created_at"));
        if (!isText(value))
            return now;
        return parseIsoDateTime(value.toString()).value_or(now);
    };
    // Undated rows compare equal, and the stable sort leaves them in box order. With now at 12:00,
    // rows dated 10:00, none and 11:00 come out as none, 11:00, 10:00; a date in the future goes
    // ahead of the undated ones.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const QVariantMap &a, const QVariantMap &b) { return createdAt(a) > createdAt(b); });
}

// Runs `work`; a failure is logged as "❌ [Database] Error <what>: ..." and
// answered with `onError`.
template<typename T, typename Work>
T logged(const QString &what, T onError, Work work)
{
    try {
        // The work runs to its end before logged returns, so the callers' lambdas may capture
        // parameters and locals by reference. They must stay free of co_await.
        return work();
    } catch (...) {
        logError(QStringLiteral("[Database] Error %1: %2").arg(what, describeException(std::current_exception())));
        return onError;
    }
}
} // namespace

DictionaryDataBaseHelper::DictionaryDataBaseHelper(std::shared_ptr<RecordStore> store) : m_store(std::move(store)) {}

// Opens all six boxes in turn. When one fails, those before it stay assigned and the exception
// goes on to the caller; the next ensureBoxes finds the set incomplete and opens all six again.
QCoro::Task<> DictionaryDataBaseHelper::initBoxes()
{
    try {
        m_bookmarks = m_store->openTypedBox<BookmarkModel>(tblBookmark);
        m_downloads = m_store->openTypedBox<DownloadedModel>(tblDownloaded);
        m_favorites = m_store->openTypedBox<FavoriteModel>(tblFavorite);
        m_history = m_store->openTypedBox<HistoryModel>(tblHistory);
        m_notifications = m_store->openTypedBox<NotificationModel>(tblNotif);
        m_news = m_store->openTypedBox<NewsNotificationModel>(tblNewsNotif);
    } catch (...) {
        logError(QStringLiteral("[Database] Failed to initialize the record store boxes: ")
                 + describeException(std::current_exception()));
        throw;
    }
    // Nothing is awaited here; this statement is what makes the function a coroutine that can
    // return a Task.
    co_return;
}

QCoro::Task<> DictionaryDataBaseHelper::ensureBoxes()
{
    // isValid() comes before raw() for each box, so the short circuit keeps raw() from being
    // called on a handle that was never opened. A single closed box is enough to run initBoxes for
    // all of them.
    const bool allOpen = m_bookmarks.isValid() && m_bookmarks.raw().isOpen() && m_downloads.isValid()
                         && m_downloads.raw().isOpen() && m_favorites.isValid() && m_favorites.raw().isOpen()
                         && m_history.isValid() && m_history.raw().isOpen() && m_notifications.isValid()
                         && m_notifications.raw().isOpen() && m_news.isValid() && m_news.raw().isOpen();
    if (!allOpen)
        co_await initBoxes();
}

// The parameters are taken by value so that the coroutine frame owns them while ensureBoxes is
// awaited; references could outlive the caller's arguments.
QCoro::Task<QList<QVariantMap>> DictionaryDataBaseHelper::getQuery(QString table, QString where, QVariant whereValue)
{
    co_await ensureBoxes();
    co_return logged(QStringLiteral("in getQuery"), QList<QVariantMap>(), [&]() -> QList<QVariantMap> {
        QList<QVariantMap> rows;
        if (table == tblBookmark) {
            rows = rowMaps(rowsOf(m_bookmarks, where, whereValue));
        } else if (table == tblFavorite) {
            rows = rowMaps(rowsOf(m_favorites, where, whereValue));
        } else if (table == tblHistory) {
            rows = rowMaps(rowsOf(m_history, where, whereValue));
        } else if (table == tblNotif) {
            rows = rowMaps(rowsOf(m_notifications, where, whereValue));
        } else if (table == tblDownloaded) {
            // Task ids are compared as exact text, so a filter value of another type selects no
            // rows.
            if (where == QLatin1String("task_id")) {
                rows = rowMaps(keepOnly(m_downloads.values(), [&](const DownloadedModel &row) {
                    return isText(whereValue) && row.task_id == whereValue.toString();
                }));
            } else {
                rows = rowMaps(rowsOf(m_downloads, where, whereValue));
            }
        } else if (table == tblNewsNotif) {
            if (where == QLatin1String("readed")) {
                // The filter may arrive as a number or as text: 1 and "1" both select rows whose
                // readed is 1. A value that is no whole number selects none.
                const std::optional<qint64> wanted = wholeNumber(whereValue);
                rows = rowMaps(keepOnly(m_news.values(), [&](const NewsNotificationModel &row) {
                    return wanted && row.readed == *wanted;
                }));
            } else {
                rows = rowMaps(rowsOf(m_news, where, whereValue));
            }
        } else {
            // An unknown table name gives an empty list without a log entry.
            return {};
        }
        sortNewestFirst(rows);
        return rows;
    });
}

QCoro::Task<int> DictionaryDataBaseHelper::updateQuery(QString statement)
{
    co_await ensureBoxes();
    co_return logged(QStringLiteral("in updateQuery"), 0, [&] {
        logWarning(QStringLiteral("[Database] Raw SQL updates are not supported by the record store: ") + statement);
        return 1;
    });
}

QCoro::Task<QList<QVariantMap>> DictionaryDataBaseHelper::rawQuery(QString statement)
{
    logWarning(QStringLiteral("[Database] Raw SQL queries are not supported by the record store: ") + statement);
    co_return QList<QVariantMap>();
}

QCoro::Task<bool> DictionaryDataBaseHelper::addBookmark(QString tag, QString videoDetail)
{
    co_await ensureBoxes();
    co_return logged(QStringLiteral("adding bookmark"), false, [&] {
        m_bookmarks.add(BookmarkModel(tag, videoDetail));
        return true;
    });
}

// Deletes the first row found under the tag, so a single call removes at most one. The result is
// false when no row has the tag; the emptiness test must come first, as first() needs a non-empty
// list.
QCoro::Task<bool> DictionaryDataBaseHelper::removeBookmark(QString tag)
{
    co_await ensureBoxes();
    co_return logged(QStringLiteral("removing bookmark"), false, [&] {
        const QList<BookmarkModel> rows = m_bookmarks.valuesWithTag(tag);
        return !rows.isEmpty() && rows.first().deleteFromBox();
    });
}

QCoro::Task<bool> DictionaryDataBaseHelper::addFavorite(QString tag, QString videoDetail)
{
    co_await ensureBoxes();
    co_return logged(QStringLiteral("adding favorite"), false, [&] {
        m_favorites.add(FavoriteModel(tag, videoDetail));
        return true;
    });
}

// Works as removeBookmark does, on the favorites box.
QCoro::Task<bool> DictionaryDataBaseHelper::removeFavorite(QString tag)
{
    co_await ensureBoxes();
    co_return logged(QStringLiteral("removing favorite"), false, [&] {
        const QList<FavoriteModel> rows = m_favorites.valuesWithTag(tag);
        return !rows.isEmpty() && rows.first().deleteFromBox();
    });
}

// Deletes the tag's earlier rows before adding the new one, so watching the same video again
// replaces its entry. Both steps share one transaction, because a deletion without the insertion
// would lose the entry.
QCoro::Task<bool> DictionaryDataBaseHelper::addHistory(QString tag, QString videoDetail, QString data)
{
    co_await ensureBoxes();
    co_return logged(QStringLiteral("adding history"), false, [&] {
        m_store->transaction([&] {
            for (const qint64 key : m_history.raw().keysWithTag(tag))
                m_history.raw().deleteKey(key);
            m_history.add(HistoryModel(tag, videoDetail, data));
        });
        return true;
    });
}

// Removes every row with the tag, and also answers true when there was none, unlike removeBookmark
// and removeFavorite.
QCoro::Task<bool> DictionaryDataBaseHelper::removeHistory(QString tag)
{
    co_await ensureBoxes();
    co_return logged(QStringLiteral("removing history"), false, [&] {
        m_store->transaction([&] {
            for (const qint64 key : m_history.raw().keysWithTag(tag))
                m_history.raw().deleteKey(key);
        });
        return true;
    });
}

QCoro::Task<bool> DictionaryDataBaseHelper::markNewsRead(QString tag)
{
    co_await ensureBoxes();
    co_return logged(QStringLiteral("marking news read"), false, [&] {
        m_store->transaction([&] {
            // Each row is a copy, so changing it has no effect on the box until put is called.
            for (NewsNotificationModel row : m_news.valuesWithTag(tag)) {
                // Rows already marked are skipped, which saves writing them again.
                if (row.readed == 1)
                    continue;
                row.readed = 1;
                // Writing under the row's own key replaces it, where add would be the call for a
                // new row. The key is dereferenced unchecked, which relies on rows read from a box
                // having one.
                m_news.put(*row.storedKey(), row);
            }
        });
        return true;
    });
}

// Creates the store first because the helper shares it. One helper object is registered under both
// DictionaryDataBaseHelper and LocalTables, so users of either type work on the same boxes. No box
// is opened here; that waits for initBoxes or the first operation.
void registerLocalRecords(ServiceRegistry &registry)
{
    auto store = std::make_shared<RecordStore>();
    registry.put<RecordStore>(store);
    auto helper = std::make_shared<DictionaryDataBaseHelper>(store);
    registry.put<DictionaryDataBaseHelper>(helper);
    registry.put<LocalTables>(helper);
    registry.put<RecordDatabase>(std::make_shared<RecordDatabaseStart>());
}
