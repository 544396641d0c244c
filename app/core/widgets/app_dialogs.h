#pragma once

#include "app/core/services/seams_messages.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class OverlayHost;

// The registered DialogPresenter: the dialogs of the overlay host.
class OverlayDialogPresenter : public DialogPresenter
{
public:
    QCoro::Task<QVariant> showDialog(QString dialog, QVariantMap properties) override;
    bool isDialogOrSheetOpen() const override;
    void closeTopDialog() override;
};

// The red confirmation dialog: "انصراف" and a tap outside close it; the
// confirm button closes it and then runs `onConfirm`.
class GeneralDialog
{
public:
    static inline const QString view = QStringLiteral("GeneralDialog");
    static inline const QString confirmAnswer = QStringLiteral("confirm");

    // Returns at once.
    static void show(const QString &title, const QString &message, const QString &confirmLabel,
                     std::function<void()> onConfirm);
};

// The blocking loading dialog: a progress ring that a tap outside does not
// close. LoadingUtils holds no state; screens keep one to call it.
class LoadingUtils
{
public:
    static inline const QString view = QStringLiteral("LoadingDialog");

    // Completes when the dialog is closed (hide()).
    static QCoro::Task<> show();
    // Closes the dialog on top.
    static void hide();
};

// Asks where a picture comes from. This desktop build offers only the
// gallery (the desktop's picture files).
class ImageSourceChooser
{
public:
    static inline const QString view = QStringLiteral("ImageSourceChooser");
    static inline const QString gallery = QStringLiteral("gallery");
    static inline const QString camera = QStringLiteral("camera");

    // "gallery" or "camera"; nothing when the chooser was dismissed or no
    // screen is shown to ask over.
    static QCoro::Task<std::optional<QString>> show();
};

// What the desktop's file dialog offers: its title, the name of the filter
// and the file extensions it shows (without the dot).
struct FileDialogKinds
{
    QString title;
    QString filterName;
    QStringList extensions;

    // Picture files, the dialog's default.
    static FileDialogKinds pictures();
    // The dialog's properties: "title" and "nameFilters".
    QVariantMap dialogProperties() const;
};

// The desktop's file dialog for one file of `kinds`: its local path, or
// nothing when the user cancelled or no screen is shown.
QCoro::Task<std::optional<QString>> pickImageFile(FileDialogKinds kinds = FileDialogKinds::pictures());
inline const QString imageFilePickerView = QStringLiteral("ImageFilePicker");
