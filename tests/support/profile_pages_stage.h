#pragma once

#include "tests/support/sandbox_session.h"

#include <QString>

// The profile pages against the sandbox, as their integration tests share
// them: start() makes a fresh sandbox app in v2 mode, signed in with the demo
// account's first profile, with an empty controller registry and router;
// stop() ends it.
class ProfilePagesStage
{
public:
    void start();
    void stop();

    // The snack message shown last, as "<title>: <message>".
    static QString snackShown();

    SandboxApi &api() { return m_api; }

private:
    SandboxApi m_api;
};
