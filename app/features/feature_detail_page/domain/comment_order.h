#pragma once

#include "app/core/models/comment_data_model.h"

#include <QList>
#include <QString>

#include <optional>

// The order the comments section shows a title's comments in; the page's
// own list keeps the server's order and a sorted copy is shown.
enum class CommentOrder { newest, oldest };

// "newest" or "oldest"; absent for any other word.
std::optional<CommentOrder> commentOrderFromWord(const QString &word);

// A copy of `comments` sorted by one total key: whether the comment's time
// reads as an ISO 8601 date-time, that time, then the id as an integer (0 when
// absent or not a number). "newest" sorts it descending (readable times first,
// the latest first, the rest by the larger id), "oldest" ascending. The sort
// is stable, so comments with equal keys keep the server's order.
QList<CommentDataModel> sortedComments(QList<CommentDataModel> comments, CommentOrder order);
