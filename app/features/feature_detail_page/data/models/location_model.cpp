/*
 * Converts the location answer to and from JSON through one table of keys and members, which both
 * directions walk in the same order.
 */
#include "app/features/feature_detail_page/data/models/location_model.h"

#include "app/core/utils/record_json.h"

#include <array>

using namespace RecordJson;

namespace {
struct Field
{
    const char *key;
    std::optional<QString> LocationModel::*member;
};

// A new struct member needs a row here and a larger array size; without a row it is neither read
// nor written.
constexpr std::array<Field, 10> kFields = {{
    {"ip", &LocationModel::ip},
    {"hostname", &LocationModel::hostname},
    {"city", &LocationModel::city},
    {"region", &LocationModel::region},
    {"country", &LocationModel::country},
    {"loc", &LocationModel::loc},
    {"org", &LocationModel::org},
    {"postal", &LocationModel::postal},
    {"timezone", &LocationModel::timezone},
    {"readme", &LocationModel::readme},
}};
}

LocationModel LocationModel::fromJson(const QVariantMap &json)
{
    static const QString record = QStringLiteral("LocationModel");
    LocationModel m;
    for (const Field &f : kFields)
        m.*f.member = optText(json, QString::fromLatin1(f.key), record);
    return m;
}

QJsonObject LocationModel::toJson() const
{
    QJsonObject o;
    // Every key is written, also when its member is absent; jsonText decides how an absent value
    // looks.
    for (const Field &f : kFields)
        o.insert(QString::fromLatin1(f.key), jsonText(this->*f.member));
    return o;
}
