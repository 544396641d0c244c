#pragma once

#include <QString>
#include <QCoro/QCoroTask>

// A party invitation followed from a link (an app link or a notification's
// action): joins the party through the watch party's seam, then opens its
// lobby; without a party, the join page with the code, or the events page.
QCoro::Task<> openPartyByCode(QString code);
QCoro::Task<> openPartyEvent(QString eventId);
