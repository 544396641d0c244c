/*
 * Shows the app's dialogs through the overlay host and turns their answers into typed results. The
 * helper classes and pickImageFile look up the registered DialogPresenter on each call, pass it a
 * view name with a property map and read the QVariant that comes back. OverlayDialogPresenter
 * forwards such calls to the OverlayHost found in the service registry. Without a presenter or
 * host, calls do nothing or give an empty answer, so callers can't tell that case from a dismissed
 * dialog.
 */
#include "app/core/widgets/app_dialogs.h"

#include "toolkit/async.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QUrl>

namespace {
OverlayHost *overlayHost() { return locator().find<OverlayHost>(); }

// A dialog needs a screen to stand on.
bool screenShown() { return Router::instance().depth() > 0; }
} // namespace

// Without a host the answer is an invalid QVariant, which the callers below read as "not
// confirmed" or "nothing chosen".
QCoro::Task<QVariant> OverlayDialogPresenter::showDialog(QString dialog, QVariantMap properties)
{
    OverlayHost *host = overlayHost();
    if (!host)
        co_return QVariant();
    co_return co_await host->showDialog(std::move(dialog), std::move(properties));
}

bool OverlayDialogPresenter::isDialogOrSheetOpen() const
{
    const OverlayHost *host = overlayHost();
    return host && host->hasOpenDialog();
}

void OverlayDialogPresenter::closeTopDialog()
{
    if (OverlayHost *host = overlayHost())
        host->closeTop();
}

void GeneralDialog::show(const QString &title, const QString &message, const QString &confirmLabel,
                         std::function<void()> onConfirm)
{
    DialogPresenter *presenter = findSeam<DialogPresenter>();
    if (!presenter)
        return;
    const QVariantMap properties{{QStringLiteral("title"), title},
                                 {QStringLiteral("message"), message},
                                 {QStringLiteral("confirmLabel"), confirmLabel}};
    // The task and the callback are passed as parameters, not captured: parameters live in the
    // coroutine's frame, while the lambda object is gone after this statement, long before the
    // user answers.
    startDetached(
        [](QCoro::Task<QVariant> answer, std::function<void()> confirmed) -> QCoro::Task<> {
            // Any answer other than "confirm", an invalid one included, drops the callback. An
            // empty callback is allowed.
            if ((co_await std::move(answer)).toString() == confirmAnswer && confirmed)
                confirmed();
        }(presenter->showDialog(view, properties), std::move(onConfirm)),
        QStringLiteral("[Dialogs] confirmation"));
}

// Stays suspended as long as the dialog is open, so awaiting it before the work it covers would
// hold that work back until something calls hide().
QCoro::Task<> LoadingUtils::show()
{
    DialogPresenter *presenter = findSeam<DialogPresenter>();
    if (!presenter)
        co_return;
    co_await presenter->showDialog(view, {});
}

void LoadingUtils::hide()
{
    if (DialogPresenter *presenter = findSeam<DialogPresenter>())
        presenter->closeTopDialog();
}

QCoro::Task<std::optional<QString>> ImageSourceChooser::show()
{
    DialogPresenter *presenter = findSeam<DialogPresenter>();
    if (!presenter || !screenShown())
        co_return std::nullopt;
    // Only the gallery: a desktop has no camera to take the picture with.
    QVariantMap properties;
    properties.insert(QStringLiteral("cameraEnabled"), false);
    const QVariant answer = co_await presenter->showDialog(view, properties);
    const QString source = answer.toString();
    // Only the two known names pass; any other answer counts as a dismissal.
    if (source == gallery || source == camera)
        co_return source;
    co_return std::nullopt;
}

FileDialogKinds FileDialogKinds::pictures()
{
    return {QStringLiteral("انتخاب تصویر"), QStringLiteral("تصویرها"),
            {QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp"),
             QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("heic")}};
}

QVariantMap FileDialogKinds::dialogProperties() const
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    QVariantMap properties;
    properties.insert(QStringLiteral("title"), title);
    properties.insert(QStringLiteral("nameFilters"),
                      QStringList{filterName + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')')});
    return properties;
}

QCoro::Task<std::optional<QString>> pickImageFile(FileDialogKinds kinds)
{
    DialogPresenter *presenter = findSeam<DialogPresenter>();
    if (!presenter || !screenShown())
        co_return std::nullopt;
    const QVariantMap properties = kinds.dialogProperties();
    const QVariant answer = co_await presenter->showDialog(imageFilePickerView, properties);
    const QUrl url = answer.toUrl();
    // A cancelled dialog gives an empty URL, which is not a local file, so this one test covers
    // both cancelling and remote addresses.
    if (!url.isLocalFile())
        co_return std::nullopt;
    co_return url.toLocalFile();
}
