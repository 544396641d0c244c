#pragma once

#include "app/core/resources/alert_mode.h"
#include "app/core/services/seams_messages.h"

#include <QColor>
#include <QString>

#include <functional>
#include <optional>

// The look of one kind of snack message: its accent colour and its icon (a
// glyph of the app's icon font).
struct SnackAppearance
{
    QColor accent;
    QString icon;

    static SnackAppearance of(AlertMode mode);
};

// Snack messages: short notices at the bottom of the window, one at a time.
// A newer message replaces the one on screen; each goes away by itself
// after its duration, or when the user swipes it away. They are drawn by the
// overlay host registered in the service registry; without one they only
// reach the log.
class MySnackBar
{
public:
    // The view that draws a snack message.
    static inline const QString view = QStringLiteral("AppSnackContent");

    struct Options
    {
        QString title;
        AlertMode mode = defaultAlertMode;
        // Unset: the mode's own duration.
        std::optional<qint64> durationMs;
        // The action button shows only with both a label and a callback.
        QString actionLabel;
        std::function<void()> onAction;
    };

    // The kind a text names, tested on the trimmed text in this order: "خطا"
    // is an error; "موفق", "تشکر", "ثبت شد" or "ذخیره" a success; "صبر" or
    // "توجه" a warning; anything else information.
    static AlertMode modeFor(const QString &text);
    // 2 s for a success, 4 s for an error or a warning, 3 s for information.
    static qint64 defaultDurationMs(AlertMode mode);

    // The message under `title`, in `mode` or else the kind the title names.
    static void showMessage(const QString &title, const QString &message,
                            std::optional<AlertMode> mode = std::nullopt);
    // As showMessage, but only while a screen is shown; with a blank message
    // the title is shown as the message, without a title line.
    static void showTitled(const QString &title, const QString &message);
    // Shows one snack message.
    static void show(const QString &message, Options options);
    // The same with the default title (none) and mode (information).
    static void show(const QString &message);
};

// The registered UserMessages: the snack messages above.
class SnackUserMessages : public UserMessages
{
public:
    void showMessage(const QString &title, const QString &message) override
    {
        MySnackBar::showMessage(title, message);
    }
    void showTitled(const QString &title, const QString &message) override { MySnackBar::showTitled(title, message); }
};
