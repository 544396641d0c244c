#pragma once

#include "app/core/services/seams_title.h"
#include "app/features/feature_detail_page/data/repository/video_detail_repository.h"

#include <memory>

class ServiceRegistry;

// The title page's operations as the screens, the player route and the card
// quick actions call them: each awaits the repository's and answers its
// result unchanged.
class VideoDetailUseCase : public TitleMarkToggles
{
public:
    explicit VideoDetailUseCase(std::shared_ptr<VideoDetailRepository> repository);

    QCoro::Task<DataState<Video>> getVideoDetail(QString tag, QString userTag);
    QCoro::Task<DataState<QString>> bookmarkVideo(QString tag, QString userTag, QString type) override;
    QCoro::Task<DataState<QString>> favoriteVideo(QString tag, QString userTag, QString type) override;
    QCoro::Task<DataState<QList<SearchVideo>>> getSuggestions(QString tagData, QString tag);
    QCoro::Task<DataState<QVariantList>> getGallery(QString galleryId);
    QCoro::Task<DataState<CommentReplies>> getCommentReplies(QString commentId);
    QCoro::Task<DataState<QList<CommentDataModel>>> getComments(QString tag);
    QCoro::Task<DataState<CommentLikesData>> likeComment(QString commentId);
    QCoro::Task<DataState<CommentLikesData>> dislikeComment(QString commentId);
    QCoro::Task<DataState<CommentReplies>> replyToComment(QString commentId, QString text);
    QCoro::Task<DataState<CommentSpoilReport>> reportSpoiler(QString commentId, QString reason);
    QCoro::Task<DataState<QString>> addComment(QString tag, QString userTag, QString message);
    QCoro::Task<DataState<LocationModel>> getIpLocation();

private:
    std::shared_ptr<VideoDetailRepository> _repository;
};

// The title detail row of the service registry: the legacy data source over
// the plain failover client, the repository and the use case, in that order,
// and the use case behind the title-by-tag and IP-location seams.
void registerTitleDetailRow(ServiceRegistry &registry);
