#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

// Links opened from outside (the command line, a later start of the
// program): each is offered to the link steps in order (the app's own links,
// the payment returns, the Google sign-in redirect, the party invitations)
// until one takes it. A link that none takes is dropped without a word.
class DeepLinkService
{
public:
    // Subscribes the steps to AppLinks for the run (DeepLinkSubscription);
    // links that came before (the first start's command line) are delivered
    // now. Nothing while the run has no subscription to hold.
    static void start();
    // The root wrapper's start after its first frame (once a run).
    static void bootstrap();
    // True when a step took the link.
    static bool dispatch(const QUrl &url);
    // Party invitations: "<app scheme>://party/<code>" or "/party/event/<id>",
    // and the same paths under any host of the app's scheme; a link of
    // another scheme only over https on one of the service's own hosts.
    static bool handlePartyLink(const QUrl &url);
};

// What the link steps keep for the run, registered with the run state: their
// subscription to AppLinks, which ends with this object, and whether the root
// wrapper started them (a failed start clears it, so a second wrapper tries
// again).
class DeepLinkSubscription
{
public:
    DeepLinkSubscription() = default;
    ~DeepLinkSubscription();
    DeepLinkSubscription(const DeepLinkSubscription &) = delete;
    DeepLinkSubscription &operator=(const DeepLinkSubscription &) = delete;

    void start();
    void bootstrap();

private:
    QMetaObject::Connection m_connection;
    bool m_bootstrapped = false;
};

// The scheme the Google sign-in redirect comes back on (a setting).
QString googleRedirectScheme();
// The link is the Google sign-in redirect: the redirect scheme, and the path
// exactly "/oauth2callback".
bool isGoogleSignInRedirect(const QUrl &url);
