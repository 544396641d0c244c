#pragma once

#include <QCoro/QCoroTask>

class QQuickView;

namespace lunaveo {
// The App library's entry point: prepares the process, loads the environment,
// shows the application in `view` and starts the start-up body without
// awaiting it. Returns at once; the sequence runs on the event loop.
void main(QQuickView *view);

// The entry sequence itself; completes when the application is shown.
QCoro::Task<> runEntry(QQuickView *view);

// The environment step; never fails.
QCoro::Task<> loadStartupEnvironment();

// Loads ".env", else ".env.example", into the process environment.
void loadDotEnvFiles();
}
