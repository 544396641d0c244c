// Writes three news rows into the record store of a data folder, as the
// service's news would arrive (the app itself adds none): days 1, 2 and 3 of
// this month, a web link and a title among them.
//
//   news_seeder <data folder>

#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/data/records/init_record_database.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QDate>

#include <cstdio>

// Exits with 2 on a wrong argument count, 1 when opening or filling the store throws, and 0
// otherwise.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: news_seeder <data folder>\n");
        return 2;
    }
    try {
        auto store = std::make_shared<RecordStore>();
        runTask(initRecordDatabase(store, QString::fromLocal8Bit(argv[1])));
        DictionaryDataBaseHelper tables(store);
        // Runs to its end before the news box is opened; that box is opened under the helper's own
        // table name, so the rows land where the helper looks for news.
        runTask(tables.initBoxes());
        Box<NewsNotificationModel> news = store->openTypedBox<NewsNotificationModel>(DictionaryDataBaseHelper::tblNewsNotif);
        const QDate today = QDate::currentDate();
        // Gives 10:00 local time on day d of the current month: run on 17 May, day(2) is 2 May at
        // 10:00. Days 1 to 3 exist in every month, so the date is valid, but early in a month some
        // rows lie in the future.
        const auto day = [&](int d) { return QDateTime(QDate(today.year(), today.month(), d), QTime(10, 0)); };
        news.add(NewsNotificationModel(QStringLiteral("به‌روزرسانی تازه Lunaveo"),
                                       QStringLiteral("نسخه تازه با پخش روان‌تر و زیرنویس‌های بهتر آماده است."),
                                       QStringLiteral("web"), QStringLiteral("https://lunaveo.orvanta.test/news/1"),
                                       QStringLiteral("news-1"), 1, day(1)));
        // The fourth argument depends on the third: a "video" row carries a title's tag, a "web"
        // row a full link.
        news.add(NewsNotificationModel(QStringLiteral("فیلم تازه: نامه‌های جوهری گلنار"),
                                       QStringLiteral("از امشب در Lunaveo ببینید."), QStringLiteral("video"),
                                       QStringLiteral("golnar-ink-letters"), QStringLiteral("news-2"), 0, day(2)));
        news.add(NewsNotificationModel(QStringLiteral("تخفیف ویژه اشتراک"),
                                       QStringLiteral("تا پایان هفته، اشتراک سه‌ماهه با تخفیف."), QStringLiteral("web"),
                                       QStringLiteral("https://lunaveo.orvanta.test/plans"), QStringLiteral("news-3"), 0, day(3)));
        // Closed inside the try, so an exception thrown while closing is also reported and exits
        // with 1.
        store->closeAll();
    } catch (const std::exception &error) {
        std::fprintf(stderr, "news_seeder: %s\n", error.what());
        return 1;
    }
    return 0;
}
