#pragma once

#include "toolkit/page_controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

// The page of a party link ("/watch-party/watch/<id>"): it makes the party
// current, prepares its inline playback and hands over to the lobby, where
// the title plays. It shows only a progress ring meanwhile; after a failure
// it says so and closes.
class WatchPartyWatchPageState : public PageController
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit WatchPartyWatchPageState(QObject *parent = nullptr);

    QString partyId() const { return m_partyId; }

    // Runs once, after the page's first frame.
    QCoro::Task<> _openParty();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    // Closes this page while it is the one shown.
    void closePage();

    QString m_partyId;
    bool m_opened = false;
};
