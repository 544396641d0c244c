/*
 * Turns a text, a title and a kind into one snack for the overlay host, or into a log line when no
 * host is registered. The titled forms first settle the kind, by words in the title unless the
 * caller gives one. All forms end in the show overload that takes options, which adds the colour,
 * icon and duration of that kind.
 */
#include "app/core/widgets/my_snack_bar.h"

#include "platform/debug_log.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

SnackAppearance SnackAppearance::of(AlertMode mode)
{
    // Accent colours of the kinds, and glyphs of the icon font: a check mark,
    // an error outline, a warning triangle, an information outline.
    switch (mode) {
    case AlertMode::success:
        return {QColor(0xFF4CAF50), QStringLiteral("\ue86c")};
    case AlertMode::error:
        return {QColor(0xFFF44336), QStringLiteral("\ue001")};
    case AlertMode::warning:
        return {QColor(0xFFFF9800), QStringLiteral("\uf083")};
    // Information leaves the switch for the return below, which also gives a value outside the
    // enum a defined look.
    case AlertMode::info:
        break;
    }
    return {QColor(0xFFD32F2F), QStringLiteral("\ue88f")};
}

AlertMode MySnackBar::modeFor(const QString &text)
{
    const QString t = text.trimmed();
    // A word matches anywhere in the text, also inside a longer word.
    const auto any = [&t](std::initializer_list<const char *> words) {
        for (const char *word : words) {
            if (t.contains(QString::fromUtf8(word)))
                return true;
        }
        return false;
    };
    // The order decides when several words occur: a text with both "خطا" and "ذخیره" is an error.
    if (any({"خطا"}))
        return AlertMode::error;
    if (any({"موفق", "تشکر", "ثبت شد", "ذخیره"}))
        return AlertMode::success;
    if (any({"صبر", "توجه"}))
        return AlertMode::warning;
    return AlertMode::info;
}

qint64 MySnackBar::defaultDurationMs(AlertMode mode)
{
    switch (mode) {
    case AlertMode::success:
        return 2000;
    case AlertMode::error:
    case AlertMode::warning:
        return 4000;
    case AlertMode::info:
        break;
    }
    return 3000;
}

void MySnackBar::showMessage(const QString &title, const QString &message, std::optional<AlertMode> mode)
{
    Options options;
    options.title = title;
    // Only the title is searched, not the message. The title "حذف شد" holds none of the words, so
    // without a given mode it is information and stays 3000 ms.
    options.mode = mode.value_or(modeFor(title));
    show(message, std::move(options));
}

void MySnackBar::showTitled(const QString &title, const QString &message)
{
    // Only over a screen: before the first one there is nothing to show it on.
    if (Router::instance().depth() == 0)
        return;
    Options options;
    // Taken from the title before the branch, so the kind stays the same when the title is shown
    // as the message.
    options.mode = modeFor(title);
    if (message.trimmed().isEmpty()) {
        show(title, std::move(options));
        return;
    }
    options.title = title;
    show(message, std::move(options));
}

void MySnackBar::show(const QString &message) { show(message, Options()); }

void MySnackBar::show(const QString &message, Options options)
{
    OverlayHost *host = locator().find<OverlayHost>();
    if (!host) {
        logInfo(QStringLiteral("[Snack] ") + (options.title.isEmpty() ? QString() : options.title + QStringLiteral(": "))
                + message);
        return;
    }
    const SnackAppearance look = SnackAppearance::of(options.mode);
    // A label without a callback, or a callback without a label, gives a plain snack: the label is
    // then sent empty and the callback is not passed on.
    const bool withAction = !options.actionLabel.isEmpty() && options.onAction;
    OverlayHost::Snack snack;
    snack.view = view;
    snack.properties = QVariantMap{
        {QStringLiteral("message"), message},
        {QStringLiteral("title"), options.title},
        {QStringLiteral("mode"), int(options.mode)},
        {QStringLiteral("accent"), look.accent},
        {QStringLiteral("icon"), look.icon},
        {QStringLiteral("actionLabel"), withAction ? options.actionLabel : QString()},
    };
    // A given duration wins over the mode's own, even when it is 0.
    snack.durationMs = options.durationMs.value_or(defaultDurationMs(options.mode));
    // Moved only now, after the test above has read the callback.
    if (withAction)
        snack.onAction = std::move(options.onAction);
    host->showSnack(std::move(snack));
}
