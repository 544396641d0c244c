#include "features/feature_home/data/models/home_layout_cache.h"

#include "core/utils/record_json.h"
#include "key_value_store.h"

namespace {
HomeLayoutCache::MatureAllowedSource &matureSource()
{
    static HomeLayoutCache::MatureAllowedSource source;
    return source;
}

QString profilePart()
{
    const QVariant stored = KeyValueStore::instance().read(QStringLiteral("v2_profile_id"));
    const auto text = RecordJson::textForm(stored);
    if (!text || text->isEmpty())
        return QStringLiteral("guest");
    return *text;
}
}

void HomeLayoutCache::setMatureAllowedSource(MatureAllowedSource source)
{
    matureSource() = std::move(source);
}

QString HomeLayoutCache::storedMatureAllowed()
{
    const KeyValueStore &store = KeyValueStore::instance();
    const QVariant logined = store.read(QStringLiteral("logined"));
    const bool loggedIn = RecordJson::kindOf(logined) == RecordJson::Kind::Boolean && logined.toBool();
    if (!loggedIn)
        return QStringLiteral("1");
    const QVariant show = store.read(QStringLiteral("show_mature_content"));
    bool on = false;
    switch (RecordJson::kindOf(show)) {
    case RecordJson::Kind::Boolean:
        on = show.toBool();
        break;
    case RecordJson::Kind::Integer:
    case RecordJson::Kind::Real:
        on = show.toDouble() == 1.0;
        break;
    case RecordJson::Kind::Text:
        on = show.toString() == QLatin1String("1") || show.toString() == QLatin1String("true");
        break;
    default:
        break;
    }
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString HomeLayoutCache::cacheKey()
{
    const auto &source = matureSource();
    const QString mature = source ? source() : storedMatureAllowed();
    return QStringLiteral("home_layout_v4_ios_") + profilePart() + QLatin1Char('_') + mature;
}
