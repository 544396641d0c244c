#pragma once

#include "app/features/feature_video_player/domain/player_quality_target.h"
#include "toolkit/async.h"

#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

struct PlayerPageContext;
class PlayerResumePrompt;

// Where a player page's stream comes from and how the engine is opened on
// it again: the manifest of the playback session (and its renewals), the
// stream of the title or of an episode, and the reopen at a position that
// a renewed URL or a quality change needs.
class PlayerStreamSource : public PlayerQualityTarget
{
    Q_OBJECT

public:
    PlayerStreamSource(PlayerPageContext &page, PlayerResumePrompt &resume, QObject *parent = nullptr);

    // Takes a session's manifest: its stream, the skip markers, the session
    // renewal (which reopens a renewed URL at the position) and a resume
    // point above 30 s.
    void applyManifest(const PlaybackManifest &manifest);
    // Applies a renewed manifest: in place when the URL is unchanged, else
    // a reopen at the current position.
    QCoro::Task<> softSwapRenewedManifest(PlaybackManifest renewed);
    // Reopens the engine on `urlOverride`, else the current stream, at
    // `seconds`; the same content, so the progress samples stay.
    QCoro::Task<> changeDataSource(bool playAfter, qint64 seconds, std::optional<QString> urlOverride = std::nullopt);

    // Finds the stream to start with (one search at a time; later callers
    // wait for the running one) and makes it the current stream.
    QCoro::Task<> ensureStreamUrl();
    // The episode's stream: the route's custom link when preferred, the
    // episode's best own link, else a v2 playback start for the episode
    // (whose manifest is applied); none when nothing answers.
    QCoro::Task<std::optional<QString>> episodeStreamUrl(int index, bool preferCustomLink = true);
    // Ends the playback session of `manifest` on the service (v2 only).
    static QCoro::Task<> stopSession(std::optional<PlaybackManifest> manifest, qint64 positionSeconds);

    // What the quality menu reads and a quality change sets.
    std::optional<PlaybackManifest> qualityManifest() const override;
    std::optional<QualityLinks> episodeLinks() const override;
    std::optional<QualityLinks> titleLinks() const override;
    QString streamUrl() const override;
    QString qualityLabel() const override;
    void setStreamUrl(const QString &url) override;
    void setQualityLabel(const QString &label) override;
    QCoro::Task<> reopenStream(bool playAfter, qint64 seconds, std::optional<QString> url) override;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<QString> resolveStreamUrl();

    PlayerPageContext &m_page;
    PlayerResumePrompt &m_resume;
    std::optional<SharedTask<>> m_resolving;
};
