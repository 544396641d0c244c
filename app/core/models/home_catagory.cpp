/*
 * Reads and writes the nested records of the home page: an envelope holds a page, the page holds
 * rows and an optional setting, and each row holds cards. Every level parses its own texts and
 * passes nested maps down to the next reader; the writers follow the same path back. Records made
 * up mostly of texts use tables of key and member, which one pair of templates walks in both
 * directions. Nothing here catches a type error, so a wrong value in a single card ends the
 * reading of the whole envelope.
 */
#include "app/core/models/home_catagory.h"

#include "app/core/utils/record_json.h"

#include <QJsonArray>
#include <array>

using namespace RecordJson;

namespace {
const QString kEnvelope = QStringLiteral("HomeCatagory");
const QString kPage = QStringLiteral("HomeCatagoryData");
const QString kRow = QStringLiteral("HomeCatagoryItemModel");
const QString kCard = QStringLiteral("HomeItemData");
const QString kSetting = QStringLiteral("Setting");

// Ties a JSON key to the member that holds it. Because reading and writing share the same entry, a
// key cannot be spelled differently in the two directions.
template<typename Record>
struct TextField
{
    const char *key;
    std::optional<QString> Record::*member;
};

// A new text field needs a member, an entry here and a higher size. Surplus entries do not
// compile, but a size that is too large leaves entries with a null key and a null member pointer,
// which the loops would then use.
constexpr std::array<TextField<HomeItemData>, 18> kCardFields = {{
    {"id", &HomeItemData::id},
    {"title", &HomeItemData::title},
    {"imdb", &HomeItemData::imdb},
    {"tag", &HomeItemData::tag},
    {"desc", &HomeItemData::desc},
    {"artist_tags", &HomeItemData::artist_tags},
    {"thumbnail_1x", &HomeItemData::thumbnail_1x},
    {"thumbnail_2x", &HomeItemData::thumbnail_2x},
    {"qualities_id", &HomeItemData::qualities_id},
    {"gallery_id", &HomeItemData::gallery_id},
    {"video_tags", &HomeItemData::video_tags},
    {"imdbs", &HomeItemData::imdbs},
    {"tags", &HomeItemData::tags},
    {"thumbnail_3x", &HomeItemData::thumbnail_3x},
    {"type", &HomeItemData::type},
    {"common_tag", &HomeItemData::common_tag},
    {"subtitle", &HomeItemData::subtitle},
    {"dubble", &HomeItemData::dubble},
}};

// Keys and member names differ here, for example "value_type" fills valueType. The row's "data" is
// absent from the table because it is a list of cards and is handled separately.
constexpr std::array<TextField<HomeCatagoryItemModel>, 10> kRowFields = {{
    {"id", &HomeCatagoryItemModel::id},
    {"slug", &HomeCatagoryItemModel::slug},
    {"title", &HomeCatagoryItemModel::title},
    {"values", &HomeCatagoryItemModel::values},
    {"value_type", &HomeCatagoryItemModel::valueType},
    {"view_width", &HomeCatagoryItemModel::viewWidth},
    {"view_height", &HomeCatagoryItemModel::viewHeight},
    {"view_color", &HomeCatagoryItemModel::viewColor},
    {"color_alpha", &HomeCatagoryItemModel::colorAlpha},
    {"view_name", &HomeCatagoryItemModel::viewName},
}};

constexpr std::array<TextField<Setting>, 4> kSettingFields = {{
    {"android_version", &Setting::android_version},
    {"update_title", &Setting::update_title},
    {"update_desc", &Setting::update_desc},
    {"update_url", &Setting::update_url},
}};

// The record type and the table size are deduced from the arguments, so a table can only be used
// with the record it was written for. `name` is the record name given to the strict reader with
// each key.
template<typename Record, std::size_t N>
void readTexts(Record &record, const std::array<TextField<Record>, N> &fields,
               const QVariantMap &json, const QString &name)
{
    for (const auto &f : fields)
        record.*f.member = optText(json, QString::fromLatin1(f.key), name);
}

template<typename Record, std::size_t N>
void writeTexts(QJsonObject &o, const Record &record, const std::array<TextField<Record>, N> &fields)
{
    for (const auto &f : fields)
        o.insert(QString::fromLatin1(f.key), jsonText(record.*f.member));
}

// Serves both the rows of a page and the cards of a row, since both sit under "data"; `name` tells
// the two apart. A missing or null list gives nothing, an empty one gives an empty list, and an
// element that is not an object throws.
template<typename Element>
std::optional<QList<Element>> readList(const QVariantMap &json, const QString &name)
{
    const auto list = optList(json, QStringLiteral("data"), name);
    if (!list)
        return std::nullopt;
    QList<Element> out;
    out.reserve(list->size());
    for (const QVariant &element : *list)
        out.append(Element::fromJson(requireMapElement(element, QStringLiteral("data"), name)));
    return out;
}

// Needs only a toJson on the element. Writing rows calls it again for the cards inside each row.
template<typename Element>
QJsonArray writeList(const QList<Element> &list)
{
    QJsonArray array;
    for (const Element &e : list)
        array.append(e.toJson());
    return array;
}
}

// ---- Setting

Setting Setting::fromJson(const QVariantMap &json)
{
    Setting s;
    readTexts(s, kSettingFields, json, kSetting);
    return s;
}

QJsonObject Setting::toJson() const
{
    QJsonObject o;
    writeTexts(o, *this, kSettingFields);
    return o;
}

// ---- HomeItemData

HomeItemData HomeItemData::fromJson(const QVariantMap &json)
{
    HomeItemData card;
    readTexts(card, kCardFields, json, kCard);
    return card;
}

QJsonObject HomeItemData::toJson() const
{
    QJsonObject o;
    writeTexts(o, *this, kCardFields);
    return o;
}

QString HomeItemData::posterUrl(PosterImageTier tier) const
{
    // A blank thumbnail_1x is passed over like an absent one. thumbnail_2x is then taken without a
    // check, so the image may still be blank or absent.
    const std::optional<QString> image =
        thumbnail_1x && !thumbnail_1x->trimmed().isEmpty() ? thumbnail_1x : thumbnail_2x;
    const QString t = tag.value_or(QString());
    // Tags with these prefixes have their image resolved directly, and the requested tier has no
    // effect. For tag "gp_5" only the image is passed on; for "abc" the image, tag and tier all go
    // to resolvePosterUrl. The prefix test is case-sensitive.
    if (t.startsWith(QLatin1String("gp_")) || t.startsWith(QLatin1String("mb_")))
        return resolveImageUrl(image.value_or(QString()));
    return resolvePosterUrl(image, t, tier);
}

// ---- HomeCatagoryItemModel

bool HomeCatagoryItemModel::hasContent(const HomeCatagoryItemModel &row)
{
    // An absent list and an empty list both count as no content, although the reader and the
    // writer keep them apart.
    return row.items && !row.items->isEmpty();
}

HomeCatagoryItemModel HomeCatagoryItemModel::fromJson(const QVariantMap &json)
{
    HomeCatagoryItemModel row;
    readTexts(row, kRowFields, json, kRow);
    row.items = readList<HomeItemData>(json, kRow);
    return row;
}

QJsonObject HomeCatagoryItemModel::toJson() const
{
    QJsonObject o;
    writeTexts(o, *this, kRowFields);
    if (items)
        o.insert(QStringLiteral("data"), writeList(*items));
    return o;
}

// ---- HomeCatagoryData

HomeCatagoryData HomeCatagoryData::fromJson(const QVariantMap &json)
{
    HomeCatagoryData page;
    page.page = optText(json, QStringLiteral("page"), kPage);
    page.rows = readList<HomeCatagoryItemModel>(json, kPage);
    // A missing or null "setting" leaves the field absent, while any other value that is not an
    // object throws.
    if (const auto setting = optMap(json, QStringLiteral("setting"), kPage))
        page.setting = Setting::fromJson(*setting);
    // The one lenient key: any non-null value is kept as its text form.
    page.homeRowRhythm = textFormAt(json, QStringLiteral("home_row_rhythm"));
    return page;
}

QJsonObject HomeCatagoryData::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("page"), jsonText(page));
    // Absent rows and an absent setting leave their keys out, whereas "page" and "home_row_rhythm"
    // are written as null. An empty list of rows is still written, as an empty array.
    if (rows)
        o.insert(QStringLiteral("data"), writeList(*rows));
    if (setting)
        o.insert(QStringLiteral("setting"), setting->toJson());
    o.insert(QStringLiteral("home_row_rhythm"), jsonText(homeRowRhythm));
    return o;
}

// ---- HomeCatagory

HomeCatagory HomeCatagory::fromJson(const QVariantMap &json)
{
    HomeCatagory envelope;
    envelope.status = optText(json, QStringLiteral("status"), kEnvelope);
    envelope.code = optText(json, QStringLiteral("code"), kEnvelope);
    envelope.message = optText(json, QStringLiteral("message"), kEnvelope);
    // A failed answer may carry no "data"; status, code and message are then still filled and only
    // the page stays absent.
    if (const auto data = optMap(json, QStringLiteral("data"), kEnvelope))
        envelope.data = HomeCatagoryData::fromJson(*data);
    return envelope;
}

QJsonObject HomeCatagory::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("status"), jsonText(status));
    o.insert(QStringLiteral("code"), jsonText(code));
    o.insert(QStringLiteral("message"), jsonText(message));
    // Unlike the three texts above, an absent page leaves out its key, which the reader treats the
    // same as null.
    if (data)
        o.insert(QStringLiteral("data"), data->toJson());
    return o;
}
