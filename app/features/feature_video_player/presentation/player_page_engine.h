#pragma once

#include "platform/player_engine.h"

#include <QObject>
#include <QPointer>

class VideoPlayerViewController;

// The media engine of one player page and its picture. The engine is made on
// first use by the registered factory and outlives the page until its
// shutdown has finished; one that was never shut down starts its shutdown
// when the page goes.
class PlayerPageEngine
{
public:
    PlayerPageEngine() = default;
    PlayerPageEngine(const PlayerPageEngine &) = delete;
    PlayerPageEngine &operator=(const PlayerPageEngine &) = delete;
    ~PlayerPageEngine();

    // The engine, made on first read (throws when the library cannot be
    // used; the next read tries again).
    PlayerEngine *engine();
    // The engine when it has been made, else nullptr.
    PlayerEngine *existing() const { return m_engine; }
    bool hasEngine() const { return m_engine != nullptr; }
    // The engine's position in whole seconds (0 without one).
    qint64 positionSeconds() const { return m_engine ? m_engine->position() / 1000 : 0; }
    // The picture over the engine, made on first read with `parent`.
    VideoPlayerViewController *view(QObject *parent);
    // Starts the engine's shutdown (once) without waiting for it.
    void shutDown();

private:
    QPointer<PlayerEngine> m_engine;
    VideoPlayerViewController *m_view = nullptr;
    bool m_shutDown = false;
};
