#pragma once

#include "app/core/services/seams_messages.h"

#include <QString>
#include <QUrl>
#include <QCoro/QCoroTask>

// How links leave the app on this desktop: the system opener program from
// the security settings, then the windowing system's URL handler. Registered
// as the app's UrlLauncher. Messages about refused or failed links go to the
// registered UserMessages, else to the log.
class DesktopUrlLauncher : public UrlLauncher
{
public:
    QString openerProgram() const override;
    bool launch(const QUrl &url) override;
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
