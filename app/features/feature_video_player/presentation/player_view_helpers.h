#pragma once

#include "platform/player_engine.h"

#include <QObject>
#include <QString>
#include <QRectF>
#include <QUrl>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The player views' texts and measures, computed here so the views only
// bind them.
class PlayerViewHelpers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString formatPlaybackTime(qint64 ms);
    Q_INVOKABLE static QString pickerBadge(const QString &label);
    Q_INVOKABLE static QString holdSpeedRateText(double rate);
    Q_INVOKABLE static int holdSpeedChevronCount(double rate);
    Q_INVOKABLE static bool holdSpeedReversed(double rate);
    Q_INVOKABLE static int holdSpeedPulseMs(double rate);
    Q_INVOKABLE static double subtitleBottomOffset(double position, double height);
    // The engine's current lines cleaned for the overlay.
    Q_INVOKABLE static QString cueText(const QString &lines);
    Q_INVOKABLE static bool isRightToLeft(const QString &text);
    // The watermark's text from the signed-in user's id ("" without one).
    Q_INVOKABLE static QString watermark();
    Q_INVOKABLE static QString resumePositionText(int seconds);
    // "50%" for 0.5.
    Q_INVOKABLE static QString percentText(double value);
    // The speed panel's text: the value when it carries one, else the rate
    // given inside the label, so it never reads "0.0x".
    Q_INVOKABLE static QString speedHudText(double value, const QString &label);
    // Dropped files: the subtitle files among them are loaded one after
    // another; answers whether any was a subtitle file. The engines take
    // QObject: QML hands a `var` over as a QObject, and a parameter of an
    // engine class would arrive null.
    Q_INVOKABLE static bool loadDroppedFiles(QObject *engine, const QList<QUrl> &urls);

    // Where a picker's list goes for a button whose global box is `button`
    // in a window `width` x `height`: {left, bottom, width, maxHeight}.
    Q_INVOKABLE static QVariantMap pickerGeometry(double width, double height, QRectF button);
    // The side panel slot: 0 none, 1 settings, 2 episodes.
    Q_INVOKABLE static double sidePanelWidth(int panel, double windowWidth);
    Q_INVOKABLE static double portraitVideoHeight(double width, double height, double available);
    // The display's aspect mode (a PlayerAspectMode value) as the engine's
    // own scaling, for a view `width` x `height`.
    Q_INVOKABLE static void applyAspectMode(QObject *engine, int mode, double width, double height);
};
