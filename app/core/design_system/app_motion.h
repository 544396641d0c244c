#pragma once

#include <QEasingCurve>
#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// The page transition of every named route: the page fades in following an
// ease-out cubic curve, and fades out following ease-in cubic on the way
// back. Under reduced motion the page changes at once.
struct AppRouteTransition
{
    Q_GADGET
    QML_VALUE_TYPE(appRouteTransition)
    Q_PROPERTY(bool animated MEMBER animated)
    Q_PROPERTY(int duration MEMBER duration)
    Q_PROPERTY(int enterEasing MEMBER enterEasing)
    Q_PROPERTY(int exitEasing MEMBER exitEasing)

public:
    bool animated = true;
    int duration = 280;
    int enterEasing = QEasingCurve::OutCubic;
    int exitEasing = QEasingCurve::InCubic;

    bool operator==(const AppRouteTransition &o) const
    {
        return animated == o.animated && duration == o.duration && enterEasing == o.enterEasing
               && exitEasing == o.exitEasing;
    }
};

// Motion values of the design system, and the reduced-motion switch they
// follow. Reduced motion comes from LUNAVEO_REDUCE_MOTION when that variable
// is set ("1"/"true"/"yes" on, anything else off), else from the desktop's
// animation setting, read on every use; `reduceMotionChanged` tells views to
// read it again when the desktop setting changes.
class AppMotion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool reduceMotion READ reduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(AppRouteTransition routeTransition READ routeTransition NOTIFY reduceMotionChanged)

    Q_PROPERTY(int directPushDuration READ directPushDuration CONSTANT)
    Q_PROPERTY(int fadeInDuration READ fadeInDuration CONSTANT)
    Q_PROPERTY(int cardPressDuration READ cardPressDuration CONSTANT)
    Q_PROPERTY(qreal cardPressScale READ cardPressScale CONSTANT)
    Q_PROPERTY(int pressDuration READ pressDuration CONSTANT)
    Q_PROPERTY(qreal pressScale READ pressScale CONSTANT)
    Q_PROPERTY(int sliderDotDuration READ sliderDotDuration CONSTANT)
    Q_PROPERTY(int pulseDotDuration READ pulseDotDuration CONSTANT)
    Q_PROPERTY(qreal pulseDotMinOpacity READ pulseDotMinOpacity CONSTANT)
    Q_PROPERTY(int imageFadeInDuration READ imageFadeInDuration CONSTANT)

public:
    static AppMotion &instance();
    static AppMotion *create(QQmlEngine *, QJSEngine *);

    bool reduceMotion() const;
    // Zero under reduced motion, else `ms`.
    Q_INVOKABLE int duration(int ms) const { return reduceMotion() ? 0 : ms; }
    AppRouteTransition routeTransition() const;

    int directPushDuration() const { return 280; }
    int fadeInDuration() const { return 260; }
    int cardPressDuration() const { return 140; }
    qreal cardPressScale() const { return 0.97; }
    int pressDuration() const { return 150; }
    qreal pressScale() const { return 0.96; }
    int sliderDotDuration() const { return 280; }
    int pulseDotDuration() const { return 900; }
    qreal pulseDotMinOpacity() const { return 0.35; }
    int imageFadeInDuration() const { return 180; }

Q_SIGNALS:
    void reduceMotionChanged();

private:
    explicit AppMotion(QObject *parent = nullptr);
};
