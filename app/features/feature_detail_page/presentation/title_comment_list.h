#pragma once

#include "app/core/models/comment_data_model.h"

#include <QList>

// The comments a title page shows, as the one-comment operations see them:
// changed in place (the entries with the comment's id), then announced.
class TitleCommentList
{
public:
    virtual ~TitleCommentList() = default;
    virtual QList<CommentDataModel> &commentsForUpdate() = 0;
    // Publishes the changed comments ("comments").
    virtual void announceComments() = 0;
};
