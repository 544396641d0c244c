#pragma once

#include <QUrl>

// Links opened from outside (the command line, a later start of the
// program): each is offered to the link steps in order, the notification
// links, the payment returns, the sign-in redirect, until one takes it. A
// step whose part is not in the app is skipped.
class DeepLinkService
{
public:
    // Takes the links from AppLinks once the first frame is out.
    static void start();
    // True when a step took the link.
    static bool dispatch(const QUrl &url);
};

// The scheme the Google sign-in redirect comes back on (a setting).
QString googleRedirectScheme();
// The link is the Google sign-in redirect: the redirect scheme, and the path
// exactly "/oauth2callback".
bool isGoogleSignInRedirect(const QUrl &url);
