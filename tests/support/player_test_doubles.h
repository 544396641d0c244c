#pragma once

#include "app/core/services/seams.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "platform/key_value_store.h"
#include "tests/support/fake_player_engine.h"
#include "tests/support/test_services.h"
#include "toolkit/controller_registry.h"

#include <QStringList>

// Engines for the player page without libmpv.
class FakeEngineFactory : public PlayerEngineFactory
{
public:
    PlayerEngine *create() override { return new FakePlayerEngine; }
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
