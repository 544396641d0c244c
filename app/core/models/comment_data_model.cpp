/*
 * Converts comments, replies, like counts and spoiler reports between parsed JSON maps and typed
 * records. Each fromJson() pulls its fields through the RecordJson readers, and each toJson()
 * writes them back under the same keys. The answer records nest others: CommentReplies holds a
 * list of replies, and CommentLikesData holds one CommendDataLiker. Keys are plain strings
 * repeated in both directions, so a change to one side must be matched on the other.
 */
#include "app/core/models/comment_data_model.h"

#include "app/core/utils/record_json.h"

#include <QJsonArray>

using namespace RecordJson;

namespace {
// Record names handed to the readers with each key. They are built during static initialisation,
// so fromJson() should not be called from another file's static initialiser.
const QString kComment = QStringLiteral("CommentDataModel");
const QString kReply = QStringLiteral("CommentRepliesDataModel");
const QString kReplies = QStringLiteral("CommentReplies");
const QString kLikes = QStringLiteral("CommentLikesData");
const QString kLiker = QStringLiteral("CommendDataLiker");
const QString kSpoil = QStringLiteral("CommentSpoilReport");

// Shared by CommentDataModel and CommentReplies, so a reply has the same JSON form in both. An
// empty list gives [].
QJsonArray writeReplies(const QList<CommentRepliesDataModel> &replies)
{
    QJsonArray list;
    for (const auto &r : replies)
        list.append(r.toJson());
    return list;
}
}

// ---- CommentRepliesDataModel

CommentRepliesDataModel CommentRepliesDataModel::fromJson(const QVariantMap &json)
{
    CommentRepliesDataModel r;
    r.id = optText(json, QStringLiteral("id"), kReply);
    r.user_tag = optText(json, QStringLiteral("user_tag"), kReply);
    r.comment_id = optText(json, QStringLiteral("comment_id"), kReply);
    // The spelling "commont_status" is the key itself, used for reading and writing alike;
    // correcting it on one side would lose the value.
    r.commont_status = optText(json, QStringLiteral("commont_status"), kReply);
    r.reply_text = optText(json, QStringLiteral("reply_text"), kReply);
    r.full_name = optText(json, QStringLiteral("full_name"), kReply);
    return r;
}

QJsonObject CommentRepliesDataModel::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), jsonText(id));
    o.insert(QStringLiteral("user_tag"), jsonText(user_tag));
    o.insert(QStringLiteral("comment_id"), jsonText(comment_id));
    o.insert(QStringLiteral("commont_status"), jsonText(commont_status));
    o.insert(QStringLiteral("reply_text"), jsonText(reply_text));
    o.insert(QStringLiteral("full_name"), jsonText(full_name));
    return o;
}

// ---- CommentDataModel

CommentDataModel CommentDataModel::fromJson(const QVariantMap &json)
{
    CommentDataModel c;
    c.id = optText(json, QStringLiteral("id"), kComment);
    c.user_tag = optText(json, QStringLiteral("user_tag"), kComment);
    c.vid_tag = optText(json, QStringLiteral("vid_tag"), kComment);
    c.comment = optText(json, QStringLiteral("comment"), kComment);
    c.time = optText(json, QStringLiteral("time"), kComment);
    c.score = optText(json, QStringLiteral("score"), kComment);
    // The counts and the liked flags below are read as text, not as numbers, so arithmetic on them
    // needs a conversion first.
    c.total_likes = optText(json, QStringLiteral("total_likes"), kComment);
    c.total_un_likes = optText(json, QStringLiteral("total_un_likes"), kComment);
    c.total_replied = optText(json, QStringLiteral("total_replied"), kComment);
    c.user_liked = optText(json, QStringLiteral("user_liked"), kComment);
    c.user_desliked = optText(json, QStringLiteral("user_desliked"), kComment);

    // Read without optText(), so a value of another type does not raise an error here but falls
    // back to notSpoiled.
    const QVariant spoil = json.value(QStringLiteral("spoil_status"));
    // The match is exact and case-sensitive: "spoiled" gives spoiled, while "Spoiled", a number or
    // a missing key gives notSpoiled. After fromJson() the field is therefore always set.
    c.spoil_status = kindOf(spoil) == Kind::Text && spoil.toString() == QLatin1String("spoiled")
                         ? SpoileStatus::spoiled
                         : SpoileStatus::notSpoiled;

    // Only the presence of the key counts: any non-null value gives an empty list, and its
    // elements are not read. A comment that arrived with three replies thus has zero in `replies`,
    // and toJson() writes [] for it.
    if (!isNull(json.value(QStringLiteral("replies"))))
        c.replies.emplace();
    return c;
}

QJsonObject CommentDataModel::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("id"), jsonText(id));
    o.insert(QStringLiteral("user_tag"), jsonText(user_tag));
    o.insert(QStringLiteral("vid_tag"), jsonText(vid_tag));
    o.insert(QStringLiteral("comment"), jsonText(comment));
    o.insert(QStringLiteral("time"), jsonText(time));
    o.insert(QStringLiteral("score"), jsonText(score));
    o.insert(QStringLiteral("total_likes"), jsonText(total_likes));
    o.insert(QStringLiteral("total_un_likes"), jsonText(total_un_likes));
    o.insert(QStringLiteral("total_replied"), jsonText(total_replied));
    o.insert(QStringLiteral("user_liked"), jsonText(user_liked));
    o.insert(QStringLiteral("user_desliked"), jsonText(user_desliked));
    // An absent list omits the key, so reading the output back leaves `replies` absent as well.
    if (replies)
        o.insert(QStringLiteral("replies"), writeReplies(*replies));
    // Null is written only when the field was unset by other code, since fromJson() always fills
    // it. A comment read without this key is written back with "notSpoiled".
    QJsonValue spoil(QJsonValue::Null);
    if (spoil_status) {
        spoil = *spoil_status == SpoileStatus::spoiled ? QStringLiteral("spoiled")
                                                       : QStringLiteral("notSpoiled");
    }
    o.insert(QStringLiteral("spoil_status"), spoil);
    return o;
}

// ---- CommentReplies

CommentReplies CommentReplies::fromJson(const QVariantMap &json)
{
    CommentReplies r;
    r.status = optText(json, QStringLiteral("status"), kReplies);
    r.message = optText(json, QStringLiteral("message"), kReplies);
    // A missing list leaves `data` unset, while an empty one sets it to an empty list; callers can
    // tell the two apart.
    if (const auto list = optList(json, QStringLiteral("data"), kReplies)) {
        // The list must exist before the loop, because `r.data->append` on an unset optional is
        // undefined behaviour.
        r.data.emplace();
        for (const QVariant &element : *list) {
            // Each element has to be a map before it is read as a reply; the key and record name
            // go along to identify the place.
            r.data->append(CommentRepliesDataModel::fromJson(
                requireMapElement(element, QStringLiteral("data"), kReplies)));
        }
    }
    return r;
}

QJsonObject CommentReplies::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("status"), jsonText(status));
    o.insert(QStringLiteral("message"), jsonText(message));
    // The key is left out when `data` is unset, unlike status and message, which are inserted in
    // every case.
    if (data)
        o.insert(QStringLiteral("data"), writeReplies(*data));
    return o;
}

// ---- CommendDataLiker

CommendDataLiker CommendDataLiker::fromJson(const QVariantMap &json)
{
    CommendDataLiker l;
    l.likes = optText(json, QStringLiteral("likes"), kLiker);
    l.dislikes = optText(json, QStringLiteral("dislikes"), kLiker);
    // The two status fields are integers, while the like and dislike totals around them are text;
    // toJson() must use the matching writer for each.
    l.user_desklik_status = optInteger(json, QStringLiteral("user_desklik_status"), kLiker);
    l.user_like_status = optInteger(json, QStringLiteral("user_like_status"), kLiker);
    l.comment_id = optText(json, QStringLiteral("comment_id"), kLiker);
    return l;
}

QJsonObject CommendDataLiker::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("likes"), jsonText(likes));
    o.insert(QStringLiteral("dislikes"), jsonText(dislikes));
    o.insert(QStringLiteral("user_desklik_status"), jsonInteger(user_desklik_status));
    o.insert(QStringLiteral("user_like_status"), jsonInteger(user_like_status));
    o.insert(QStringLiteral("comment_id"), jsonText(comment_id));
    return o;
}

// ---- CommentLikesData

CommentLikesData CommentLikesData::fromJson(const QVariantMap &json)
{
    CommentLikesData d;
    d.status = optText(json, QStringLiteral("status"), kLikes);
    d.message = optText(json, QStringLiteral("message"), kLikes);
    // The nested record is built only when a map is present, so an unset `data` means the answer
    // carried no counts. Errors inside the nested record are reported under its own record name,
    // not this one.
    if (const auto data = optMap(json, QStringLiteral("data"), kLikes))
        d.data = CommendDataLiker::fromJson(*data);
    return d;
}

QJsonObject CommentLikesData::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("status"), jsonText(status));
    o.insert(QStringLiteral("message"), jsonText(message));
    // Guards the dereference as well as the key: without a nested record there is nothing to call
    // toJson() on.
    if (data)
        o.insert(QStringLiteral("data"), data->toJson());
    return o;
}

// ---- CommentSpoilReport

CommentSpoilReport CommentSpoilReport::fromJson(const QVariantMap &json)
{
    // This answer has no payload: a "data" key in the input would be ignored and would not
    // reappear in toJson().
    CommentSpoilReport r;
    r.status = optText(json, QStringLiteral("status"), kSpoil);
    r.message = optText(json, QStringLiteral("message"), kSpoil);
    return r;
}

QJsonObject CommentSpoilReport::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("status"), jsonText(status));
    o.insert(QStringLiteral("message"), jsonText(message));
    return o;
}
