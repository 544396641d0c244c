/*
 * Sorts a copy of a title's comments by time and then id, with no date parsing inside the
 * comparison. keyOf turns each comment into a SortKey, sortedComments sorts pairs of key and
 * index, and the comments are then copied out in the order of those indexes.
 */
#include "app/features/feature_detail_page/domain/comment_order.h"

#include <QDateTime>

#include <algorithm>
#include <tuple>

namespace {
struct SortKey
{
    bool readableTime = false;
    qint64 time = 0;
    qint64 id = 0;

    // std::tie compares field by field in this order, so a comment without a readable time (false,
    // 0) ranks below every readable one, even a time before 1970, whose value is negative.
    auto tied() const { return std::tie(readableTime, time, id); }
};

SortKey keyOf(const CommentDataModel &comment)
{
    SortKey key;
    if (comment.time) {
        const QDateTime time = QDateTime::fromString(comment.time->trimmed(), Qt::ISODateWithMs);
        if (time.isValid()) {
            key.readableTime = true;
            key.time = time.toMSecsSinceEpoch();
        }
    }
    if (comment.id) {
        bool ok = false;
        const qint64 id = comment.id->trimmed().toLongLong(&ok, 10);
        key.id = ok ? id : 0;
    }
    return key;
}
} // namespace

std::optional<CommentOrder> commentOrderFromWord(const QString &word)
{
    if (word == QLatin1String("newest"))
        return CommentOrder::newest;
    if (word == QLatin1String("oldest"))
        return CommentOrder::oldest;
    return std::nullopt;
}

QList<CommentDataModel> sortedComments(QList<CommentDataModel> comments, CommentOrder order)
{
    // The keys are computed once; the comparison is then a plain strict weak
    // order on them, whatever mixture of readable and unreadable times.
    QList<std::pair<SortKey, qsizetype>> keyed;
    keyed.reserve(comments.size());
    for (qsizetype i = 0; i < comments.size(); ++i)
        keyed.append({keyOf(comments.at(i)), i});
    std::stable_sort(keyed.begin(), keyed.end(), [order](const auto &a, const auto &b) {
        // Newest swaps the operands instead of negating the result: equal keys still compare false
        // both ways, which std::stable_sort needs to keep their order.
        return order == CommentOrder::newest ? b.first.tied() < a.first.tied() : a.first.tied() < b.first.tied();
    });
    QList<CommentDataModel> out;
    out.reserve(comments.size());
    for (const auto &entry : keyed)
        out.append(comments.at(entry.second));
    return out;
}
