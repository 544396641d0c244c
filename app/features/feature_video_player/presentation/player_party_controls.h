/*
 * Declares the player's implementation of the interface through which the watch party reads the
 * engine, seeks, shows rates and notices, sets the volume and disposes the player's controllers;
 * it holds no state of its own.
 */
#pragma once

#include "app/core/services/seams_player.h"

// The player page as the watch party drives it (see PartyPlayerControls).
class PlayerPartyControls : public PartyPlayerControls
{
public:
    PlayerEngine *registeredPlayer() override;
    QCoro::Task<bool> safeSeek(QPointer<PlayerEngine> engine, qint64 positionMs) override;
    void showHostOnlySeekNotice() override;
    void showPartyRate(double rate) override;
    void refreshPlayerControllerViews() override;
    void setSettingsVolume(double volume) override;
    QString playbackFailureMessage(std::exception_ptr error) override;
    void disposePlayerControllersAfterFrame() override;
};
