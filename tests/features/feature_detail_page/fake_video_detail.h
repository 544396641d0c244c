#pragma once

// A title repository that answers what a test scripts, optionally held back
// until the test releases it (to have an answer arrive late), the play-list
// seasons likewise, and a title page fixture over it: the use case registered
// in a fresh registry, an in-memory key-value store, the "/detail/:tag" route.

#include "app/core/params/play_list_params.h"
#include "app/core/services/local_store.h"
#include "app/core/services/stored_keys.h"
#include "app/features/feature_detail_page/domain/video_detail_use_case.h"
#include "app/features/feature_detail_page/presentation/detail_page_controller.h"
#include "platform/dotenv.h"
#include "platform/key_value_store.h"
#include "tests/support/run_task.h"
#include "tests/support/test_services.h"
#include "tests/support/title_page_stage.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"

#include <QCoreApplication>
#include <QStringList>

#include <deque>
#include <memory>

// Held answers wait until release().
class Gate
{
public:
    Gate() : m_signal(std::make_shared<detail::CompletionSignal>()) {}
    void release() { m_signal->finish(); }
    QCoro::Task<> wait() const
    {
        const auto signal = m_signal;
        if (!signal->done)
            co_await signal->next();
    }

private:
    std::shared_ptr<detail::CompletionSignal> m_signal;
};

// Answers of one operation: each call takes the next scripted answer; the
// last one stays for the calls after it. Unscripted: a failure.
template<typename T>
class Script
{
public:
    // Adds an answer, held back until `gate` is released when one is given.
    Script &then(const DataState<T> &answer, const std::optional<Gate> &gate = std::nullopt)
    {
        m_answers.emplace_back(answer, gate);
        return *this;
    }
    Script &only(const DataState<T> &answer, const std::optional<Gate> &gate = std::nullopt)
    {
        m_answers.clear();
        m_answers.emplace_back(answer, gate);
        return *this;
    }
    QCoro::Task<DataState<T>> play()
    {
        Entry entry = unscripted();
        if (!m_answers.empty()) {
            entry = m_answers.front();
            if (m_answers.size() > 1)
                m_answers.pop_front();
        }
        if (entry.gate)
            co_await entry.gate->wait();
        const DataState<T> answer = entry.answer;
        co_return answer;
    }

private:
    struct Entry
    {
        Entry(const DataState<T> &a, const std::optional<Gate> &g) : answer(a), gate(g) {}
        DataState<T> answer;
        std::optional<Gate> gate;
    };
    static Entry unscripted() { return Entry(DataFailed(QStringLiteral("unscripted")), std::nullopt); }
    std::deque<Entry> m_answers;
};

class FakeVideoDetailRepository : public VideoDetailRepository
{
public:
    // Every call, as "operation arguments".
    QStringList calls;
    std::map<QString, Script<Video>> titles;
    Script<QString> bookmark, favorite, addCommentAnswer;
    Script<QList<SearchVideo>> suggestionsAnswer;
    Script<QVariantList> galleryAnswer;
    Script<CommentReplies> repliesAnswer, replyAnswer;
    Script<QList<CommentDataModel>> commentsAnswer;
    Script<CommentLikesData> likeAnswer, dislikeAnswer;
    Script<CommentSpoilReport> spoilerAnswer;
    Script<LocationModel> location;

    int count(const QString &operation) const
    {
        int n = 0;
        for (const QString &call : calls)
            n += call.startsWith(operation + QLatin1Char(' ')) || call == operation;
        return n;
    }

    QCoro::Task<DataState<Video>> getVideoDetail(QString tag, QString userTag) override
    {
        calls << QStringLiteral("getVideoDetail %1 %2").arg(tag, userTag);
        return titles[tag].play();
    }
    QCoro::Task<DataState<QString>> bookmarkVideo(QString tag, QString, QString type) override
    {
        calls << QStringLiteral("bookmarkVideo %1 %2").arg(tag, type);
        return bookmark.play();
    }
    QCoro::Task<DataState<QString>> favoriteVideo(QString tag, QString, QString type) override
    {
        calls << QStringLiteral("favoriteVideo %1 %2").arg(tag, type);
        return favorite.play();
    }
    QCoro::Task<DataState<QList<SearchVideo>>> getSuggestions(QString tagData, QString tag) override
    {
        calls << QStringLiteral("getSuggestions %1|%2").arg(tagData, tag);
        return suggestionsAnswer.play();
    }
    QCoro::Task<DataState<QVariantList>> getGallery(QString galleryId) override
    {
        calls << QStringLiteral("getGallery ") + galleryId;
        return galleryAnswer.play();
    }
    QCoro::Task<DataState<CommentReplies>> getCommentReplies(QString commentId) override
    {
        calls << QStringLiteral("getCommentReplies ") + commentId;
        return repliesAnswer.play();
    }
    QCoro::Task<DataState<QList<CommentDataModel>>> getComments(QString tag, int) override
    {
        calls << QStringLiteral("getComments ") + tag;
        return commentsAnswer.play();
    }
    QCoro::Task<DataState<CommentLikesData>> likeComment(QString commentId) override
    {
        calls << QStringLiteral("likeComment ") + commentId;
        return likeAnswer.play();
    }
    QCoro::Task<DataState<CommentLikesData>> dislikeComment(QString commentId) override
    {
        calls << QStringLiteral("dislikeComment ") + commentId;
        return dislikeAnswer.play();
    }
    QCoro::Task<DataState<CommentReplies>> replyToComment(QString commentId, QString text) override
    {
        calls << QStringLiteral("replyToComment %1 %2").arg(commentId, text);
        return replyAnswer.play();
    }
    QCoro::Task<DataState<CommentSpoilReport>> reportSpoiler(QString commentId, QString reason) override
    {
        calls << QStringLiteral("reportSpoiler %1 %2").arg(commentId, reason);
        return spoilerAnswer.play();
    }
    QCoro::Task<DataState<QString>> addComment(QString tag, QString, QString message) override
    {
        calls << QStringLiteral("addComment %1 %2").arg(tag, message);
        return addCommentAnswer.play();
    }
    QCoro::Task<DataState<LocationModel>> getIpLocation() override
    {
        calls << QStringLiteral("getIpLocation");
        return location.play();
    }
};

// The play-list seasons the playlists part will register: scripted answers
// and the requests made.
class FakePlayListSeasons : public PlayListSeasons
{
public:
    QList<PlayListParams> requests;
    Script<SessionModel> answers;
    QCoro::Task<DataState<SessionModel>> getSeasons(PlayListParams params) override
    {
        requests << params;
        return answers.play();
    }
};

// A title record with the given tag, type and extra fields.
inline Video titleRecord(const QString &tag, const QString &type = QStringLiteral("video"))
{
    Video video;
    video.id = QStringLiteral("id-") + tag;
    video.tag = tag;
    video.title = QStringLiteral("عنوان ") + tag;
    video.type = type;
    return video;
}

inline LocationModel locationIn(const QString &country)
{
    LocationModel location;
    location.country = country;
    return location;
}

// The fixture: a fresh registry with the core services and the use case
// over the fake repository, an in-memory key-value store holding a user tag,
// legacy mode, the title route, and the region lookup answering "IR".
struct DetailFixture
{
    std::shared_ptr<FakeVideoDetailRepository> repository = std::make_shared<FakeVideoDetailRepository>();

    DetailFixture()
    {
        KeyValueStore::instance().resetForTest();
        KeyValueStore::instance().initInMemory();
        ControllerRegistry::instance().clear();
        Router::instance().resetForTest();
        installCoreServices();
        locator().put<VideoDetailUseCase>(std::make_shared<VideoDetailUseCase>(repository));
        Router::instance().setRoutes({RouteDefinition{QStringLiteral("/detail/:tag"), QStringLiteral("DetailPage"), {}}});
        DotEnv::instance().set(QStringLiteral("USE_V2_API"), QStringLiteral("false"));
        DotEnv::instance().set(QStringLiteral("APP_ACCESS"), QString());
        runTask(localStoreWrite(StoredKeys::userTag, QStringLiteral("ut_1")));
        repository->location.only(DataSuccess<LocationModel>{locationIn(QStringLiteral("IR"))});
    }
    ~DetailFixture()
    {
        ControllerRegistry::instance().clear();
        Router::instance().resetForTest();
    }

    void useV2(bool on) { DotEnv::instance().set(QStringLiteral("USE_V2_API"), on ? QStringLiteral("true") : QStringLiteral("false")); }

    void answerTitle(const Video &video, std::optional<Gate> gate = std::nullopt)
    {
        repository->titles[*video.tag].only(DataSuccess<Video>{video}, std::move(gate));
    }

    // A controller for a new "/detail/<tag>" page on top of the stack; it
    // loads the title at once.
    std::unique_ptr<DetailPageController> openPage(const QString &tag) { return TitlePageStage::open(tag); }
};

// Lets deleteLater and queued work run.
inline void settle()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}
