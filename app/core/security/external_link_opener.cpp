/*
 * Sends links out of the app and reports whether that worked. openExternalDownloadUrl adds a host
 * check in front of openSafeExternalUrl, which validates the link and then tries the opener
 * program, the URL launcher and the opener program once more, stopping at the first success.
 * openWithSystemOpener runs the program as a child process; its signal handlers and the waiting
 * coroutine share one OpenerOutcome. Refusals and failures end in show, which needs a registered
 * UserMessages to reach the user and otherwise logs.
 */
#include "app/core/security/external_link_opener.h"

#include "app/core/config/security_settings.h"
#include "app/core/security/safe_external_url.h"
#include "toolkit/async.h"
#include "platform/debug_log.h"

#include <QDesktopServices>
#include <QObject>
#include <QProcess>

#include <memory>

namespace {
const QString invalidLinkTitle = QStringLiteral("لینک نامعتبر");
const QString blockedLinkMessage = QStringLiteral("به دلایل امنیتی این لینک قابل باز شدن نیست.");
const QString errorTitle = QStringLiteral("خطا");
const QString openFailedMessage = QStringLiteral("باز کردن لینک انجام نشد.");
const QString invalidDownloadMessage = QStringLiteral("آدرس دانلود معتبر نیست.");

// The end of one opener run, which may come before anyone waits for it.
struct OpenerOutcome
{
    detail::CompletionSignal signal;
    bool succeeded = false;
    bool done() const { return signal.done; }
    void finish(bool ok)
    {
        // The first report wins; a later one can neither change the result nor complete the signal
        // twice.
        if (signal.done)
            return;
        succeeded = ok;
        signal.finish();
    }
};

// Takes the shared pointer by value so that the coroutine itself keeps the outcome alive while it
// waits, even after the caller has given up on a time-out.
QCoro::Task<> waitForOutcome(std::shared_ptr<OpenerOutcome> outcome)
{
    co_await outcome->signal.next();
}

void show(bool enabled, const QString &title, const QString &message)
{
    if (!enabled)
        return;
    if (UserMessages *messages = findSeam<UserMessages>())
        messages->showTitled(title, message);
    else
        logWarning(QStringLiteral("[Links] ") + title + QStringLiteral(": ") + message);
}

bool launch(const QUrl &url)
{
    // A registered launcher has the last word: if it returns false, Qt's handler is not tried in
    // its place.
    UrlLauncher *launcher = findSeam<UrlLauncher>();
    return launcher ? launcher->launch(url) : QDesktopServices::openUrl(url);
}
} // namespace

QString DesktopUrlLauncher::openerProgram() const { return SecuritySettings::systemOpenerProgram; }

bool DesktopUrlLauncher::launch(const QUrl &url) { return QDesktopServices::openUrl(url); }

QCoro::Task<bool> openWithSystemOpener(QUrl url)
{
    const UrlLauncher *launcher = findSeam<UrlLauncher>();
    const QString program = launcher ? launcher->openerProgram() : SecuritySettings::systemOpenerProgram;
    if (program.isEmpty() || !url.isValid())
        co_return false;

    // The process owns itself: it is deleted when it ends, and an opener
    // that keeps running is never killed.
    auto *process = new QProcess;
    // Shared with both handlers below, since the process may end long after a time-out has
    // finished this coroutine.
    auto outcome = std::make_shared<OpenerOutcome>();
    process->setProgram(program);
    // The URL is a single, fully encoded argument, so a space in its path arrives as %20 and
    // cannot split it in two.
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    // With all three streams on the null device the opener gets no input, and its output does not
    // pile up in a QProcess that nobody reads.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process,
                     [process, outcome](int exitCode, QProcess::ExitStatus status) {
                         outcome->finish(status == QProcess::NormalExit && exitCode == 0);
                         process->deleteLater();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, outcome](QProcess::ProcessError error) {
        // QProcess emits no finished signal after a failed start, so the result and the deletion
        // must both be handled here. A crash does emit finished, with CrashExit, and is left to
        // the handler above.
        if (error == QProcess::FailedToStart) {
            outcome->finish(false);
            process->deleteLater();
        }
    });
    // Started only after both connections exist, as a failed start may be reported at once.
    process->start();

    try {
        co_await withTimeout(waitForOutcome(outcome), SecuritySettings::systemOpenerWaitMs);
    } catch (const TimeoutException &) {
        // Some openers return only when the program they started exits.
        logInfo(QStringLiteral("[Links] opener still running; the link counts as handed over"));
        co_return true;
    }
    co_return outcome->succeeded;
}

QCoro::Task<bool> openSafeExternalUrl(QString text, bool showErrorSnackbar)
{
    const std::optional<QUrl> url = SafeExternalUrl::validate(text);
    if (!url) {
        show(showErrorSnackbar, invalidLinkTitle, blockedLinkMessage);
        co_return false;
    }
    if (co_await openWithSystemOpener(*url))
        co_return true;
    // Reached when the opener could not start, crashed or exited with a code other than 0; one
    // that is still running at the time-out has already counted as success.
    bool opened = launch(*url);
    if (!opened)
        opened = co_await openWithSystemOpener(*url);
    if (!opened)
        show(showErrorSnackbar, errorTitle, openFailedMessage);
    co_return opened;
}

QCoro::Task<bool> openExternalDownloadUrl(QString text, bool showErrorSnackbar)
{
    // Only a first filter: a link without a host, such as a file path, gets the download message
    // here, while scheme, port and allow-list are left to openSafeExternalUrl.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (url.isValid() && !url.host().isEmpty())
        co_return co_await openSafeExternalUrl(text, showErrorSnackbar);
    show(showErrorSnackbar, invalidLinkTitle, invalidDownloadMessage);
    co_return false;
}

