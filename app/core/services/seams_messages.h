#pragma once

// The seams of dialogs, messages and links to the desktop.
// What a seam is, and findSeam: seams.h.

#include "app/core/services/seams.h"

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>
#include <QCoro/QCoroTask>

// Shows the app's modal dialogs over the current screen and knows which are
// open. Filled by the overlay host. While none is registered no dialog can
// be shown: callers take their answer for "no context".
//
// A dialog is a QML type of the app that fills the window, takes the given
// properties (and, when it has one, the screen behind as `backdrop`) and
// closes itself by emitting answered(answer).
class DialogPresenter
{
public:
    static constexpr const char *seamName = "DialogPresenter";
    virtual ~DialogPresenter() = default;
    // Shows `dialog` (a QML type of the app) with `properties` and completes
    // with the answer it was closed with; an invalid QVariant when it was
    // dismissed (a tap on the barrier, or closeTopDialog()).
    virtual QCoro::Task<QVariant> showDialog(QString dialog, QVariantMap properties) = 0;
    // A dialog or a bottom sheet is open.
    virtual bool isDialogOrSheetOpen() const = 0;
    // Dismisses the dialog on top, if any.
    virtual void closeTopDialog() = 0;
};

// Messages shown to the user at the bottom of the window. Filled by the
// snack messages.
class UserMessages
{
public:
    static constexpr const char *seamName = "UserMessages";
    virtual ~UserMessages() = default;
    // The message under its title, in the kind the title names; shown even
    // while no screen is.
    virtual void showMessage(const QString &title, const QString &message) = 0;
    // The same, only while a screen is shown; an empty message shows the
    // title alone.
    virtual void showTitled(const QString &title, const QString &message) = 0;
};

// Hands a link to the desktop: the system opener program, then the desktop's
// URL launcher. Registered with the core services.
class UrlLauncher
{
public:
    static constexpr const char *seamName = "UrlLauncher";
    virtual ~UrlLauncher() = default;
    // The program that receives a link as its only argument.
    virtual QString openerProgram() const = 0;
    // Opens a link in an external application; answers whether it did.
    virtual bool launch(const QUrl &url) = 0;
};
