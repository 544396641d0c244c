#pragma once

#include "platform/player_engine.h"

#include <QObject>
#include <QtQml/qqml.h>

// Makes the media engine of a player page. The app registers the libmpv one;
// tests register one that hands out scriptable engines.
class PlayerEngineFactory
{
public:
    virtual ~PlayerEngineFactory() = default;
    // A new engine (after the library is initialised); throws
    // PlayerEngineError when the library refuses.
    virtual PlayerEngine *create() = 0;
};

// The libmpv engine with the player's creation settings.
class MediaEngineFactory : public PlayerEngineFactory
{
public:
    PlayerEngine *create() override;
};

// The picture of one player page: what its VideoSurface renders.
class VideoPlayerViewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the player page's controller.")
    Q_PROPERTY(PlayerEngine *engine READ engine CONSTANT)

public:
    explicit VideoPlayerViewController(PlayerEngine *engine, QObject *parent = nullptr)
        : QObject(parent), m_engine(engine)
    {
    }
    PlayerEngine *engine() const { return m_engine; }

private:
    PlayerEngine *m_engine;
};
