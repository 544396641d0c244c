#pragma once

#include "app/core/models/video.h"
#include "app/core/models/eposiod.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

class DetailPageController;

// The one entry from the title page into playback: hands the title and the
// episode values unchanged to the player's launcher. Without a player in the
// build nothing plays (logged once).
QCoro::Task<> playVideo(Video video, std::optional<int> episoidIndex = std::nullopt,
                        std::optional<QList<EpisoidsData>> episoidList = std::nullopt,
                        std::optional<QList<Eposiod>> sessions = std::nullopt);

// What the title page's controls do: play a film, start a series, open an
// episode, share the title, open the watch party. They act on the page
// controller's title at the moment of the tap. The views call the request*
// handlers, which start the operation without waiting; tests await the
// operations.
class DetailPageActions : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/features/feature_detail_page/presentation/detail_page_controller.h")
    Q_PROPERTY(DetailPageController *controller READ controller WRITE setController NOTIFY controllerChanged)

public:
    explicit DetailPageActions(QObject *parent = nullptr);

    DetailPageController *controller() const { return m_controller; }
    void setController(DetailPageController *controller);

    // The title the controls act on: the controller's, else none.
    std::optional<Video> title() const;

    // The film play button and the mobile play disc: a title that is not
    // free needs a premium user, else the paid-content dialog decides.
    QCoro::Task<> play();
    // "شروع تماشا": the whole series from its first episode.
    QCoro::Task<> startSeries();
    // An episode of the seasons section: the gate, the resume record, then
    // the player with the whole series as its list.
    QCoro::Task<> openEpisode(int season, int episode);
    // Copies the share text; false (and the "خطا" message) when it cannot.
    bool share();
    void watchParty();

    Q_INVOKABLE void requestPlay();
    Q_INVOKABLE void requestStartSeries();
    Q_INVOKABLE void requestEpisode(int season, int episode);
    Q_INVOKABLE void requestShare() { share(); }
    Q_INVOKABLE void requestWatchParty() { watchParty(); }

Q_SIGNALS:
    void controllerChanged();

private:
    QPointer<DetailPageController> m_controller;
};
