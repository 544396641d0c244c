#pragma once

#include "platform/media_engine.h"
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
    // A new engine made with `options` (the custom ad's, a second engine
    // beside the page's). Engines that take no options answer create().
    virtual PlayerEngine *createWith(const MediaEngineOptions &options)
    {
        Q_UNUSED(options);
        return create();
    }
};

// The libmpv engine with the player's creation settings.
class MediaEngineFactory : public PlayerEngineFactory
{
public:
    PlayerEngine *create() override;
    PlayerEngine *createWith(const MediaEngineOptions &options) override;
};

// The custom ad's engine: the engine's defaults except a 10 MiB demuxer
// buffer, with error-level logging and the demuxer's protocol whitelist.
MediaEngineOptions adEngineOptions();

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
