// Writes watch-history rows into a data folder's record store, as the player
// leaves them, for pictures of the pages that read them:
//
//   history_seeder <store folder> <JSON list>
//
// Each element is {"tag", "video_detail", "data"}: "video_detail" is written
// as JSON text when it is an object; "data" likewise when it is a list, and
// as it stands when it is text (so an unreadable row can be seeded too).

#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/data/records/init_record_database.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {
QString seededText(const QJsonValue &value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return value.toString();
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: history_seeder <store folder> <JSON list>\n");
        return 2;
    }
    const QJsonDocument rows = QJsonDocument::fromJson(QByteArray(argv[2]));
    if (!rows.isArray()) {
        std::fprintf(stderr, "history_seeder: the rows are not a JSON list\n");
        return 2;
    }
    try {
        auto store = std::make_shared<RecordStore>();
        runTask(initRecordDatabase(store, QString::fromLocal8Bit(argv[1])));
        DictionaryDataBaseHelper tables(store);
        for (const QJsonValue &entry : rows.array()) {
            const QJsonObject row = entry.toObject();
            if (!runTask(tables.addHistory(row.value(QStringLiteral("tag")).toString(),
                                           seededText(row.value(QStringLiteral("video_detail"))),
                                           seededText(row.value(QStringLiteral("data"))))))
                return 1;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
