/*
 * Hands the title page's operations to the repository and wires up the objects behind them. A call
 * goes from the use case to the repository, whose task is returned as it is, so a failure reaches
 * the caller as the DataFailed inside the answer. Two small adapters offer the same use case under
 * narrower interfaces. They find it through the locator when called, so registerTitleDetailRow has
 * to have run before their first call.
 */
#include "app/features/feature_detail_page/domain/video_detail_use_case.h"

#include "app/core/services/api_failover_service.h"
#include "app/core/services/seams_startup.h"
#include "app/core/services/seams_title.h"
#include "app/features/feature_detail_page/data/data_source/video_detail_data_getter.h"
#include "toolkit/service_registry.h"

VideoDetailUseCase::VideoDetailUseCase(std::shared_ptr<VideoDetailRepository> repository)
    : _repository(std::move(repository))
{
}

QCoro::Task<DataState<Video>> VideoDetailUseCase::getVideoDetail(QString tag, QString userTag)
{
    // There is no co_await here: the repository's own task is returned, and the strings are moved
    // into its by-value parameters, so it does not refer to this call's arguments.
    return _repository->getVideoDetail(std::move(tag), std::move(userTag));
}

QCoro::Task<DataState<QString>> VideoDetailUseCase::bookmarkVideo(QString tag, QString userTag, QString type)
{
    return _repository->bookmarkVideo(std::move(tag), std::move(userTag), std::move(type));
}

QCoro::Task<DataState<QString>> VideoDetailUseCase::favoriteVideo(QString tag, QString userTag, QString type)
{
    return _repository->favoriteVideo(std::move(tag), std::move(userTag), std::move(type));
}

QCoro::Task<DataState<QList<SearchVideo>>> VideoDetailUseCase::getSuggestions(QString tagData, QString tag)
{
    return _repository->getSuggestions(std::move(tagData), std::move(tag));
}

QCoro::Task<DataState<QVariantList>> VideoDetailUseCase::getGallery(QString galleryId)
{
    return _repository->getGallery(std::move(galleryId));
}

QCoro::Task<DataState<CommentReplies>> VideoDetailUseCase::getCommentReplies(QString commentId)
{
    return _repository->getCommentReplies(std::move(commentId));
}

QCoro::Task<DataState<QList<CommentDataModel>>> VideoDetailUseCase::getComments(QString tag)
{
    // The page number is fixed at 1, so callers of the use case have no way to ask for a later
    // page.
    return _repository->getComments(std::move(tag), 1);
}

QCoro::Task<DataState<CommentLikesData>> VideoDetailUseCase::likeComment(QString commentId)
{
    return _repository->likeComment(std::move(commentId));
}

QCoro::Task<DataState<CommentLikesData>> VideoDetailUseCase::dislikeComment(QString commentId)
{
    return _repository->dislikeComment(std::move(commentId));
}

QCoro::Task<DataState<CommentReplies>> VideoDetailUseCase::replyToComment(QString commentId, QString text)
{
    return _repository->replyToComment(std::move(commentId), std::move(text));
}

QCoro::Task<DataState<CommentSpoilReport>> VideoDetailUseCase::reportSpoiler(QString commentId, QString reason)
{
    return _repository->reportSpoiler(std::move(commentId), std::move(reason));
}

QCoro::Task<DataState<QString>> VideoDetailUseCase::addComment(QString tag, QString userTag, QString message)
{
    return _repository->addComment(std::move(tag), std::move(userTag), std::move(message));
}

QCoro::Task<DataState<LocationModel>> VideoDetailUseCase::getIpLocation()
{
    return _repository->getIpLocation();
}

namespace {
// The player route's title loader: the registered use case.
class UseCaseTitleLoad final : public TitleLoadByTag
{
public:
    QCoro::Task<DataState<Video>> getVideoDetail(QString tag, QString userTag) override
    {
        // Looked up at each call: the adapter holds no use case of its own and uses whichever one
        // is registered at that moment.
        return locator().get<VideoDetailUseCase>().getVideoDetail(std::move(tag), std::move(userTag));
    }
};

// The service-region rule's lookup: the country code of the use case's
// location answer; a location without a country is a failed lookup.
class UseCaseIpLocation final : public IpLocationLookup
{
public:
    QCoro::Task<DataState<QString>> countryCode() override
    {
        const DataState<LocationModel> answer = co_await locator().get<VideoDetailUseCase>().getIpLocation();
        // The pointer from failure() points into answer, which lives in the coroutine frame and so
        // outlasts the copy made by co_return.
        if (const DataFailed *failed = answer.failure())
            co_return *failed;
        const std::optional<QString> country = answer.value().country;
        // The trim serves this test alone: a country made of spaces fails like an absent one,
        // while " DE " passes and is returned with its spaces.
        if (!country || country->trimmed().isEmpty())
            co_return DataFailed(QStringLiteral("the location answer names no country"));
        co_return DataSuccess<QString>{*country};
    }
};
} // namespace

void registerTitleDetailRow(ServiceRegistry &registry)
{
    // Built from the bottom up, since each object takes the one below it in its constructor. The
    // failover service is fetched right here, not at the first request, so the registry must be
    // able to supply it before this function runs.
    auto dataGetter = std::make_shared<VideoDetailDataGetter>(registry.get<ApiFailoverService>().plainFailoverClient());
    registry.put<VideoDetailDataGetter>(dataGetter);
    auto repository = std::make_shared<VideoDetailRepositoryImpl>(dataGetter);
    registry.put<VideoDetailRepository>(repository);
    auto useCase = std::make_shared<VideoDetailUseCase>(repository);
    registry.put<VideoDetailUseCase>(useCase);
    // The same object as in the line above under a second type, so the toggles and the title page
    // share one use case and one repository.
    registry.put<TitleMarkToggles>(useCase);
    registry.put<TitleLoadByTag>(std::make_shared<UseCaseTitleLoad>());
    registry.put<IpLocationLookup>(std::make_shared<UseCaseIpLocation>());
}
