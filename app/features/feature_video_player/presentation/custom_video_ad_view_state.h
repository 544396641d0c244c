#pragma once

#include "app/core/models/playback_manifest.h"
#include "toolkit/clock_timer.h"
#include "platform/player_engine.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QString>
#include <QVariantMap>
#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

// The server's own pre-roll ad while it shows over the player page: it plays
// in an engine of its own, counts down to the moment it may be skipped,
// offers its link and reports its events (the impression, the start after
// 200 ms of play, the quartiles, the end, a skip, a click). It ends once, by
// the ad's end, a skip, a failed open or 4 s without a start, and then tells
// the page through finished(). An ad that never started is not reported as
// completed. The engine is released with the view, through the bounded
// shutdown the page uses for its own.
class CustomVideoAdViewState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // The ad (its JSON, as the page hands it) and the playback session.
    Q_PROPERTY(QVariantMap adConfig READ adConfigMap WRITE setAdConfig NOTIFY configChanged)
    Q_PROPERTY(QString sessionId READ sessionId WRITE setSessionId NOTIFY configChanged)
    Q_PROPERTY(PlayerEngine *engine READ engine NOTIFY engineChanged)
    Q_PROPERTY(QString title READ title NOTIFY configChanged)
    Q_PROPERTY(QString ctaText READ ctaText NOTIFY configChanged)
    Q_PROPERTY(bool hasCta READ hasCta NOTIFY configChanged)
    Q_PROPERTY(bool canSkip READ canSkip NOTIFY stateChanged)
    Q_PROPERTY(int secondsToSkip READ secondsToSkip NOTIFY stateChanged)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY stateChanged)
    Q_PROPERTY(bool muted READ muted NOTIFY stateChanged)
    Q_PROPERTY(double progress READ progress NOTIFY stateChanged)
    Q_PROPERTY(bool hasFinished READ hasFinished NOTIFY stateChanged)

public:
    // Load time-out: an ad that has not started by then ends.
    static constexpr qint64 loadTimeoutMs = 4000;

    explicit CustomVideoAdViewState(QObject *parent = nullptr);
    ~CustomVideoAdViewState() override;

    QVariantMap adConfigMap() const { return m_configMap; }
    void setAdConfig(const QVariantMap &config);
    const VideoAdConfig &config() const { return m_config; }
    QString sessionId() const { return m_sessionId; }
    void setSessionId(const QString &sessionId);
    PlayerEngine *engine() const { return m_engine; }
    QString title() const { return m_config.title; }
    QString ctaText() const { return m_config.ctaText; }
    bool hasCta() const { return m_config.clickUrl && !m_config.clickUrl->isEmpty(); }
    bool canSkip() const { return m_canSkip; }
    int secondsToSkip() const { return m_secondsToSkip; }
    QString countdownText() const;
    bool muted() const { return m_muted; }
    double progress() const;
    bool hasFinished() const { return m_finished; }
    bool started() const { return m_startSent; }
    bool loadTimerActive() const { return m_loadTimer.isActive(); }

    void classBegin() override {}
    // Once the view is complete and has its ad, the ad starts (on the next
    // turn of the event loop, so an ad that ends at once never ends inside
    // the page's own update).
    void componentComplete() override;

    // Creation: the engine library, the skip countdown, the ad's engine,
    // then the ad's start. Runs once.
    Q_INVOKABLE void start();
    // Ends the ad once: "skip" when skipped, else "complete" when the ad had
    // started and it was not sent yet; then finished().
    Q_INVOKABLE void _finish(bool skipped = false);
    // Volume 0 or 100.
    Q_INVOKABLE void _toggleMute();
    // "click", then the link opened outside the app when the link
    // allow-list accepts it.
    Q_INVOKABLE void _handleCtaClick();

Q_SIGNALS:
    void configChanged();
    void engineChanged();
    void stateChanged();
    void finished();

private:
    void queueStart();
    void startAd();
    QCoro::Task<> openAd(QString url);
    QCoro::Task<> openLink(QString url);
    void onPosition(qint64 position);
    void track(const QString &event);
    void unsubscribe();
    void releaseEngine();

    QVariantMap m_configMap;
    VideoAdConfig m_config;
    QString m_sessionId;
    bool m_complete = false;
    bool m_startQueued = false;
    bool m_created = false;

    QPointer<PlayerEngine> m_engine;
    ClockTimer m_loadTimer;
    QMetaObject::Connection m_positionSubscription;
    QMetaObject::Connection m_completedSubscription;
    QMetaObject::Connection m_errorSubscription;

    bool m_startSent = false;
    bool m_firstQuartileSent = false;
    bool m_midpointSent = false;
    bool m_thirdQuartileSent = false;
    bool m_completeSent = false;
    bool m_finished = false;
    int m_secondsToSkip = 0;
    bool m_canSkip = false;
    bool m_muted = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;
};
