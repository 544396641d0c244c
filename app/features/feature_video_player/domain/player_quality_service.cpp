/*
 * Builds the quality menu from the manifest or the direct links and carries out a switch.
 * changeQuality() lets one change through at a time and hands it to _applyQuality(), which opens
 * another link if the choice has one, else tries the HLS ways and then the engine's video tracks.
 * Position and play state are read once at the start and passed down, so that each way can restore
 * them. Page and engine may vanish during a wait, so their pointers are tested again before
 * further use.
 */
#include "app/features/feature_video_player/domain/player_quality_service.h"

#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_video_player/domain/player_engine_steps.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/mpv_properties.h"
#include "platform/player_engine.h"
#include "toolkit/service_registry.h"

#include <algorithm>

QString PlayerQualityService::normalizeLabel(const QString &raw) { return normalizeQualityLabel(raw); }

// --- options ----------------------------------------------------------------

QList<QualityOption> PlayerQualityService::legacyOptions(const PlayerQualityTarget &target)
{
    // An episode's links replace the title's as a whole: even if all of them are empty, the
    // title's are not consulted.
    std::optional<QualityLinks> links = target.episodeLinks();
    if (!links)
        links = target.titleLinks();
    if (!links)
        return {};
    const std::pair<const std::optional<QString> *, std::pair<const char *, const char *>> table[] = {
        {&links->quality_4320, {"4K", "4320p"}},    {&links->quality_2160, {"2160p", "2160p"}},
        {&links->quality_1440, {"1440p", "1440p"}}, {&links->quality_1080, {"1080p", "1080p"}},
        {&links->quality_720, {"720p", "720p"}},    {&links->quality_480, {"480p", "480p"}},
        {&links->quality_360, {"360p", "360p"}},    {&links->quality_240, {"240p", "240p"}}};
    QList<QualityOption> options;
    // Missing and empty links give no entry. The order of the rows becomes the menu's order, which
    // pickVariant() may use as a ranking.
    for (const auto &[link, names] : table)
        if (*link && !(*link)->isEmpty())
            options << QualityOption{QString::fromLatin1(names.first), **link, QString::fromLatin1(names.second)};
    return options;
}

QList<QualityOption> PlayerQualityService::qualityOptions(const PlayerQualityTarget &target)
{
    const std::optional<PlaybackManifest> manifest = target.qualityManifest();
    // A manifest that names qualities wins over direct links; one with an empty list is passed
    // over.
    if (manifest && !manifest->qualities.isEmpty()) {
        QStringList kept;
        for (const QString &quality : manifest->qualities) {
            const QString label = normalizeLabel(quality);
            // Auto is dropped here because one such entry is put at the front below, whether or
            // not the manifest lists it.
            if (label.isEmpty() || label.trimmed().toLower() == QLatin1String("auto")
                || label.trimmed() == QStringLiteral("خودکار"))
                continue;
            // Labels are compared after normalizing, so "1080" and "1080p" leave a single "1080p",
            // at the place of the first.
            if (std::any_of(kept.cbegin(), kept.cend(),
                            [&label](const QString &k) { return k.compare(label, Qt::CaseInsensitive) == 0; }))
                continue;
            kept << label;
        }
        // All entries share the manifest's stream. When that stream is already playing,
        // _applyQuality() finds no other address to open and changes the quality inside the stream
        // instead.
        QList<QualityOption> options{QualityOption{QStringLiteral("Auto"), manifest->streamUrl, std::nullopt}};
        for (const QString &label : std::as_const(kept))
            options << QualityOption{label, manifest->streamUrl, std::nullopt};
        return options;
    }
    const QList<QualityOption> legacy = legacyOptions(target);
    if (!legacy.isEmpty())
        return legacy;
    // The menu is never empty. The empty address keeps this entry from being taken as a link to
    // switch to.
    return {QualityOption{QStringLiteral("Auto"), QString(), std::nullopt}};
}

// --- switching --------------------------------------------------------------

QCoro::Task<bool> PlayerQualityService::changeQuality(QString label, QPointer<PlayerQualityTarget> target,
                                                      QPointer<PlayerEngine> engine)
{
    // There is no suspension between this test and setting the flag, so a second call on the same
    // thread cannot slip in between.
    if (m_busy)
        co_return false;
    m_busy = true;
    // The exception is held until the flag is cleared; if it left directly, the flag would stay
    // set and later changes would all be turned down.
    std::exception_ptr failure;
    bool result = false;
    try {
        result = co_await _applyQuality(label, target, engine);
    } catch (...) {
        failure = std::current_exception();
    }
    m_busy = false;
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<bool> PlayerQualityService::_applyQuality(QString label, QPointer<PlayerQualityTarget> target,
                                                      QPointer<PlayerEngine> engine)
{
    if (!target || !engine)
        co_return false;
    const QString chosen = normalizeLabel(label);
    // These are read before the first wait, since reopening the stream or changing the track can
    // alter them.
    const qint64 positionMs = engine->position();
    const bool playing = engine->playing();
    const QString currentUrl = target->streamUrl();
    const std::optional<PlaybackManifest> manifest = target->qualityManifest();
    const QList<QualityOption> options = qualityOptions(*target);
    int notAuto = 0;
    for (const QualityOption &o : options)
        notAuto += HlsVariantPlaylistService::isAutoLabel(o.label) ? 0 : 1;
    // With one real quality at most, as in "Auto" alone or "Auto" and "720p", there is nothing to
    // switch: the label is taken and the engine left alone.
    if (notAuto <= 1 && options.size() <= 2) {
        target->setQualityLabel(chosen);
        co_return true;
    }
    std::optional<QualityOption> swap;
    for (const QualityOption &o : options) {
        if (HlsVariantPlaylistService::sameQuality(o.label, chosen) && o.url && !o.url->isEmpty()) {
            swap = o;
            break;
        }
    }
    // The new address must be set before the reopen, which is given no URL and so opens the page's
    // current one. Positions go over in whole seconds: 83900 ms becomes 83.
    if (swap && *swap->url != currentUrl) {
        target->setStreamUrl(*swap->url);
        target->setQualityLabel(chosen);
        co_await target->reopenStream(playing, positionMs / 1000, std::nullopt);
    } else {
        const QString streamUrl = manifest && !manifest->streamUrl.isEmpty() ? manifest->streamUrl : currentUrl;
        // Either sign is enough, so a stream without a manifest is still recognized by its
        // address.
        const bool hls = (manifest && manifest->streamType.toLower() == QLatin1String("hls"))
                         || streamUrl.contains(QLatin1String(".m3u8"), Qt::CaseInsensitive);
        bool applied = false;
        if (hls)
            applied = co_await _applyHlsQuality(chosen, streamUrl, target, engine, positionMs, playing);
        if (!target)
            co_return false;
        // Reached for streams that are not HLS and also when the HLS ways failed. The target is
        // tested first because a false answer can also mean that the page has gone.
        if (!applied)
            applied = co_await _applyTrackQuality(chosen, engine, positionMs, playing);
        if (!target)
            co_return false;
        if (!applied) {
            // Choosing the quality already shown counts as success, with no message.
            if (HlsVariantPlaylistService::sameQuality(target->qualityLabel(), chosen))
                co_return true;
            MySnackBar::showMessage(QStringLiteral("کیفیت"), QStringLiteral("این کیفیت برای این ویدیو قابل تغییر نیست"),
                                    AlertMode::error);
            co_return false;
        }
        // The label changes only after a way has worked, so a failed change leaves the old one
        // showing.
        target->setQualityLabel(chosen);
    }
    MySnackBar::showMessage(QStringLiteral("کیفیت"), QStringLiteral("کیفیت به ") + chosen + QStringLiteral(" تغییر یافت"));
    co_return true;
}

QCoro::Task<bool> PlayerQualityService::_applyHlsQuality(QString label, QString url,
                                                         QPointer<PlayerQualityTarget> target,
                                                         QPointer<PlayerEngine> engine, qint64 positionMs, bool playing)
{
    auto playlists = locator().getShared<HlsVariantPlaylistService>();
    const QList<HlsVariant> variants = co_await playlists->variantsFor(url);
    // A single variant offers no choice, and an empty list is also what a failed fetch gives.
    if (variants.size() < 2 || !target || !engine)
        co_return false;
    QStringList menu;
    for (const QualityOption &o : qualityOptions(*target))
        if (!HlsVariantPlaylistService::isAutoLabel(o.label))
            menu << o.label;
    const std::optional<HlsVariant> variant = HlsVariantPlaylistService::pickVariant(variants, label, menu);
    if (!variant)
        co_return false;
    debugLog(QStringLiteral("🎬 [Quality] HLS target: %1 → %2p @ %3bps (edition %4)")
                 .arg(label, variant->height ? QString::number(*variant->height) : QStringLiteral("?"))
                 .arg(variant->bandwidth)
                 .arg(variant->index));
    // Three ways follow, from the least to the most disruptive: an edition switch keeps the stream
    // open, a bitrate cap reopens the same playlist, and the last opens the variant's own
    // playlist.
    const HlsVariant picked = *variant;
    const bool edition = co_await _selectEdition(picked, engine, positionMs, playing);
    if (edition)
        co_return true;
    if (!target || !engine)
        co_return false;
    // A bandwidth of 0 means the playlist stated none, so there is no value to cap with.
    if (picked.bandwidth > 0) {
        const QString capName = QStringLiteral("hls-bitrate");
        const QString capValue = QString::number(picked.bandwidth);
        const bool capped = co_await setMpvProperty(engine, capName, capValue);
        if (!target || !engine)
            co_return false;
        if (capped && !url.isEmpty()) {
            // The playlist's address is passed explicitly, since the cap chooses among its
            // variants and is applied when the stream is opened; the property must therefore be
            // set before this reopen.
            const std::optional<QString> sameUrl = url;
            co_await target->reopenStream(playing, positionMs / 1000, sameUrl);
            // A variant without a stated height passes at once, unverified. If the expected height
            // does not show, the next way is tried.
            const bool shown = co_await _waitForHeight(engine, picked.height);
            if (shown)
                co_return true;
        }
    }
    if (!target || !engine)
        co_return false;
    // When every variant takes its sound from a separate playlist, opening one by itself would
    // play without sound, so this way is refused.
    const bool someOwnAudio =
        std::any_of(variants.cbegin(), variants.cend(), [](const HlsVariant &v) { return !v.hasExternalAudio; });
    if (someOwnAudio && !picked.uri.isEmpty()) {
        const std::optional<QString> variantUrl = picked.uri.toString();
        co_await target->reopenStream(playing, positionMs / 1000, variantUrl);
        // The wait only gives the picture time to appear and logs a mismatch; the change counts as
        // done either way.
        co_await _waitForHeight(engine, picked.height);
        co_return true;
    }
    co_return false;
}

QCoro::Task<bool> PlayerQualityService::_selectEdition(HlsVariant variant, QPointer<PlayerEngine> engine,
                                                       qint64 positionMs, bool playing)
{
    if (!engine)
        co_return false;
    bool ok = false;
    const QString editionsName = QStringLiteral("editions");
    const QString currentName = QStringLiteral("current-edition");
    const QString editionsText = co_await getMpvProperty(engine, editionsName);
    const int editions = editionsText.trimmed().toInt(&ok);
    // Text that is not a number fails `ok`. Editions count from 0 like the variant's index, so
    // with 4 editions index 3 is the last that fits.
    if (!ok || editions <= 1 || variant.index >= editions || !engine)
        co_return false;
    const QString want = QString::number(variant.index);
    const QString currentText = co_await getMpvProperty(engine, currentName);
    const QString current = currentText.trimmed();
    bool changed = false;
    if (current != want) {
        const QString editionName = QStringLiteral("edition");
        // The answer to the write is ignored: reading the current edition back, for up to 2 s,
        // decides whether the switch took place.
        co_await setMpvProperty(engine, editionName, want);
        const qint64 until = Clock::instance().nowMs() + 2000;
        bool reached = false;
        while (engine && Clock::instance().nowMs() < until) {
            co_await Clock::instance().delay(120);
            if (!engine)
                co_return false;
            const QString now = co_await getMpvProperty(engine, currentName);
            if (now.trimmed() == want) {
                reached = true;
                break;
            }
        }
        // On a time-out the caller goes on to the bitrate cap.
        if (!reached)
            co_return false;
        changed = true;
    }
    // Only a real switch needs the position restored; if the edition was already right, playback
    // is left where it is. A seek that fails does not undo the success.
    if (changed) {
        co_await Clock::instance().delay(250);
        if (engine && positionMs > 0)
            co_await safeSeek(engine, positionMs);
    }
    if (engine && playing)
        co_await engine->play();
    co_return true;
}

QCoro::Task<bool> PlayerQualityService::_waitForHeight(QPointer<PlayerEngine> engine, std::optional<int> height)
{
    if (!height || *height < 1)
        co_return true;
    const qint64 until = Clock::instance().nowMs() + 5000;
    while (engine && engine->videoHeight() != *height && Clock::instance().nowMs() < until)
        co_await Clock::instance().delay(200);
    // A vanished engine counts as 0, which cannot equal a height of at least 1, so the answer is
    // false.
    const int got = engine ? engine->videoHeight() : 0;
    if (got != *height)
        debugLog(QStringLiteral("🎬 [Quality] expected %1p, got %2p").arg(*height).arg(got));
    co_return got == *height;
}

QCoro::Task<bool> PlayerQualityService::_applyTrackQuality(QString label, QPointer<PlayerEngine> engine,
                                                           qint64 positionMs, bool playing)
{
    // Auto stands for no particular track, so there is nothing to look for.
    if (HlsVariantPlaylistService::isAutoLabel(label) || !engine)
        co_return false;
    QList<PlayerTrack> tracks;
    for (const PlayerTrack &track : engine->tracks().video)
        if (!track.isPseudo())
            tracks << track;
    if (tracks.size() < 2)
        co_return false;
    const std::optional<int> target = HlsVariantPlaylistService::heightForLabel(label);
    const QString key = normalizeLabel(label).toLower();
    std::optional<PlayerTrack> match;
    for (const PlayerTrack &track : std::as_const(tracks)) {
        const QString title = track.title.toLower();
        // The track's own height, when the engine names it in the title.
        const std::optional<int> trackHeight = firstDigitRun(title);
        // The first track to pass any test wins. For "4K", the title "2160p" passes by height and
        // "uhd 4k" by label. For "1080p", "1920x1080" has 1920 as its first run and lacks "1080p",
        // so only the last test finds it. An empty key is excluded because each title contains it.
        if ((target && trackHeight == target) || (!key.isEmpty() && title.contains(key))
            || (target && title.contains(QString::number(*target)))) {
            match = track;
            break;
        }
    }
    if (!match)
        co_return false;
    const PlayerTrack chosenTrack = *match;
    co_await engine->selectVideoTrack(chosenTrack);
    // Position and play state are restored as after an edition switch, and a failed seek is
    // ignored here too.
    if (engine && positionMs > 0)
        co_await safeSeek(engine, positionMs);
    if (engine && playing)
        co_await engine->play();
    co_return true;
}
