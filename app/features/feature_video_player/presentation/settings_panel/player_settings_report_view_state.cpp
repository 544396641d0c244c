/*
 * Collects the problems a viewer ticks and sends them one after another as playback reports.
 * Ticking changes a list of keys and the rows are built anew from it, so that list, not the model,
 * is the state that counts. The send reads the stored playback session, then awaits one service
 * call per key and stops at the first refusal. The sending flag is raised before the first await
 * and lowered after the last, which keeps a second send out in between. The page may be destroyed
 * during an await, so a guarded pointer is tested before its members are touched again.
 */
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_report_view_state.h"

#include "app/core/api/v2_playback_service.h"
#include "app/core/services/seams_messages.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_report_diagnostics.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QPointer>

namespace {
const QString reportTitle = QStringLiteral("گزارش");

void tellReportOutcome(const QString &message)
{
    // Where no message service is found the text is dropped and the caller carries on.
    if (UserMessages *messages = findSeam<UserMessages>())
        messages->showMessage(reportTitle, message);
}
} // namespace

const QList<PlayerReportCategory> &playerReportCategories()
{
    // Built once, on the first call, so the returned reference stays valid for later callers.
    static const QList<PlayerReportCategory> categories = {
        {QStringLiteral("video_not_playing"), QStringLiteral("ویدیو پخش نمی‌شود")},
        {QStringLiteral("buffering"), QStringLiteral("فیلم گیر می‌کند")},
        {QStringLiteral("low_quality"), QStringLiteral("کیفیت مشکل دارد")},
        {QStringLiteral("speed_issue"), QStringLiteral("سرعت پخش کار نمی‌کند")},
        {QStringLiteral("subtitle_missing"), QStringLiteral("زیرنویس نمایش داده نمی‌شود")},
        {QStringLiteral("subtitle_sync"), QStringLiteral("زیرنویس عقب/جلو است")},
        {QStringLiteral("subtitle_encoding"), QStringLiteral("زیرنویس ناخواناست")},
        {QStringLiteral("audio_issue"), QStringLiteral("صدا مشکل دارد")},
        {QStringLiteral("wrong_dub"), QStringLiteral("دوبله اشتباه است")},
        {QStringLiteral("aspect_ratio"), QStringLiteral("ابعاد تصویر مشکل دارد")},
        {QStringLiteral("wrong_episode"), QStringLiteral("قسمت اشتباه است")},
        {QStringLiteral("other"), QStringLiteral("مشکل دیگر")},
    };
    return categories;
}

QString serverReportCategory(const QString &key)
{
    static const QStringList own = {QStringLiteral("video_not_playing"), QStringLiteral("audio_issue"),
                                    QStringLiteral("subtitle_issue"),    QStringLiteral("low_quality"),
                                    QStringLiteral("wrong_episode"),     QStringLiteral("other")};
    // These pass unchanged, among them "subtitle_issue", which no row of the page uses.
    if (own.contains(key))
        return key;
    if (key == QLatin1String("subtitle_missing") || key == QLatin1String("subtitle_sync")
        || key == QLatin1String("subtitle_encoding"))
        return QStringLiteral("subtitle_issue");
    if (key == QLatin1String("wrong_dub"))
        return QStringLiteral("audio_issue");
    // Reached by "buffering", "speed_issue" and "aspect_ratio", and by a key that is not known
    // here.
    return QStringLiteral("other");
}

PlayerSettingsReportViewState::PlayerSettingsReportViewState(QObject *parent) : PlayerSettingsPageState(0, parent)
{
    // Fills the rows at once, so the model has its categories before anything is ticked.
    rebuild();
}

void PlayerSettingsReportViewState::setNote(const QString &note)
{
    // An unchanged note emits nothing, so a two-way binding from QML settles instead of echoing.
    if (m_note == note)
        return;
    m_note = note;
    Q_EMIT noteChanged();
}

void PlayerSettingsReportViewState::rebuild()
{
    QList<PlayerSettingsChoice> rows;
    for (const PlayerReportCategory &category : playerReportCategories()) {
        PlayerSettingsChoice row;
        row.value = category.key;
        row.label = category.label;
        row.selected = m_chosen.contains(category.key);
        rows << row;
    }
    m_categories.setChoices(rows);
    Q_EMIT changed();
}

void PlayerSettingsReportViewState::toggle(const QString &key)
{
    // removeOne tells whether the key was there, so one call both tests and unticks. A key ticked
    // again goes to the end: from a, b, toggling a twice gives b, a.
    if (!m_chosen.removeOne(key))
        m_chosen << key;
    rebuild();
}

void PlayerSettingsReportViewState::setSending(bool sending)
{
    if (m_sending == sending)
        return;
    m_sending = sending;
    Q_EMIT sendingChanged();
}

void PlayerSettingsReportViewState::_send()
{
    if (!m_sending)
        startDetached(send(), QStringLiteral("problem report"));
}

QCoro::Task<> PlayerSettingsReportViewState::send()
{
    if (m_chosen.isEmpty()) {
        tellReportOutcome(QStringLiteral("حداقل یک مورد را انتخاب کنید"));
        co_return;
    }
    // send() is public and can be reached without _send(), so it tests the flag itself.
    if (m_sending)
        co_return;
    QPointer<PlayerSettingsReportViewState> self(this);
    setSending(true);
    // Starts as false so that a missing service or an empty session counts as not sent.
    bool allSent = false;
    try {
        V2PlaybackService *playback = locator().find<V2PlaybackService>();
        const std::optional<QString> session = playback ? playback->storedSessionId() : std::nullopt;
        if (session && !session->isEmpty()) {
            // A copy, because toggle() can change m_chosen while a report is awaited.
            const QStringList keys = m_chosen;
            // A note of blanks alone adds nothing; otherwise it goes in as typed, so "late"
            // becomes " | user_note: late".
            const QString userNote = m_note.trimmed().isEmpty() ? QString() : QStringLiteral(" | user_note: ") + m_note;
            allSent = true;
            for (const QString &key : keys) {
                // The host and its engine are looked up anew for each report, as either may have
                // changed during the previous await.
                QPointer<PlayerSettingsHostState> panel = host();
                const QString note = reportDiagnostics(panel ? panel->engine() : nullptr, settings(), display(), key)
                                     + userNote;
                // The diagnostics get the page's finer key and the service the coarser one:
                // "subtitle_sync" goes out under "subtitle_issue".
                const QString category = serverReportCategory(key);
                const QString sessionId = *session;
                const bool sent = co_await playback->reportProblem(category, note, sessionId);
                if (!self)
                    co_return;
                if (!sent) {
                    allSent = false;
                    break;
                }
            }
        }
    } catch (...) {
        allSent = false;
        debugLog(QStringLiteral("⚠️ [Playback] problem report failed: ") + describeException(std::current_exception()));
    }
    if (!self)
        co_return;
    // Lowered before the outcome is looked at, so that a failed send can be tried again.
    setSending(false);
    if (!allSent)
        co_return;
    tellReportOutcome(QStringLiteral("ممنون، گزارش شما ارسال شد"));
    if (host())
        host()->_closeAll();
}
