#pragma once

#include "app/core/routes/app_routes.h"
#include "tests/support/fake_dialog_presenter.h"
#include "tests/support/player_test_doubles.h"
#include "tests/support/sandbox_session.h"
#include "tests/support/test_services.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"

#include <memory>

// Where the party screens' tests start each function: the demo profile
// signed in to the sandbox, the messages and dialogs written down instead of
// shown, the app's routes with the home page open, and no controller left
// from an earlier function. end() takes it all down again.
struct PartyScreenWorld
{
    SandboxApi api;
    std::shared_ptr<RecordedMessages> messages;
    std::shared_ptr<FakeDialogPresenter> dialogs;

    void begin()
    {
        api.start();
        api.signIn();
        messages = putSeam<UserMessages>(std::make_shared<RecordedMessages>());
        dialogs = putSeam<DialogPresenter>(std::make_shared<FakeDialogPresenter>());
        Router::instance().resetForTest();
        registerAppRoutes(Router::instance());
        Router::instance().toNamed(AppRoutes::home);
        ControllerRegistry::instance().clear();
    }
    void end()
    {
        ControllerRegistry::instance().clear();
        Router::instance().resetForTest();
        api.stop();
    }
};
