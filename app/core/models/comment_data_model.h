#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QVariantMap>
#include <optional>

// The records of the comments area of the title page. Every field may be
// absent; counts and marks travel as texts. Reading is strict (see
// record_json.h): a value of the wrong JSON type throws JsonTypeError.
// Writing puts the keys in record order, absent values as null, and leaves
// out nested records and lists that are absent.

enum class SpoileStatus { spoiled, notSpoiled };

// One reply to a comment.
struct CommentRepliesDataModel
{
    std::optional<QString> id;
    std::optional<QString> user_tag;
    std::optional<QString> comment_id;
    std::optional<QString> commont_status;
    std::optional<QString> reply_text;
    std::optional<QString> full_name;

    static CommentRepliesDataModel fromJson(const QVariantMap &json);
    QJsonObject toJson() const;

    bool operator==(const CommentRepliesDataModel &) const = default;
};

// One comment.
struct CommentDataModel
{
    std::optional<QString> id;
    std::optional<QString> user_tag;
    std::optional<QString> vid_tag;
    std::optional<QString> comment;
    std::optional<QString> time;
    std::optional<QString> score;
    std::optional<QString> total_likes;
    std::optional<QString> total_un_likes;
    std::optional<QString> total_replied;
    std::optional<QString> user_liked;
    std::optional<QString> user_desliked;
    std::optional<SpoileStatus> spoil_status;
    // Filled later by the replies loader; the reader never reads elements.
    std::optional<QList<CommentRepliesDataModel>> replies;

    // "spoil_status" is `spoiled` only for the exact text "spoiled", else
    // `notSpoiled`; a non-null "replies" gives an empty list.
    static CommentDataModel fromJson(const QVariantMap &json);
    // "replies" is written before "spoil_status", whose words are "spoiled"
    // and "notSpoiled".
    QJsonObject toJson() const;

    bool operator==(const CommentDataModel &) const = default;
};

// The replies envelope.
struct CommentReplies
{
    std::optional<QString> status;
    std::optional<QString> message;
    std::optional<QList<CommentRepliesDataModel>> data;

    static CommentReplies fromJson(const QVariantMap &json);
    QJsonObject toJson() const;

    bool operator==(const CommentReplies &) const = default;
};

// A comment's like state after a like or dislike.
struct CommendDataLiker
{
    std::optional<QString> likes;
    std::optional<QString> dislikes;
    std::optional<qint64> user_desklik_status;
    std::optional<qint64> user_like_status;
    std::optional<QString> comment_id;

    // The two statuses must be JSON integers (a text or a real fails).
    static CommendDataLiker fromJson(const QVariantMap &json);
    QJsonObject toJson() const;

    bool operator==(const CommendDataLiker &) const = default;
};

// The answer to a like or dislike.
struct CommentLikesData
{
    std::optional<QString> status;
    std::optional<QString> message;
    std::optional<CommendDataLiker> data;

    static CommentLikesData fromJson(const QVariantMap &json);
    QJsonObject toJson() const;

    bool operator==(const CommentLikesData &) const = default;
};

// The answer to a spoiler report.
struct CommentSpoilReport
{
    std::optional<QString> status;
    std::optional<QString> message;

    static CommentSpoilReport fromJson(const QVariantMap &json);
    QJsonObject toJson() const;

    bool operator==(const CommentSpoilReport &) const = default;
};
