#pragma once

// The seams of the title page.
// What a seam is, and findSeam: seams.h.

#include "app/core/services/seams.h"

#include <QObject>
#include <QString>
#include <QCoro/QCoroTask>

struct PlayListParams;
struct SessionModel;
struct Video;
template<typename T>
class DataState;

// The open title page as the card quick actions see it: its title's tag and
// its liked and bookmarked flags. Filled by the title page while its
// controller lives; absent, there is no open title page to keep in step.
class DetailPageSync
{
public:
    static constexpr const char *seamName = "DetailPageSync";
    virtual ~DetailPageSync() = default;
    // The tag of the title shown; empty when none is loaded.
    virtual QString currentTag() const = 0;
    // Sets `isLiked` and rebuilds the page's "like" parts.
    virtual void setLiked(bool liked) = 0;
    // Sets `isBookmarked` and rebuilds the page's "bookmark" parts.
    virtual void setBookmarked(bool bookmarked) = 0;
};

// A title record loaded by its tag for the player route (the title page's
// use case). Absent: the route cannot load a title it was not handed.
class TitleLoadByTag
{
public:
    static constexpr const char *seamName = "TitleLoadByTag";
    virtual ~TitleLoadByTag() = default;
    virtual QCoro::Task<DataState<Video>> getVideoDetail(QString tag, QString userTag) = 0;
};

// The legacy favourite and bookmark marks of one title (the title page's use
// case), as the card quick actions set them. Absent: the quick action reports
// that something went wrong.
class TitleMarkToggles
{
public:
    static constexpr const char *seamName = "TitleMarkToggles";
    virtual ~TitleMarkToggles() = default;
    virtual QCoro::Task<DataState<QString>> favoriteVideo(QString tag, QString userTag, QString type) = 0;
    virtual QCoro::Task<DataState<QString>> bookmarkVideo(QString tag, QString userTag, QString type) = 0;
};

// The seasons and episodes of a series from the play-list script (the
// play-list use case). Absent: the title page has no seasons but those of
// the v2 catalogue.
class PlayListSeasons
{
public:
    static constexpr const char *seamName = "PlayListSeasons";
    virtual ~PlayListSeasons() = default;
    virtual QCoro::Task<DataState<SessionModel>> getSeasons(PlayListParams params) = 0;
};

// The downloader's entry for a title id (a QObject with the properties
// "status" and "filePath"), for the title page. Absent, no entry, or a
// finished download whose file has gone: nullptr.
class DownloadEntryLookup
{
public:
    static constexpr const char *seamName = "DownloadEntryLookup";
    virtual ~DownloadEntryLookup() = default;
    virtual QObject *downloadEntry(const QString &taskId) const = 0;
};
