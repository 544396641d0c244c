#pragma once

#include "app/core/services/seams_messages.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/test_services.h"
#include "toolkit/controller_registry.h"

#include <QPointer>
#include <QStringList>

// Engines for the player page without libmpv; the last one made is kept, and
// each reports `durationMs` when it is set.
class FakeEngineFactory : public PlayerEngineFactory
{
public:
    QPointer<FakePlayerEngine> last;
    qint64 durationMs = 0;
    PlayerEngine *create() override
    {
        auto *engine = new FakePlayerEngine;
        if (durationMs > 0)
            engine->reportDurationMs(durationMs);
        last = engine;
        return engine;
    }
};

// The messages the page would show, as "title: message".
class RecordedMessages : public UserMessages
{
public:
    QStringList shown;
    void showMessage(const QString &title, const QString &message) override { shown << title + QStringLiteral(": ") + message; }
    void showTitled(const QString &title, const QString &message) override { shown << title + QStringLiteral(": ") + message; }
};

// Each player test starts from an empty in-memory store (containers too),
// no controllers and the core services.
inline void startPlayerTestWorld()
{
    KeyValueStore::instance().resetForTest();
    KeyValueStore::instance().initInMemory();
    KeyValueStore::resetContainersForTest();
    ControllerRegistry::instance().clear();
    installCoreServices();
}
