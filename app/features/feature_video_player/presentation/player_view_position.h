#pragma once

#include "toolkit/clock_timer.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The engine's position as the views read it: at most ten changes a second.
// A change within 100 ms of the last one published waits for the rest of
// that time and then publishes the newest position, so the views always end
// on the engine's latest value. (The controller follows the engine itself
// and sees every change.) Any object with a notifying "position" property
// can be followed: the engine, or a scripted stand-in.
class PlayerViewPosition : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject *engine READ engine WRITE setEngine NOTIFY engineChanged)
    Q_PROPERTY(qint64 position READ position NOTIFY positionChanged)

public:
    explicit PlayerViewPosition(QObject *parent = nullptr);

    static constexpr qint64 intervalMs = 100;

    QObject *engine() const { return m_engine; }
    void setEngine(QObject *engine);
    qint64 position() const { return m_position; }

Q_SIGNALS:
    void engineChanged();
    void positionChanged();

private Q_SLOTS:
    void onEnginePosition();

private:
    void publish();

    QPointer<QObject> m_engine;
    QMetaObject::Connection m_subscription;
    qint64 m_position = 0;
    qint64 m_lastPublishedAt = 0;
    bool m_published = false;
    ClockTimer m_pending;
};
