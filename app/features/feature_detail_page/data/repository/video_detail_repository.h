#pragma once

#include "app/core/resources/data_state.h"
#include "app/core/models/comment_data_model.h"
#include "app/features/feature_detail_page/data/models/location_model.h"
#include "app/core/models/video.h"
#include "app/core/models/search_video.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <QCoro/QCoroTask>

#include <memory>

class VideoDetailDataGetter;

// Every data operation of the title page, over both server generations: the
// v2 services when the v2 interface is switched on (read at every call), the
// legacy scripts otherwise and for the operations v2 does not have. Every
// operation answers DataSuccess or DataFailed; nothing is thrown.
class VideoDetailRepository
{
public:
    virtual ~VideoDetailRepository() = default;

    virtual QCoro::Task<DataState<Video>> getVideoDetail(QString tag, QString userTag) = 0;
    // Success: "added successfully" or "removed" (v2), "added" or "removed"
    // (legacy); callers tell a removal by "removed".
    virtual QCoro::Task<DataState<QString>> bookmarkVideo(QString tag, QString userTag, QString type) = 0;
    virtual QCoro::Task<DataState<QString>> favoriteVideo(QString tag, QString userTag, QString type) = 0;
    virtual QCoro::Task<DataState<QList<SearchVideo>>> getSuggestions(QString tagData, QString tag) = 0;
    // The decoded gallery entries, untouched.
    virtual QCoro::Task<DataState<QVariantList>> getGallery(QString galleryId) = 0;
    virtual QCoro::Task<DataState<CommentReplies>> getCommentReplies(QString commentId) = 0;
    // `page` is not used: the first page is always asked for.
    virtual QCoro::Task<DataState<QList<CommentDataModel>>> getComments(QString tag, int page) = 0;
    virtual QCoro::Task<DataState<CommentLikesData>> likeComment(QString commentId) = 0;
    virtual QCoro::Task<DataState<CommentLikesData>> dislikeComment(QString commentId) = 0;
    virtual QCoro::Task<DataState<CommentReplies>> replyToComment(QString commentId, QString text) = 0;
    virtual QCoro::Task<DataState<CommentSpoilReport>> reportSpoiler(QString commentId, QString reason) = 0;
    virtual QCoro::Task<DataState<QString>> addComment(QString tag, QString userTag, QString message) = 0;
    virtual QCoro::Task<DataState<LocationModel>> getIpLocation() = 0;
};

class VideoDetailRepositoryImpl : public VideoDetailRepository
{
public:
    explicit VideoDetailRepositoryImpl(std::shared_ptr<VideoDetailDataGetter> dataGetter);

    QCoro::Task<DataState<Video>> getVideoDetail(QString tag, QString userTag) override;
    QCoro::Task<DataState<QString>> bookmarkVideo(QString tag, QString userTag, QString type) override;
    QCoro::Task<DataState<QString>> favoriteVideo(QString tag, QString userTag, QString type) override;
    QCoro::Task<DataState<QList<SearchVideo>>> getSuggestions(QString tagData, QString tag) override;
    QCoro::Task<DataState<QVariantList>> getGallery(QString galleryId) override;
    QCoro::Task<DataState<CommentReplies>> getCommentReplies(QString commentId) override;
    QCoro::Task<DataState<QList<CommentDataModel>>> getComments(QString tag, int page) override;
    QCoro::Task<DataState<CommentLikesData>> likeComment(QString commentId) override;
    QCoro::Task<DataState<CommentLikesData>> dislikeComment(QString commentId) override;
    QCoro::Task<DataState<CommentReplies>> replyToComment(QString commentId, QString text) override;
    QCoro::Task<DataState<CommentSpoilReport>> reportSpoiler(QString commentId, QString reason) override;
    QCoro::Task<DataState<QString>> addComment(QString tag, QString userTag, QString message) override;
    QCoro::Task<DataState<LocationModel>> getIpLocation() override;

    // Whether the title with the tag is a series; a title the catalogue does
    // not know counts as a film.
    QCoro::Task<bool> _isSeries(QString tag);

    // The message of a request that failed on the way (every base down, or
    // a status the client refuses).
    static QString connectionFailedMessage() { return QStringLiteral("Error on Internet Connection"); }
    static QString notFoundMessage() { return QStringLiteral("محتوا یافت نشد"); }
    static QString profileRequiredMessage() { return QStringLiteral("profile required"); }

private:
    enum class SavedList { watchlist, favorites };
    QCoro::Task<DataState<QString>> saveTitle(SavedList list, QString tag, QString userTag, QString type);
    // The v2 write; absent when the title is not known or the write failed.
    QCoro::Task<std::optional<QString>> saveTitleV2(SavedList list, QString tag, QString type);
    // The title's comments, and a new comment on it, from the v2 comments of
    // its kind (film or series).
    QCoro::Task<QList<CommentDataModel>> commentsV2(QString tag);
    QCoro::Task<QString> addCommentV2(QString tag, QString message);

    std::shared_ptr<VideoDetailDataGetter> _dataGetter;
};
