#pragma once

#include "app/core/data/records/table_models.h"
#include "app/core/services/seams_startup.h"
#include "platform/record_store.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <memory>

// The local tables: bookmarks, favourites and watch history (written here),
// and downloads, notifications and news (read here). Each table is one box
// of the record store; rows come back as maps with the row type's field
// names as keys, "created_at" as ISO-8601 local time without a zone.
//
// Every operation but rawQuery first opens the tables (ensureBoxes) outside
// its own error handling, so a table that cannot be opened fails the
// operation's task. Errors after that are logged ("❌ [Database] Error ...")
// and answered with false, 0 or an empty list.
class DictionaryDataBaseHelper : public LocalTables
{
public:
    static inline const QString tblBookmark = QStringLiteral("tbl_bookmark");
    static inline const QString tblDownloaded = QStringLiteral("tbl_downloaded");
    static inline const QString tblFavorite = QStringLiteral("tbl_favorite");
    static inline const QString tblHistory = QStringLiteral("tbl_history");
    static inline const QString tblNotif = QStringLiteral("tbl_notif");
    static inline const QString tblNewsNotif = QStringLiteral("tbl_news_notif");

    explicit DictionaryDataBaseHelper(std::shared_ptr<RecordStore> store);

    // Opens the six tables in order, keeping each handle as soon as it is
    // open; a failure is logged and rethrown.
    QCoro::Task<> initBoxes() override;
    // initBoxes, when a table is not open (never opened, or closed by the
    // record store's recovery).
    QCoro::Task<> ensureBoxes();

    // The rows of `table`, newest first by "created_at" (a row without a
    // readable date counts as now). `where` compares one column with
    // `whereValue`: "tag" on every table, "task_id" on "tbl_downloaded",
    // "readed" on "tbl_news_notif" (the stored integer against the number
    // that `whereValue` gives). Tags and task ids match only text. Any other
    // column lets every row through; an unknown table gives an empty list.
    QCoro::Task<QList<QVariantMap>> getQuery(QString table, QString where = QString(), QVariant whereValue = QVariant());
    // Statements are not run: answers 1 and changes nothing.
    QCoro::Task<int> updateQuery(QString statement);
    // Statements are not run: answers an empty list.
    QCoro::Task<QList<QVariantMap>> rawQuery(QString statement);

    QCoro::Task<bool> addBookmark(QString tag, QString videoDetail);
    // Deletes the oldest bookmark of the tag; false when there is none.
    QCoro::Task<bool> removeBookmark(QString tag);
    QCoro::Task<bool> addFavorite(QString tag, QString videoDetail);
    QCoro::Task<bool> removeFavorite(QString tag);
    // Replaces every history row of the tag with one new row, in one
    // transaction: after a crash either the old rows or the new one are there.
    QCoro::Task<bool> addHistory(QString tag, QString videoDetail, QString data);
    // Deletes every history row of the tag; true also when there was none.
    QCoro::Task<bool> removeHistory(QString tag);
    // Marks every news row of the tag as read.
    QCoro::Task<bool> markNewsRead(QString tag);

private:
    std::shared_ptr<RecordStore> m_store;
    Box<BookmarkModel> m_bookmarks;
    Box<DownloadedModel> m_downloads;
    Box<FavoriteModel> m_favorites;
    Box<HistoryModel> m_history;
    Box<NotificationModel> m_notifications;
    Box<NewsNotificationModel> m_news;
};

// Registers the local tables in the service registry (its row "Local
// records"): the record store, the tables helper (also as LocalTables) and
// the record store's start-up step (RecordDatabase).
void registerLocalRecords(ServiceRegistry &registry);
