/*
 * Limits how often an engine's position reaches the views: a change at least 100 ms after the last
 * publish goes out at once, an earlier one arms m_pending for the remainder, and both paths end in
 * publish(), which reads the property afresh.
 */
#include "app/features/feature_video_player/presentation/player_view_position.h"

#include "platform/clock.h"

#include <QMetaProperty>

PlayerViewPosition::PlayerViewPosition(QObject *parent) : QObject(parent) {}

void PlayerViewPosition::setEngine(QObject *engine)
{
    if (m_engine == engine)
        return;
    disconnect(m_subscription);
    m_pending.stop();
    m_engine = engine;
    m_published = false;
    if (engine) {
        const QMetaObject *type = engine->metaObject();
        const int index = type->indexOfProperty("position");
        const QMetaMethod slot = metaObject()->method(metaObject()->indexOfSlot("onEnginePosition()"));
        if (index >= 0 && type->property(index).hasNotifySignal())
            m_subscription = connect(engine, type->property(index).notifySignal(), this, slot);
    }
    Q_EMIT engineChanged();
    publish();
}

void PlayerViewPosition::onEnginePosition()
{
    if (m_pending.isActive())
        return;
    const qint64 since = Clock::instance().nowMs() - m_lastPublishedAt;
    if (!m_published || since >= intervalMs) {
        publish();
        return;
    }
    // With 30 ms elapsed the timer runs for 70 ms. Changes arriving meanwhile return early above,
    // which loses nothing because publish() reads the newest value when it fires.
    m_pending.start(intervalMs - since, [this] { publish(); });
}

void PlayerViewPosition::publish()
{
    m_pending.stop();
    m_lastPublishedAt = Clock::instance().nowMs();
    m_published = true;
    const qint64 next = m_engine ? m_engine->property("position").toLongLong() : 0;
    if (next == m_position)
        return;
    m_position = next;
    Q_EMIT positionChanged();
}
