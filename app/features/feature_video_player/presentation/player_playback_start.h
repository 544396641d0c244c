#pragma once

#include "app/core/models/playback_manifest.h"

#include <QObject>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>

struct PlayerPageContext;
class PlayerPlaybackWatch;
class PlayerResumePrompt;
class PlayerStreamSource;

// How a player page starts playing: the manifest the route brought, where
// the title was left, the stream, the pre-roll decision (and the ad while
// one shows) and the main stream's open, resume seek and play.
class PlayerPlaybackStart : public QObject
{
    Q_OBJECT

public:
    // `page` is the page's core, handed to the watch party when its
    // playback opens.
    PlayerPlaybackStart(PlayerPageContext &page, PlayerStreamSource &stream, PlayerResumePrompt &resume,
                        PlayerPlaybackWatch &watch, QObject *pageObject, QObject *parent = nullptr);

    bool adShowing() const { return m_adShowing; }
    const std::optional<VideoAdConfig> &adConfig() const { return m_adConfig; }

    QCoro::Task<> prepareAndStartPlayback();
    // Opens the main stream (finding it first when none is known), seeks to
    // the resume point and plays, unless an ad shows or a party holds it.
    QCoro::Task<> startMainStream(bool autoPlay);

    // Shows a pre-roll ad: the app's ad view takes it when the ad has a
    // video, else it ends at once.
    QCoro::Task<> showAd(VideoAdConfig ad);
    // The ad ended: the main stream starts, or plays when it was preloaded.
    QCoro::Task<> onAdFinished();
    // The ad view's end: the ad layer goes and playback goes on.
    void onCustomAdFinished();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> runPrerollGate();
    void countAdView();
    QCoro::Task<> onDailyAdQuotaReached();

    PlayerPageContext &m_page;
    PlayerStreamSource &m_stream;
    PlayerResumePrompt &m_resume;
    PlayerPlaybackWatch &m_watch;
    QObject *m_pageObject;

    std::optional<VideoAdConfig> m_adConfig;
    bool m_adShowing = false;
    bool m_contentPreloaded = false;
    bool m_startContentAfterAd = false;
    bool m_prerollDecided = false;
    bool m_paidTitle = false;
    bool m_adCounted = false;
};
