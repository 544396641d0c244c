#pragma once

#include <QCoro/QCoroTask>

// Every key of the default key-value store removed; completes when the empty
// store is on disk (or the write failed, which is logged).
QCoro::Task<> eraseLocalStorage();

// The one sign-out of the app (the account page, the home settings): the push
// token detached, the channel refresh and MQTT stopped, the v2 session
// cleared, the store erased, and the whole stack replaced by the splash,
// which starts the app's start-up path again. A step that fails is logged and
// the rest still run, so the app never stays half signed out.
QCoro::Task<> signOutAndRestart();
