#pragma once

#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

#include <functional>

// How links leave the app, replaceable by tests: the opener program, the
// desktop URL launcher and the place user-visible messages go.
struct ExternalLinkHooks
{
    // The command that receives the link as its only argument.
    QString openerProgram;
    // Opens a link in an external application; answers whether it did.
    // Default: the desktop services of the windowing system.
    std::function<bool(const QUrl &)> urlLauncher;
    // Shows a titled message to the user. Default: the debug log.
    std::function<void(const QString &title, const QString &message)> showMessage;

    static ExternalLinkHooks &instance();
    void reset();
};

// Hands `url` to the operating system's opener, never through a shell; true
// when the opener exits with code 0.
QCoro::Task<bool> openWithSystemOpener(QUrl url);

// Opens a link outside the app when the link allow-list accepts it; refusals
// and failures show a message when `showErrorSnackbar` is set.
QCoro::Task<bool> openSafeExternalUrl(QString text, bool showErrorSnackbar = true);

// As openSafeExternalUrl for download links, which must at least be URLs
// with a host.
QCoro::Task<bool> openExternalDownloadUrl(QString text, bool showErrorSnackbar = true);
