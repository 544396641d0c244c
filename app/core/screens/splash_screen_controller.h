#pragma once

#include "app/core/services/seams_server.h"
#include "app/core/services/seams_session.h"
#include "toolkit/page_controller.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

// The first screen's controller: shows the start-up status and the version,
// finds and applies an API base, restores the session and decides where the
// user lands. It lives as long as its view. What it asks of other parts
// (ApiBaseBootstrap, SessionRestore, UpdateGate, StoreAccessGate,
// ProfileSetupResume, MatureContentPull, ProfileCheck, ...) it finds in the
// service registry; a part that is not in the app is skipped the way the
// sequence skips a failing step.
class SplashScreenController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusTextChanged)
    Q_PROPERTY(QString versionLabel READ versionLabel NOTIFY versionLabelChanged)

public:
    explicit SplashScreenController(QObject *parent = nullptr);

    QString statusText() const { return m_statusText; }
    QString versionLabel() const { return m_versionLabel; }

    // The view's initial set-up: reads the version, starts the loading
    // sequence and asks the host for its desktop frame now, after 80 ms and
    // after 200 ms. None of them is awaited.
    Q_INVOKABLE void start();

    // Caps of the sequence, in milliseconds of Clock time.
    static constexpr qint64 startupCapMs = 45000;
    static constexpr qint64 resolutionCapMs = 20000;
    static constexpr qint64 minimumDisplayMs = 350;
    static constexpr qint64 profileSetupCapMs = 8000;
    static constexpr qint64 matureContentPullCapMs = 6000;
    static constexpr qint64 profileCheckCapMs = 8000;

Q_SIGNALS:
    void statusTextChanged();
    void versionLabelChanged();

private:
    friend class TestSplashScreen;

    void _loadVersion();
    // The sequence; from a found base on it takes the StartRoad it shares
    // with the domain addressing screen.
    QCoro::Task<> _runLoadingSequence();
    bool _initAds();
    static QCoro::Task<> _applyDesktopFrames();

    void setStatus(const QString &text);

public:
    // "isNotFirestTime" is true or absent: onboarding is not finished.
    static bool isFirstLaunch();

private:
    QString m_statusText;
    QString m_versionLabel;
    bool m_started = false;
};
