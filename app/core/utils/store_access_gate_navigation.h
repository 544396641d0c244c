#pragma once

#include "app/core/services/seams_session.h"

#include <QString>
#include <QVariantMap>

#include <functional>
#include <optional>

// The route arguments of the gate screen. With both options set (the only
// way the gate is opened) the gate, when no continuation waits for it,
// clears the whole stack before it opens `targetRoute`.
struct StoreAccessGateArgs
{
    QString targetRoute = QStringLiteral("/home");
    std::optional<QString> successMessage;
    bool clearStack = true;
    bool openByName = true;

    QVariantMap toMap() const;
    // Nothing unless `arguments` is a map holding a text "targetRoute".
    static std::optional<StoreAccessGateArgs> fromArguments(const QVariant &arguments);
};

// The start-up check of a signed-in store build: resolves silently to the
// full catalogue unless a Google sign-in left the gate pending, then
// re-applies the channel headers (reloading the channel's content when the
// resolution changed). Does nothing in a full build or while signed out.
QCoro::Task<> ensureStoreAccessResolved();

// The one road to home: every flow that ends at the home screen passes the
// store access gate first. In a store build whose Google sign-in left the
// gate pending, the gate screen replaces the whole stack and keeps the
// continuation until it is answered; otherwise the continuation runs at once.
//
// Registered in the service registry, under its own type and as the app's
// StoreAccessGate; the continuation waiting for the gate lives here, in
// memory only.
class StoreAccessGateNavigation : public StoreAccessGate, public StoreAccessFullResolution
{
public:
    // The route name the gate is opened under ("/" + this type name).
    static inline const QString gateScreen = QStringLiteral("StoreAccessGateScreen");

    // Returns at once; the resolution and the continuation run afterwards.
    void runAfterGate(std::function<void()> continuation, std::optional<QString> successMessage = std::nullopt);
    // Home through the gate: with `replaceAll` the whole stack is replaced;
    // without it the current route is, unless "/home" is current already.
    void goHome(bool replaceAll, std::optional<QString> successMessage);
    // A store build with a pending Google gate.
    static bool shouldShowGate();
    // Shows a non-empty message once the next frame is drawn, when a screen
    // is shown then.
    static void showSuccessMessage(std::optional<QString> message);

    // The continuation waiting for the gate; taking it empties the slot.
    std::function<void()> takePendingGateContinuation();
    bool hasPendingGateContinuation() const { return bool(pendingGateContinuation); }

    // StoreAccessGate
    QCoro::Task<> ensureStoreAccessResolved() override;
    void goHome(bool replaceAll) override { goHome(replaceAll, std::nullopt); }
    // StoreAccessFullResolution (the phone sign-in)
    QCoro::Task<> resolveStoreAccessAsFull() override;

private:
    std::function<void()> pendingGateContinuation;
};
