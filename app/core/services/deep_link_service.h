#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QCoro/QCoroTask>

// Links opened from outside (the command line, a later start of the
// program): each is offered to the link steps in order (the app's own links,
// the payment returns, the Google sign-in redirect, the party invitations)
// until one takes it. A link that none takes is dropped without a word.
class DeepLinkService
{
public:
    // Subscribes to AppLinks once a run; links that came before (the first
    // start's command line) are delivered now.
    static void start();
    // The root wrapper's start after its first frame. The started flag keeps
    // a second wrapper from starting again; a failed start clears it.
    static void bootstrap();
    // True when a step took the link.
    static bool dispatch(const QUrl &url);
    // Party invitations: "<app scheme>://party/<code>" or "/party/event/<id>",
    // and the same paths under any host of the app's scheme; a link of
    // another scheme only over https on one of the service's own hosts.
    static bool handlePartyLink(const QUrl &url);

    // Joins the party, then opens its lobby; without a party, the join page
    // with the code, or the events page.
    static QCoro::Task<> openPartyByCode(QString code);
    static QCoro::Task<> openPartyEvent(QString eventId);
};

// The link's path segments, each decoded on its own: an encoded "/" stays
// inside its segment.
QStringList decodedPathSegments(const QUrl &url);

// The scheme the Google sign-in redirect comes back on (a setting).
QString googleRedirectScheme();
// The link is the Google sign-in redirect: the redirect scheme, and the path
// exactly "/oauth2callback".
bool isGoogleSignInRedirect(const QUrl &url);
