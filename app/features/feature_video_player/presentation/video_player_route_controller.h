#pragma once

#include "app/core/models/video.h"
#include "app/core/models/eposiod.h"
#include "app/features/feature_video_player/data/models/playback_failure.h"
#include "app/core/models/playback_manifest.h"
#include "toolkit/page_controller.h"

#include <QtQml/qqml.h>
#include <QCoro/QCoroTask>

#include <optional>

// The route "/video/:tag": turns what opened it into the player's argument
// map, loads the title when it was not handed over, starts the v2 playback
// session and replaces itself with the player page. Two failures stay on
// the route's own error view (no tag, title not loaded); every other one
// closes the route and is shown outside it.
class VideoPlayerRouteController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isError READ isError NOTIFY stateChanged)
    Q_PROPERTY(QString message READ message NOTIFY stateChanged)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY stateChanged)

public:
    enum class Status { loading, error };

    explicit VideoPlayerRouteController(QObject *parent = nullptr);

    Status status = Status::loading;
    std::optional<PlaybackFailure> failure;
    std::optional<Video> video;
    std::optional<PlaybackManifest> manifest;

    bool isError() const { return status == Status::error; }
    QString message() const;
    QString buttonLabel() const;

    QCoro::Task<> _loadVideoFromUrl();
    // Replaces the route (and an older player page with whatever is above
    // it) with the player page.
    void _openPlayerPage();
    Q_INVOKABLE void _onFailureAction();
    Q_INVOKABLE void goBack();

    // The page the route replaces itself with.
    static inline const QString playerScreen = QStringLiteral("FeatureNewVideoPlayer");

Q_SIGNALS:
    void stateChanged();
    // The load ended (opened, failed, or closed).
    void loadFinished();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    void setError(PlaybackFailure failure);
    void closeAndPresent(PlaybackFailure failure);
    bool isMounted() const;
};

// Starts playback of a title from the title page: the checks before a player
// opens, the review prompt kept away while it is open, the player route with
// its arguments, and the review prompt's chance once the player has closed.
namespace PlaybackLauncher {
QCoro::Task<> launch(Video video, std::optional<int> episoidIndex = std::nullopt,
                     std::optional<QList<EpisoidsData>> episoidList = std::nullopt,
                     std::optional<QList<Eposiod>> sessions = std::nullopt);
}
