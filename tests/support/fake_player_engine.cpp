/*
 * Acts as a media engine without media: a command is logged, then the matching state is reported
 * at once through the base class. Commands and property writes are recorded before any failure
 * check, so refused ones show up too; property reads are not recorded. Without the native player,
 * the playback, volume and track selection commands are logged but report nothing, while open,
 * adding a subtitle and property access throw.
 */
#include "tests/support/fake_player_engine.h"

#include <coroutine>

namespace {
// An await that is never resumed: the operation never completes.
struct Never
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<>) const noexcept {}
    void await_resume() const noexcept {}
};
}

FakePlayerEngine::FakePlayerEngine(QObject *parent) : PlayerEngine(parent) {}

// Nothing keeps the suspended handle, so nobody can resume this task and whoever awaits it waits
// for good.
QCoro::Task<> FakePlayerEngine::never() { co_await Never{}; }

QCoro::Task<> FakePlayerEngine::open(QString url, bool play)
{
    // The two-string arg() fills both places in one pass, so a URL containing "%20" or "%2" is not
    // altered.
    m_calls.append(QStringLiteral("open %1 %2").arg(url, play ? QStringLiteral("play") : QStringLiteral("paused")));
    // Thrown inside a coroutine, the error is kept in the task and surfaces where the caller
    // awaits it.
    if (!m_native)
        throw PlayerEngineError(QStringLiteral("the player has no native player"));
    m_url = url;
    // Reported before playing, so a listener that reacts to playing finds the new media at its
    // start and not completed.
    reportCompleted(false);
    reportPosition(0);
    reportPlaying(play);
    co_return;
}

QCoro::Task<> FakePlayerEngine::play()
{
    m_calls.append(QStringLiteral("play"));
    if (m_native)
        reportPlaying(true);
    co_return;
}

QCoro::Task<> FakePlayerEngine::pause()
{
    m_calls.append(QStringLiteral("pause"));
    // A hung pause is logged but leaves the playing state as it was.
    if (m_hangPause)
        return never();
    if (m_native)
        reportPlaying(false);
    // pause() returns tasks and is no coroutine itself, so an empty coroutine supplies the
    // finished task.
    return []() -> QCoro::Task<> { co_return; }();
}

// The log shows "play" or "pause", depending on the state at the time of the call.
QCoro::Task<> FakePlayerEngine::playOrPause() { return playing() ? pause() : play(); }

QCoro::Task<> FakePlayerEngine::seek(qint64 positionMs)
{
    m_calls.append(QStringLiteral("seek %1").arg(positionMs));
    // seek(-500) is logged as "seek -500" but reports 0; there is no upper limit at the duration.
    if (m_native)
        reportPosition(qMax<qint64>(0, positionMs));
    co_return;
}

QCoro::Task<> FakePlayerEngine::setRate(double rate)
{
    m_calls.append(QStringLiteral("rate %1").arg(rate));
    if (m_native)
        reportRate(rate);
    co_return;
}

QCoro::Task<> FakePlayerEngine::setVolume(double volume)
{
    m_calls.append(QStringLiteral("volume %1").arg(volume));
    // Only the latest volume is held: setting 30 and then 130 during a hold gives one report, 100,
    // when it ends.
    if (m_holdVolume)
        m_heldVolume = qBound(0.0, volume, 100.0);
    else if (m_native)
        reportVolume(qBound(0.0, volume, 100.0));
    co_return;
}

void FakePlayerEngine::holdVolumeReports(bool on)
{
    m_holdVolume = on;
    if (!on && m_heldVolume && m_native)
        reportVolume(*m_heldVolume);
    // Cleared in both directions, so starting a hold also forgets a value kept by an earlier one.
    m_heldVolume.reset();
}

QCoro::Task<> FakePlayerEngine::selectVideoTrack(PlayerTrack track)
{
    m_calls.append(QStringLiteral("vid ") + track.id);
    if (m_native) {
        // Starts from the current selection so that the audio and subtitle choices survive; the
        // other two selectors work the same way.
        PlayerSelectedTracks selected = selectedTracks();
        selected.video = track;
        reportSelectedTracks(selected);
    }
    co_return;
}

QCoro::Task<> FakePlayerEngine::selectAudioTrack(PlayerTrack track)
{
    m_calls.append(QStringLiteral("aid ") + track.id);
    if (m_native) {
        PlayerSelectedTracks selected = selectedTracks();
        selected.audio = track;
        reportSelectedTracks(selected);
    }
    co_return;
}

QCoro::Task<> FakePlayerEngine::selectSubtitleTrack(PlayerTrack track)
{
    m_calls.append(QStringLiteral("sid ") + track.id);
    if (m_native) {
        PlayerSelectedTracks selected = selectedTracks();
        selected.subtitle = track;
        reportSelectedTracks(selected);
    }
    co_return;
}

QCoro::Task<PlayerTrack> FakePlayerEngine::addDataSubtitleTrack(QString text, QString title, QString language)
{
    m_calls.append(QStringLiteral("sub-add ") + title);
    if (!m_native)
        throw PlayerEngineError(QStringLiteral("the player has no native player"));
    const PlayerTrack track{QString::number(m_nextSubtitleId++), title, language, true};
    m_dataSubtitles.insert(track.id, text);
    PlayerTracks lists = tracks();
    // The first subtitle added to an empty list gives auto, no, "100"; the next one appends "101".
    // The new track is listed but not selected.
    if (lists.subtitle.isEmpty())
        lists.subtitle = {PlayerTrack::autoTrack(), PlayerTrack::noTrack()};
    lists.subtitle.append(track);
    reportTracks(lists);
    co_return track;
}

QCoro::Task<> FakePlayerEngine::stop()
{
    m_calls.append(QStringLiteral("stop"));
    if (m_hangStop)
        return never();
    if (m_native) {
        reportPlaying(false);
        reportPosition(0);
        reportDuration(0);
    }
    return []() -> QCoro::Task<> { co_return; }();
}

QCoro::Task<> FakePlayerEngine::dispose()
{
    m_calls.append(QStringLiteral("dispose"));
    m_native = false;
    reportPlaying(false);
    co_return;
}

QCoro::Task<> FakePlayerEngine::writeProperty(QString name, QString value)
{
    m_writes.append(Write{name, value});
    if (!m_native)
        throw PlayerEngineError(QStringLiteral("the player has no native player"));
    if (m_failing.contains(name))
        throw PlayerEngineError(m_failing.value(name));
    // Reached only by accepted writes, so after a refused one readProperty() still has the earlier
    // value once the fault is gone.
    m_values.insert(name, value);
    co_return;
}

QCoro::Task<QVariant> FakePlayerEngine::readProperty(QString name)
{
    if (!m_native)
        throw PlayerEngineError(QStringLiteral("the player has no native player"));
    if (m_failing.contains(name))
        throw PlayerEngineError(m_failing.value(name));
    // A name that was never set gives an invalid QVariant, not an error.
    const QVariant value = m_values.value(name);
    co_return value;
}

void FakePlayerEngine::reportTrackLists(const QList<PlayerTrack> &audio, const QList<PlayerTrack> &subtitle,
                                        const QList<PlayerTrack> &video)
{
    const QList<PlayerTrack> pseudo = {PlayerTrack::autoTrack(), PlayerTrack::noTrack()};
    // PlayerTracks takes video first, unlike the parameters here.
    reportTracks(PlayerTracks{pseudo + video, pseudo + audio, pseudo + subtitle});
}

void FakePlayerEngine::clearRecords()
{
    // Only the two logs are emptied; faults, property values and added subtitles stay.
    m_calls.clear();
    m_writes.clear();
}
