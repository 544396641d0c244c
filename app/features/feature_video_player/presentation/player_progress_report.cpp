/*
 * Samples the playing position and reports it to the service and the watch history. onPosition()
 * collects a sample per ten-second mark and starts reportIfDue(), which returns early unless
 * enough has played since the last report. m_reporting keeps reports from overlapping, and
 * m_content lets one that waited notice that the content has changed. After
 * restartBeforeItsMedia() positions are dropped until mediaOpened(), restart() or restore() lets
 * them in again.
 */
#include "app/features/feature_video_player/presentation/player_progress_report.h"

#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/services/seams_home.h"
#include "app/core/utils/record_json.h"
#include "app/features/feature_video_player/data/repository/video_player_repository.h"
#include "app/features/feature_video_player/presentation/player_page_context.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/json_value.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

#include <algorithm>
#include <utility>

namespace {
const QString vidTimeKey = QStringLiteral("vid_time");
const QString timestampKey = QStringLiteral("timestamp");

// Stands for a last report at second 0, which makes the first one due at the 30 s sample.
QVariantMap nothingSent() { return {{vidTimeKey, QStringLiteral("0")}, {timestampKey, QStringLiteral("0")}}; }

// A missing or unreadable value counts as 0, the same as nothing sent.
qint64 vidTimeOf(const QVariantMap &sample)
{
    bool ok = false;
    const qint64 n = sample.value(vidTimeKey).toString().toLongLong(&ok);
    return ok ? n : 0;
}

// The history entries with the title's entry updated in place (or
// appended).
QVariantList updatedHistory(QVariantList entries, const Video &title, qint64 position, qint64 duration, qint64 nowMs)
{
    const QString tag = title.tag.value_or(QString());
    for (QVariant &entry : entries) {
        // Entries that are not maps stay in the list untouched.
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        QVariantMap map = entry.toMap();
        if (map.value(QStringLiteral("tag")).toString() != tag)
            continue;
        map.insert(vidTimeKey, position);
        map.insert(QStringLiteral("vid_duration"), duration);
        map.insert(timestampKey, nowMs);
        // toMap() gave a copy, so the changed map has to be put back into the list.
        entry = map;
        return entries;
    }
    QVariantMap fresh;
    fresh.insert(vidTimeKey, position);
    fresh.insert(QStringLiteral("vid_duration"), duration);
    fresh.insert(QStringLiteral("tag"), tag);
    fresh.insert(QStringLiteral("vid_id"), title.id.value_or(QStringLiteral("0")));
    fresh.insert(QStringLiteral("image"), title.thumbnail_1x.value_or(QString()));
    fresh.insert(QStringLiteral("title"), title.title.value_or(QString()));
    entries.append(fresh);
    return entries;
}

QString compactJson(const QJsonValue &value)
{
    // A document holds an array or an object; any other value comes out as an empty object.
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
}
} // namespace

PlayerProgressReport::PlayerProgressReport(PlayerPageContext &page, QObject *parent)
    : QObject(parent), m_page(page), m_lastSent(nothingSent())
{
}

void PlayerProgressReport::onPosition(qint64 s)
{
    if (m_awaitingMedia)
        return;
    // The tenth second this position lands on, or one it passed since the
    // last position while playing: a busy event loop can take the engine's
    // position past a whole second, and that second's sample (with the
    // report it makes due) would be lost. A seek over it counts nothing.
    const std::optional<qint64> previous = std::exchange(m_lastSecond, s);
    qint64 mark = 0;
    // Going from 19 to 21, the step is 2 and 21 / 10 * 10 = 20 lies past 19, so 20 is sampled.
    // From 20 to 21 the mark 20 is not past 20 and nothing is added. From 12 to 45 the step is too
    // large, but a seek that lands exactly on 40 still counts through the first branch. Second 0
    // is never a mark.
    if (s > 0 && s % 10 == 0)
        mark = s;
    else if (previous && s > *previous && s - *previous <= maxPlayedStepSeconds && s / 10 * 10 > *previous)
        mark = s / 10 * 10;
    if (mark > 0) {
        const QString vidTime = QString::number(mark);
        if (m_samples.isEmpty() || m_samples.last().value(vidTimeKey) != vidTime) {
            m_samples.append({{vidTimeKey, vidTime}, {timestampKey, QString::number(Clock::instance().nowMs())}});
            // One sample per "vid_time": the first place keeps the last map.
            QList<QVariantMap> unique;
            // After a seek back, mark 10 can come again behind 10, 20, 30. Its new timestamp then
            // replaces the old one in first place, and 30 is the last sample again.
            for (const QVariantMap &sample : std::as_const(m_samples)) {
                const QString key = sample.value(vidTimeKey).toString();
                auto it = std::find_if(unique.begin(), unique.end(), [&key](const QVariantMap &m) {
                    return m.value(vidTimeKey).toString() == key;
                });
                if (it == unique.end())
                    unique.append(sample);
                else
                    *it = sample;
            }
            m_samples = unique;
        }
    }
    // Asked at each position, not just at a new sample, so a mark reached during a running report
    // is looked at again once that report ends.
    if (!m_samples.isEmpty() && !m_reporting)
        startDetached(reportIfDue(), QStringLiteral("progress report"));
}

void PlayerProgressReport::restart()
{
    m_awaitingMedia = false;
    // m_reporting is left as it is: a report still running for the old content holds back the new
    // content's first one until it ends.
    ++m_content;
    m_samples.clear();
    m_lastSecond.reset();
    m_lastSent = nothingSent();
    m_failedReportAt.reset();
}

void PlayerProgressReport::restartBeforeItsMedia()
{
    restart();
    // Has to follow restart(), which clears the flag.
    m_awaitingMedia = true;
}

void PlayerProgressReport::mediaOpened()
{
    m_awaitingMedia = false;
    // The first position of the opened media then has no predecessor and cannot pass for a short
    // step from the old media's place.
    m_lastSecond.reset();
}

void PlayerProgressReport::restore(const Snapshot &snapshot)
{
    m_awaitingMedia = false;
    // Moves on instead of back, so even a report begun before the switch no longer changes the
    // restored m_lastSent.
    ++m_content;
    m_samples = snapshot.samples;
    m_lastSent = snapshot.lastSent;
}

QCoro::Task<> PlayerProgressReport::reportIfDue()
{
    if (m_reporting || m_samples.isEmpty())
        co_return;
    const QVariantMap newestSample = m_samples.last();
    const qint64 newest = vidTimeOf(newestSample);
    const qint64 last = vidTimeOf(m_lastSent);
    if (newest < last + 30)
        co_return;
    // After a failure at 60 each further position would try again at once; this waits for the
    // sample at 70.
    if (m_failedReportAt && *m_failedReportAt == newest)
        co_return;
    const Video title = m_page.content.reportedTitle();
    const QString tag = title.tag.value_or(QString());
    if (tag.isEmpty())
        co_return;
    QPointer<PlayerProgressReport> self(this);
    // Set before the first co_await, so positions that arrive meanwhile start no second report.
    m_reporting = true;
    const quint64 content = m_content;

    std::shared_ptr<VideoPlayerUseCase> useCase = m_page.useCase;
    // With no use case from either place nothing is sent and the report counts as failed, yet the
    // history is still written.
    if (!useCase && locator().isRegistered<VideoPlayerUseCase>())
        useCase = locator().getShared<VideoPlayerUseCase>();
    // A copy, because onPosition() may change m_samples during the wait. It holds all samples
    // since the content began, as a successful report does not clear them.
    const QList<QVariantMap> samples = m_samples;
    const QStringList tagList = title.tag_data.value_or(QStringList());
    std::optional<qint64> duration;
    if (m_page.marks.knownDurationMs > 0)
        duration = m_page.marks.knownDurationMs / 1000;
    // The history entry is written even when the page closes while the
    // report is on its way (the user left just after the mark): it keeps
    // what it needs from the page here.
    std::shared_ptr<DictionaryDataBaseHelper> records = m_page.records;
    // The history takes the engine's position now, not the sampled mark, so a mark of 60 may be
    // stored as 61.
    const qint64 position = m_page.engine.positionSeconds();
    const qint64 mediaDuration = m_page.engineDurationMs() / 1000;
    bool reported = false;
    try {
        if (useCase) {
            co_await useCase->sendViewStatus(tag, samples, tagList, duration);
            reported = true;
        }
    } catch (...) {
        debugLog(QStringLiteral("🎬 [Playback] progress report failed: ") + describeException(std::current_exception()));
    }

    // The watch history follows the position whatever the service said, so
    // continue-watching goes on while the service is down.
    if (records) {
        try {
            const QList<QVariantMap> rows =
                co_await records->getQuery(DictionaryDataBaseHelper::tblHistory, QStringLiteral("tag"), tag);
            QVariantList entries;
            if (!rows.isEmpty()) {
                const std::optional<QVariant> decoded =
                    JsonValue::decode(rows.first().value(QStringLiteral("data")).toString().toUtf8());
                // Throwing skips addHistory(), so a row that cannot be read as a list is not
                // overwritten.
                if (!decoded || decoded->typeId() != QMetaType::QVariantList)
                    throw JsonTypeError(QStringLiteral("history is not a list"));
                entries = decoded->toList();
            }
            entries = updatedHistory(entries, title, position, mediaDuration, Clock::instance().nowMs());
            const QString videoJson = compactJson(title.toJson());
            const QString dataJson = compactJson(QJsonArray::fromVariantList(entries));
            co_await records->addHistory(tag, videoJson, dataJson);
            if (SavedRowsRefresh *home = locator().find<SavedRowsRefresh>())
                home->hasDataInLocalStorage();
        } catch (...) {
            debugLog(QStringLiteral("🎬 [Playback] watch history not updated: ")
                     + describeException(std::current_exception()));
        }
    }
    // Since the first co_await only locals were used; members are touched from here on, so the
    // object must still exist.
    if (!self)
        co_return;
    // Cleared before the content check, since otherwise a change of content would block all later
    // reports.
    m_reporting = false;
    // The content changed while the report was on its way (the next
    // episode started): its samples count afresh and this report's mark is
    // not theirs.
    if (content != m_content)
        co_return;
    if (reported) {
        // Takes the sample captured at the start, not the newest one now: if 70 came in while 60
        // was being sent, 60 is recorded and the next report is due at 90.
        m_lastSent = {{vidTimeKey, newestSample.value(vidTimeKey)}, {timestampKey, newestSample.value(timestampKey)}};
        m_failedReportAt.reset();
    } else {
        m_failedReportAt = newest;
    }
}
