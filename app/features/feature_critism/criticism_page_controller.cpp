/*
 * Takes feedback text from the form, sends it through the page's sender and reports by snack bar.
 * The invokable entry starts the coroutine detached, so QML does not wait for it. The coroutine
 * refuses empty text, awaits the answer, reads it as text and emits the closing signal only on
 * acceptance.
 */
#include "app/features/feature_critism/criticism_page_controller.h"

#include "app/core/widgets/my_snack_bar.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"

#include <QPointer>

namespace {
void showSnack(const QString &title, const QString &message, AlertMode mode)
{
    MySnackBar::Options options;
    options.title = title;
    options.mode = mode;
    MySnackBar::show(message, options);
}
} // namespace

CriticismPageController::CriticismPageController(QObject *parent)
    : PageController(parent), m_sender(HttpClient())
{
}

QCoro::Task<bool> CriticismPageController::submit(QString text)
{
    if (text.isEmpty()) {
        showSnack(QStringLiteral("خطا"), QStringLiteral("لطفا چیزی بنویسید"), AlertMode::error);
        co_return false;
    }
    showSnack(QStringLiteral("صبر کنید"), QStringLiteral("لطفا صبر کنید..."), AlertMode::info);
    // The page can be destroyed while the request is awaited, so this guarded pointer is tested
    // before the page is touched again.
    QPointer<CriticismPageController> self(this);
    QString body;
    try {
        QCoro::Task<HttpResponse> request = m_sender.send(text);
        const HttpResponse response = co_await std::move(request);
        body = response.data.toString();
        // When the decoded data gives no text, the raw bytes are read as UTF-8 instead.
        if (body.isEmpty())
            body = QString::fromUtf8(response.body);
    } catch (...) {
        // Nothing more is shown; the text stays in the form.
        debugLog(QStringLiteral("[Feedback] send failed: ") + describeException(std::current_exception()));
        co_return false;
    }
    // An answer that arrives after the page is gone counts as not accepted.
    if (!self || !isCriticismAccepted(body))
        co_return false;
    showSnack(QStringLiteral("تشکر از شما"),
              QStringLiteral("با تشکر از شما ما در مسیر توسعه بهترین اپلیکیشن از شما می‌باشیم"), AlertMode::success);
    Q_EMIT self->accepted();
    co_return true;
}

void CriticismPageController::requestSubmit(const QString &text)
{
    startDetached(submit(text), QStringLiteral("[Feedback] send"));
}
