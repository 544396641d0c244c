#pragma once

#include "app/core/resources/page_status.h"
#include "app/core/utils/utils.h"
#include "app/core/models/comment_data_model.h"
#include "app/core/models/video.h"
#include "app/core/models/search_video.h"
#include "app/core/models/session_model.h"
#include "app/features/feature_detail_page/presentation/title_comment_list.h"
#include "toolkit/controller_registry.h"
#include "toolkit/page_controller.h"

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class CommmentController;
class MapListModel;
class VideoDetailUseCase;

// The state of one title page: the title shown, its seasons, gallery, similar
// titles, the watch-list and favourite flags, its comments and a short
// in-page history of titles opened from the page itself.
//
// The page's view creates it and hands it the page; on its route it puts
// itself and a CommmentController into the controller registry under a tag
// of that route, so every title page on the stack has its own pair, released
// with the route (a lookup by type reaches the top page's). Then it loads
// the route's title.
//
// Every load and every restore from the in-page history takes a new
// generation number; an answer for an older generation (title, gallery,
// suggestions, seasons, the download check) is dropped, so a slow answer for
// a title the page has left changes nothing.
//
// The views follow `updated` (the plain update) and the update ids
// "comments", "bookmark", "like", "gallery" and "suggestions" (their own
// signals). They call the Q_INVOKABLE handlers, which start the operations
// without waiting; C++ callers and tests may await the operations.
class DetailPageController : public PageController, public ClosableController, public TitleCommentList
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/features/feature_detail_page/presentation/comment_controller.h")
    Q_PROPERTY(PageStatusEnum::PageStatus status READ status NOTIFY updated)
    Q_PROPERTY(QString tag READ tagText NOTIFY updated)
    Q_PROPERTY(QString placeholder READ placeholderText NOTIFY updated)
    Q_PROPERTY(QString heroTag READ heroTag NOTIFY pageChanged)
    Q_PROPERTY(QVariantMap video READ videoMap NOTIFY updated)
    Q_PROPERTY(bool hasVideo READ hasVideo NOTIFY updated)
    Q_PROPERTY(QAbstractListModel *gallery READ galleryModel NOTIFY galleryChanged)
    Q_PROPERTY(QAbstractListModel *suggestions READ suggestionsModel NOTIFY suggestionsChanged)
    Q_PROPERTY(QAbstractListModel *comments READ commentsModel NOTIFY commentsChanged)
    Q_PROPERTY(QAbstractListModel *seasons READ seasonsModel NOTIFY updated)
    Q_PROPERTY(bool isBookmarked READ isBookmarked NOTIFY bookmarkChanged)
    Q_PROPERTY(bool isLiked READ isLiked NOTIFY likeChanged)
    Q_PROPERTY(bool commentsLoading READ commentsLoading NOTIFY commentsChanged)
    Q_PROPERTY(bool commentsRequested READ commentsRequested NOTIFY commentsChanged)
    Q_PROPERTY(bool commentsLoaded READ commentsLoaded NOTIFY commentsChanged)
    Q_PROPERTY(PageStatusEnum::PageStatus commentSendStatus READ commentSendStatus NOTIFY commentsChanged)
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY updated)
    Q_PROPERTY(bool canGoForward READ canGoForward NOTIFY updated)
    Q_PROPERTY(CommmentController *commentController READ commentController NOTIFY pageChanged)

public:
    explicit DetailPageController(QObject *parent = nullptr);
    ~DetailPageController() override;

    // The tag a title page's controllers are put under in the controller
    // registry.
    static QString routeTag(const RouteEntry &route);

    // --- State -------------------------------------------------------------
    PageStatus status() const { return m_status; }
    const std::optional<QString> &tag() const { return m_tag; }
    const std::optional<QString> &placeholder() const { return m_placeholder; }
    const std::optional<Video> &video() const { return m_video; }
    const QVariantList &gallery() const { return m_gallery; }
    const QList<SearchVideo> &suggestions() const { return m_suggestions; }
    const QList<CommentDataModel> &comments() const { return m_comments; }
    const QList<QVariantMap> &visitedTitles() const { return m_visitedTitles; }
    int visitedIndex() const { return m_visitedIndex; }
    bool isBookmarked() const { return m_isBookmarked; }
    bool isLiked() const { return m_isLiked; }
    const QString &seriesType() const { return m_seriesType; }
    const QString &playlistId() const { return m_playlistId; }
    const QString &playlistKeyword() const { return m_playlistKeyword; }
    const std::optional<SessionModel> &seasonModel() const { return m_seasonModel; }
    bool commentsLoading() const { return m_commentsLoading; }
    bool commentsRequested() const { return m_commentsRequested; }
    bool commentsLoaded() const { return m_commentsLoaded; }
    int commentRequestSeq() const { return m_commentRequestSeq; }
    PageStatus commentSendStatus() const { return m_commentSendStatus; }
    // The generation of the title on screen: a new one at every load and
    // restore.
    quint64 generation() const { return m_generation; }

    CommmentController *commentController() const;

    // The tag of the title on screen; empty before a load.
    QString tagText() const { return m_tag.value_or(QString()); }
    // The shared-element tag the opener handed the route; "" when none.
    const QString &heroTag() const { return m_heroTag; }
    // The card quick actions set the flags of the title on screen.
    void setTag(std::optional<QString> tag) { m_tag = std::move(tag); }
    void setBookmarked(bool value);
    void setLiked(bool value);
    // The comments, changed in place by the comment operations; they announce
    // "comments" with announceComments().
    QList<CommentDataModel> &commentsForUpdate() override { return m_comments; }
    void announceComments() override;

    // --- Operations --------------------------------------------------------
    // Resets the comment state and the seasons; with a tag, resets the
    // gallery, similar titles and flags, loads the title and starts its
    // seasons, gallery and similar titles; in every case then checks the
    // service region.
    QCoro::Task<> load();
    QCoro::Task<> loadGallery(QString galleryId);
    // `tagListText` is the title's tag list in its text form ("[a, b]").
    QCoro::Task<> loadSuggestions(QString tagListText, QString titleTag);
    // Toggle the title's watch-list entry (favourite) on the server, then in
    // the local tables; the flag follows the server's answer.
    QCoro::Task<> submitBookmark();
    QCoro::Task<> submitLike();
    // Records the title on screen in the in-page history and loads another
    // title in this page.
    QCoro::Task<> openInPlace(QString newTag, QString newPlaceholder);
    Q_INVOKABLE bool canGoBack() const;
    Q_INVOKABLE bool canGoForward() const;
    // Restore the previous or next title of the in-page history; false when
    // there is none.
    Q_INVOKABLE bool showPreviousTitle();
    Q_INVOKABLE bool showNextTitle();
    // Consults the download records (none in this build), then a plain
    // update.
    void checkDownloadedFile(QString titleTag);
    // The service-region rule: "logined" true inside; outside a stored user
    // tag is replaced and "logined" becomes false; an unknown region (the
    // lookup failed) changes nothing.
    QCoro::Task<> checkServiceRegion();
    QCoro::Task<ServiceRegion> isInServiceRegion();
    // Clears the stored pending push when it points at `pageTag`.
    Q_INVOKABLE void clearPendingPushForTag(const QString &pageTag);

    // Seasons of a series.
    void checkSeries();
    QCoro::Task<> loadSeasons();
    // The v2 catalogue's seasons with their episodes; nothing when no season
    // has episodes. A failure of the seasons request itself is thrown.
    QCoro::Task<std::optional<SessionModel>> fetchV2Seasons(QString seriesSlug);
    // The first usable thumbnail of a v2 episode map.
    static std::optional<QString> pickEpisodeThumbnail(const QVariantMap &episode);

    // Comments of the shown title.
    QCoro::Task<> loadCommentsOnce();
    QCoro::Task<> fetchComments(QString titleTag) { return fetchCommentsInto(std::move(titleTag), false); }
    QCoro::Task<> addComment(QString text);

    // --- View handlers: started, not awaited ---------------------------------
    Q_INVOKABLE void toggleBookmark();
    Q_INVOKABLE void toggleLike();
    Q_INVOKABLE void openTitleInPlace(const QString &newTag, const QString &newPlaceholder);
    Q_INVOKABLE void requestComments();
    Q_INVOKABLE void postComment(const QString &text);

    // Run by the registry when the page's route leaves the stack: answers
    // still on the way are dropped from now on.
    void onClose() override;

    // The restore messages.
    static QString previousTitleMessage() { return QStringLiteral("بازگشت به فیلم قبلی"); }
    static QString nextTitleMessage() { return QStringLiteral("رفتن به فیلم بعدی"); }

Q_SIGNALS:
    // The plain update: every view not bound to an update id follows it.
    void updated();
    void commentsChanged();
    void bookmarkChanged();
    void likeChanged();
    void galleryChanged();
    void suggestionsChanged();
    // A new comment was accepted by the server.
    void commentPosted();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    QString placeholderText() const { return m_placeholder.value_or(QString()); }
    QVariantMap videoMap() const;
    bool hasVideo() const { return m_video.has_value(); }
    QAbstractListModel *galleryModel() const;
    QAbstractListModel *suggestionsModel() const;
    QAbstractListModel *commentsModel() const;
    QAbstractListModel *seasonsModel() const;

    QCoro::Task<> fetchCommentsInto(QString titleTag, bool replace);
    QCoro::Task<> submitSaved(bool watchList);
    void resetComments();
    void resetTitleParts();
    // Starts the similar titles and reads the flags of a loaded title.
    void applyTitleExtras(const Video &title);
    bool restore(int index, const QString &message);
    void setGallery(QVariantList gallery);
    void setSuggestions(QList<SearchVideo> suggestions);
    void setSeasonModel(std::optional<SessionModel> model);
    void publishComments();

    std::shared_ptr<VideoDetailUseCase> m_useCase;
    PageStatus m_status = PageStatus::loading;
    std::optional<QString> m_tag;
    std::optional<Video> m_video;
    QVariantList m_gallery;
    QList<CommentDataModel> m_comments;
    QList<SearchVideo> m_suggestions;
    QList<QVariantMap> m_visitedTitles;
    int m_visitedIndex = -1;
    bool m_isBookmarked = false;
    bool m_isLiked = false;
    std::optional<QString> m_placeholder;
    QString m_seriesType;
    QString m_playlistId;
    QString m_playlistKeyword;
    std::optional<SessionModel> m_seasonModel;
    bool m_commentsLoading = false;
    bool m_commentsRequested = false;
    bool m_commentsLoaded = false;
    int m_commentRequestSeq = 0;
    PageStatus m_commentSendStatus = PageStatus::empty;
    quint64 m_generation = 0;

    QString m_routeTag;
    QString m_heroTag;
    QPointer<CommmentController> m_commentController;
    MapListModel *m_galleryModel;
    MapListModel *m_suggestionsModel;
    MapListModel *m_commentsModel;
    MapListModel *m_seasonsModel;
};

class ServiceRegistry;

// The title detail row: the data, repository and use case of the title page,
// and the sync through which the card quick actions reach the title page on
// top of the stack.
void registerTitlePageRow(ServiceRegistry &registry);
