#pragma once

#include "app/core/models/watch_party_model.h"
#include "app/core/services/seams_watch_party.h"

#include <QString>
#include <QCoro/QCoroTask>

#include <optional>

// The ways into a watch party: the entry sheet of one title, the home sheet,
// the join page and the links, all ending in the lobby.

// The views the dialogs are drawn with.
inline const QString watchPartyEntrySheetView = QStringLiteral("WatchPartyEntrySheet");
inline const QString watchPartyHomeSheetView = QStringLiteral("WatchPartyHomeSheet");
inline const QString guestControlsDialogView = QStringLiteral("GuestControlsDialog");

// Opens the entry sheet of a title (create a room, or join by code);
// finishes when the sheet closes. Nothing opens without a screen to stand on.
QCoro::Task<> showWatchPartyEntrySheet(QString contentId, QString contentType, QString title,
                                       bool initialPublic = false);
// The home's entry: signed out, a note and the sign-in screen; otherwise the
// home sheet.
void openWatchPartyFromHome(std::optional<WatchPartyModel> activeParty = std::nullopt);
// Opens the home sheet; finishes when it closes.
QCoro::Task<> openWatchPartyHomeSheet(std::optional<WatchPartyModel> activeParty);
// Asks the host whether guests may control playback; false when the dialog
// closes without an answer.
QCoro::Task<bool> showGuestControlsPrompt();

// The pages the entries lead to.
void openWatchPartyLobby(const std::optional<WatchPartyModel> &party);
void openWatchPartyJoinPage();
void openWatchPartyEventsPage();
// Replaces the navigation stack with the home page, where a title is chosen.
void openHomeToChooseTitle();

// The seams the entries fill for the home, the title page and the links.
class WatchPartyEntrySeams : public WatchPartyHomeEntry, public WatchPartyEntrySheet, public WatchPartyLinkJoin
{
public:
    void openWatchPartyFromHome(std::optional<WatchPartyModel> activeParty) override;
    void showWatchPartyEntrySheet(QString contentId, QString contentType, QString title, bool initialPublic) override;
    QCoro::Task<bool> joinParty(QString code) override;
    QCoro::Task<bool> joinPartyById(QString id) override;
};
