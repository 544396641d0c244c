/*
 * Decides whether to offer a jump back to where a title was left, and carries out the viewer's
 * answer. loadResumePoint fills the resume second from the history table, and beginWatching then
 * reads the stored dismissal and the party state, so its answer is only right after the load or a
 * setResumeAt. From there the playing and position reports raise the card, which ends in a seek, a
 * dismissal or a plain withdrawal. The flags for shown, applied and dismissed keep it from coming
 * back on every report.
 */
#include "app/features/feature_video_player/presentation/player_resume_prompt.h"

#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/services/local_store.h"
#include "app/core/utils/record_json.h"
#include "app/features/feature_video_player/domain/player_engine_steps.h"
#include "app/features/feature_video_player/presentation/player_page_context.h"
#include "app/features/feature_video_player/presentation/player_party_rules.h"
#include "platform/debug_log.h"
#include "platform/json_value.h"
#include "toolkit/async.h"

#include <QPointer>

PlayerResumePrompt::PlayerResumePrompt(PlayerPageContext &page, QObject *parent) : QObject(parent), m_page(page) {}

QString PlayerResumePrompt::dismissedKey() const
{
    // A title without a tag uses the literal "null", so all such titles share the key
    // "resume_dismissed_null".
    const std::optional<Video> &video = m_page.content.currentVideo;
    const QString tag = video && video->tag ? *video->tag : QStringLiteral("null");
    return QStringLiteral("resume_dismissed_") + tag;
}

bool PlayerResumePrompt::due() const
{
    // The threshold itself is excluded: a title left at 30 seconds is not offered, one left at 31
    // is.
    return !m_skipResume && m_resumeAtSec > resumeThresholdSec && !m_applied && !m_dismissed;
}

QCoro::Task<> PlayerResumePrompt::loadResumePoint()
{
    // A copy, because the page may move to another video while the query is awaited.
    const std::optional<Video> current = m_page.content.currentVideo;
    const QString tag = current && current->tag ? *current->tag : QString();
    auto records = m_page.records;
    if (tag.isEmpty() || !records)
        co_return;
    QPointer<PlayerResumePrompt> self(this);
    const QList<QVariantMap> rows =
        co_await records->getQuery(DictionaryDataBaseHelper::tblHistory, QStringLiteral("tag"), tag);
    // The prompt can be deleted during the query; past this point members are used again.
    if (!self)
        co_return;
    const auto lastSessionTime = [this] {
        const std::optional<Video> &video = m_page.content.currentVideo;
        bool ok = false;
        const int value = video && video->last_session_time ? video->last_session_time->toInt(&ok) : 0;
        return ok ? value : 0;
    };
    if (rows.isEmpty()) {
        m_resumeAtSec = 0;
        co_return;
    }
    // A row this version cannot read counts as no history: the title starts
    // from the stored last position, else 0, and the next progress report
    // writes the row anew.
    try {
        const std::optional<QVariant> parsed =
            JsonValue::decode(rows.first().value(QStringLiteral("data")).toString().toUtf8());
        const QVariant decoded = parsed.value_or(QVariant());
        if (decoded.typeId() != QMetaType::QVariantList)
            throw JsonTypeError(QStringLiteral("history is not a list"));
        const QVariantList list = decoded.toList();
        // A row holding an empty list falls back to the last session time, while a title with no
        // row at all starts at 0.
        if (list.isEmpty()) {
            m_history.clear();
            m_historyLast.clear();
            m_resumeAtSec = lastSessionTime();
            co_return;
        }
        const QVariant last = list.last();
        if (last.typeId() != QMetaType::QVariantMap)
            throw JsonTypeError(QStringLiteral("history entry is not an object"));
        const QVariant vidTime = last.toMap().value(QStringLiteral("vid_time"));
        bool ok = false;
        // Both the number 95 and the text "95" give 95. The type check below is still needed,
        // because QVariant would also convert a boolean or a fraction such as 95.5 to a whole
        // number.
        const qint64 seconds = vidTime.typeId() == QMetaType::QString ? vidTime.toString().toLongLong(&ok)
                                                                       : vidTime.toLongLong(&ok);
        if (!ok || !(vidTime.typeId() == QMetaType::LongLong || vidTime.typeId() == QMetaType::Int
                     || vidTime.typeId() == QMetaType::QString))
            throw JsonTypeError(QStringLiteral("history entry has no whole vid_time"));
        // Assigned only after every check has passed, so a bad entry cannot leave the history and
        // the resume second out of step.
        m_history = list;
        m_historyLast = last.toMap();
        m_resumeAtSec = int(seconds);
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("🎬 [Playback] unreadable history for %1, starting without it: %2")
                     .arg(tag, QString::fromUtf8(error.what())));
        m_history.clear();
        m_historyLast.clear();
        m_resumeAtSec = lastSessionTime();
    }
}

bool PlayerResumePrompt::beginWatching()
{
    m_dismissed = isBooleanTrue(localStoreRead(dismissedKey()));
    m_skipResume = isPartyPlayback(m_page.content.arguments);
    return due();
}

void PlayerResumePrompt::onPlaying(bool playing)
{
    if (playing && !m_promptShown && !m_applied && !m_dismissed)
        show();
}

void PlayerResumePrompt::onPosition(qint64 seconds, bool newSecond)
{
    if (!m_promptShown && seconds > 0 && due())
        show();
    // With a dismissed point at 600, second 600 keeps the dismissal and 601 clears it, in memory
    // and in the store. newSecond limits the work to one check a second.
    if (newSecond && m_dismissed && m_resumeAtSec > resumeThresholdSec && m_resumeAtSec < seconds) {
        m_dismissed = false;
        startDetached(localStoreWrite(dismissedKey(), false));
    }
}

void PlayerResumePrompt::show()
{
    // Stays set after the card closes, so later reports do not reopen it until rearm. The target
    // is copied so that the offered position holds even if setResumeAt is called meanwhile.
    m_promptShown = true;
    m_showResumeButton = true;
    m_resumeTargetSec = m_resumeAtSec;
    Q_EMIT changed();
}

void PlayerResumePrompt::withdraw()
{
    if (!m_showResumeButton)
        return;
    m_showResumeButton = false;
    Q_EMIT changed();
}

void PlayerResumePrompt::resumePlayback()
{
    // Returns with the card and its target untouched, so the guest can try again.
    if (isSpeedLockedByWatchParty()) {
        showHostOnlySeekNotice();
        return;
    }
    // Seconds become milliseconds, 95 giving 95000, and are widened first because an int would
    // overflow beyond 2147483 seconds. Without an engine the card closes but m_applied stays
    // false.
    if (m_resumeTargetSec > 0 && m_page.engine.existing()) {
        startDetached(safeSeek(m_page.engine.existing(), qint64(m_resumeTargetSec) * 1000), QStringLiteral("resume seek"));
        m_applied = true;
    }
    m_showResumeButton = false;
    m_resumeTargetSec = 0;
    Q_EMIT changed();
}

void PlayerResumePrompt::hide()
{
    startDetached(localStoreWrite(dismissedKey(), true));
    m_showResumeButton = false;
    m_resumeTargetSec = 0;
    Q_EMIT changed();
}
