#include "app/features/feature_video_player/domain/player_quality_service.h"

#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/http_client.h"
#include "platform/mpv_properties.h"
#include "platform/player_engine.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
std::optional<int> firstDigitRun(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("(\\d{3,4})"));
    const QRegularExpressionMatch m = digits.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toInt();
}

QString firstDigitRunText(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("(\\d{3,4})"));
    const QRegularExpressionMatch m = digits.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}
} // namespace

// --- labels -----------------------------------------------------------------

QString PlayerQualityService::normalizeLabel(const QString &raw)
{
    const QString t = raw.trimmed();
    if (t.isEmpty())
        return QString();
    const QString lower = t.toLower();
    if (lower == QLatin1String("auto") || t == QStringLiteral("خودکار"))
        return QStringLiteral("Auto");
    const QString digits = firstDigitRunText(lower);
    if (!digits.isEmpty())
        return digits + QLatin1Char('p');
    if (lower == QLatin1String("4k"))
        return QStringLiteral("4K");
    if (lower == QLatin1String("8k"))
        return QStringLiteral("8K");
    if (lower == QLatin1String("2k"))
        return QStringLiteral("2K");
    return t;
}

std::optional<int> HlsVariantPlaylistService::heightForLabel(const QString &label)
{
    const QString lower = label.trimmed().toLower();
    if (lower == QLatin1String("4k"))
        return 2160;
    if (lower == QLatin1String("8k"))
        return 4320;
    if (lower == QLatin1String("2k"))
        return 1440;
    return firstDigitRun(lower);
}

bool HlsVariantPlaylistService::isAutoLabel(const QString &label)
{
    return label.trimmed().toLower() == QLatin1String("auto") || label.trimmed() == QStringLiteral("خودکار");
}

bool HlsVariantPlaylistService::sameQuality(const QString &a, const QString &b)
{
    if (PlayerQualityService::normalizeLabel(a).toLower() == PlayerQualityService::normalizeLabel(b).toLower())
        return true;
    const std::optional<int> ha = heightForLabel(a);
    return ha && ha == heightForLabel(b);
}

// --- master playlists -------------------------------------------------------

QList<HlsVariant> HlsVariantPlaylistService::parseMasterPlaylist(const QString &text, const QUrl &base)
{
    static const QRegularExpression bandwidthRe(QStringLiteral("BANDWIDTH=(\\d+)"));
    static const QRegularExpression resolutionRe(QStringLiteral("RESOLUTION=(\\d+)x(\\d+)"));
    static const QRegularExpression audioRe(QStringLiteral("AUDIO=\"([^\"]*)\""));
    static const QRegularExpression uriRe(QStringLiteral("URI=\"([^\"]*)\""));
    QString clean = text;
    clean.remove(QChar(0xFEFF));
    QStringList lines;
    for (const QString &line : clean.split(QLatin1Char('\n'))) {
        const QString t = line.trimmed();
        if (!t.isEmpty())
            lines << t;
    }
    bool separateAudio = false;
    for (const QString &line : std::as_const(lines)) {
        if (line.startsWith(QLatin1String("#EXT-X-MEDIA:")) && line.contains(QLatin1String("TYPE=AUDIO"))) {
            const QRegularExpressionMatch m = uriRe.match(line);
            if (m.hasMatch() && !m.captured(1).isEmpty())
                separateAudio = true;
        }
    }
    QList<HlsVariant> variants;
    bool pending = false;
    qint64 bandwidth = 0;
    int height = 0;
    bool hasAudioGroup = false;
    for (const QString &line : std::as_const(lines)) {
        if (line.startsWith(QLatin1String("#EXT-X-STREAM-INF:"))) {
            const QString attributes = line.mid(18);
            const QRegularExpressionMatch b = bandwidthRe.match(attributes);
            bandwidth = b.hasMatch() ? b.captured(1).toLongLong() : 0;
            const QRegularExpressionMatch r = resolutionRe.match(attributes);
            height = r.hasMatch() ? r.captured(2).toInt() : 0;
            hasAudioGroup = audioRe.match(attributes).hasMatch();
            pending = true;
            continue;
        }
        if (line.startsWith(QLatin1Char('#')) || !pending)
            continue;
        HlsVariant variant;
        variant.index = int(variants.size());
        variant.uri = base.resolved(QUrl(line));
        variant.bandwidth = bandwidth;
        if (height > 0)
            variant.height = height;
        variant.hasExternalAudio = separateAudio && hasAudioGroup;
        variants.append(variant);
        pending = false;
        bandwidth = 0;
        height = 0;
        hasAudioGroup = false;
    }
    return variants;
}

QCoro::Task<QList<HlsVariant>> HlsVariantPlaylistService::variantsFor(QString url)
{
    const qint64 now = Clock::instance().nowMs();
    const auto cached = m_cache.constFind(url);
    if (cached != m_cache.constEnd() && now - cached->fetchedAt.toMSecsSinceEpoch() < cacheMs)
        co_return cached->variants;
    QList<HlsVariant> variants;
    try {
        // A client of its own: the stream's host gets no app headers.
        HttpClient client;
        RequestOptions options;
        options.responseType = ResponseType::text;
        options.connectTimeoutMs = fetchTimeoutMs;
        options.receiveTimeoutMs = fetchTimeoutMs;
        options.validateStatus = [](int status) { return status <= 399; };
        options.headers.set(QStringLiteral("Accept"), QStringLiteral("*/*"));
        const QVariantMap noQuery;
        const HttpResponse response = co_await client.get(url, noQuery, options);
        const QString body = response.data.typeId() == QMetaType::QString ? response.data.toString()
                                                                           : QString::fromUtf8(response.body);
        if (body.contains(QLatin1String("#EXTM3U"))) {
            const QUrl base = response.url.isValid() && !response.url.isEmpty() ? response.url : QUrl(url);
            variants = parseMasterPlaylist(body, base);
        }
    } catch (...) {
        debugLog(QStringLiteral("🎬 [Quality] HLS playlist fetch failed: ") + describeException(std::current_exception()));
    }
    m_cache.insert(url, _CachedVariants{variants, Clock::instance().now()});
    co_return variants;
}

std::optional<HlsVariant> HlsVariantPlaylistService::pickVariant(const QList<HlsVariant> &variants,
                                                                 const QString &label, const QStringList &menuLabels)
{
    if (variants.isEmpty())
        return std::nullopt;
    QList<HlsVariant> byBandwidth = variants;
    std::stable_sort(byBandwidth.begin(), byBandwidth.end(),
                     [](const HlsVariant &a, const HlsVariant &b) { return a.bandwidth < b.bandwidth; });
    if (isAutoLabel(label))
        return byBandwidth.last();
    const std::optional<int> target = heightForLabel(label);
    QList<HlsVariant> candidates;
    for (const HlsVariant &v : variants)
        if (v.height)
            candidates << v;
    if (target && !candidates.isEmpty()) {
        QList<HlsVariant> kept;
        for (const HlsVariant &v : std::as_const(candidates))
            if (*v.height == *target)
                kept << v;
        if (kept.isEmpty()) {
            std::optional<int> above;
            for (const HlsVariant &v : std::as_const(candidates))
                if (*v.height > *target && (!above || *v.height < *above))
                    above = *v.height;
            for (const HlsVariant &v : std::as_const(candidates))
                if (above && *v.height == *above)
                    kept << v;
        }
        if (kept.isEmpty())
            kept = candidates;
        HlsVariant best = kept.first();
        for (const HlsVariant &v : std::as_const(kept))
            if (v.bandwidth > best.bandwidth)
                best = v;
        return best;
    }
    QStringList ranking;
    for (const QString &menu : menuLabels)
        if (!isAutoLabel(menu))
            ranking << PlayerQualityService::normalizeLabel(menu);
    const qsizetype position = ranking.indexOf(PlayerQualityService::normalizeLabel(label));
    if (position < 0)
        return std::nullopt;
    std::reverse(byBandwidth.begin(), byBandwidth.end());
    return byBandwidth.at(std::min<qsizetype>(position, byBandwidth.size() - 1));
}

// --- options ----------------------------------------------------------------

QList<QualityOption> PlayerQualityService::legacyOptions(const NewPageVideoPlayerController &controller)
{
    struct Links
    {
        std::optional<QString> q4320, q2160, q1440, q1080, q720, q480, q360, q240;
    } links;
    const int index = controller.episodeIndex;
    if (!controller.episodes.isEmpty() && index >= 0 && index < controller.episodes.size()) {
        const EpisoidsData &e = controller.episodes.at(index);
        links = {e.quality_4320, e.quality_2160, e.quality_1440, e.quality_1080,
                 e.quality_720,  e.quality_480,  e.quality_360,  e.quality_240};
    } else if (controller.currentVideo) {
        const Video &v = *controller.currentVideo;
        links = {v.quality_4320, v.quality_2160, v.quality_1440, v.quality_1080,
                 v.quality_720,  v.quality_480,  v.quality_360,  v.quality_240};
    } else {
        return {};
    }
    const std::pair<const std::optional<QString> *, std::pair<const char *, const char *>> table[] = {
        {&links.q4320, {"4K", "4320p"}},     {&links.q2160, {"2160p", "2160p"}}, {&links.q1440, {"1440p", "1440p"}},
        {&links.q1080, {"1080p", "1080p"}}, {&links.q720, {"720p", "720p"}},     {&links.q480, {"480p", "480p"}},
        {&links.q360, {"360p", "360p"}},     {&links.q240, {"240p", "240p"}}};
    QList<QualityOption> options;
    for (const auto &[link, names] : table)
        if (*link && !(*link)->isEmpty())
            options << QualityOption{QString::fromLatin1(names.first), **link, QString::fromLatin1(names.second)};
    return options;
}

QList<QualityOption> PlayerQualityService::qualityOptions(const NewPageVideoPlayerController &controller)
{
    if (controller.manifest && !controller.manifest->qualities.isEmpty()) {
        QStringList kept;
        for (const QString &quality : controller.manifest->qualities) {
            const QString label = normalizeLabel(quality);
            if (label.isEmpty() || label.trimmed().toLower() == QLatin1String("auto")
                || label.trimmed() == QStringLiteral("خودکار"))
                continue;
            if (std::any_of(kept.cbegin(), kept.cend(),
                            [&label](const QString &k) { return k.compare(label, Qt::CaseInsensitive) == 0; }))
                continue;
            kept << label;
        }
        QList<QualityOption> options{QualityOption{QStringLiteral("Auto"), controller.manifest->streamUrl, std::nullopt}};
        for (const QString &label : std::as_const(kept))
            options << QualityOption{label, controller.manifest->streamUrl, std::nullopt};
        return options;
    }
    const QList<QualityOption> legacy = legacyOptions(controller);
    if (!legacy.isEmpty())
        return legacy;
    return {QualityOption{QStringLiteral("Auto"), QString(), std::nullopt}};
}

// --- switching --------------------------------------------------------------

QCoro::Task<bool> PlayerQualityService::changeQuality(QString label, QPointer<NewPageVideoPlayerController> controller,
                                                      QPointer<PlayerEngine> engine)
{
    if (m_busy)
        co_return false;
    m_busy = true;
    std::exception_ptr failure;
    bool result = false;
    try {
        result = co_await _applyQuality(label, controller, engine);
    } catch (...) {
        failure = std::current_exception();
    }
    m_busy = false;
    if (failure)
        std::rethrow_exception(failure);
    co_return result;
}

QCoro::Task<bool> PlayerQualityService::_applyQuality(QString label, QPointer<NewPageVideoPlayerController> controller,
                                                      QPointer<PlayerEngine> engine)
{
    if (!controller || !engine)
        co_return false;
    const QString chosen = normalizeLabel(label);
    const qint64 positionMs = engine->position();
    const bool playing = engine->playing();
    const QString currentUrl = controller->currentStreamUrl.value_or(QString());
    const QList<QualityOption> options = qualityOptions(*controller);
    int notAuto = 0;
    for (const QualityOption &o : options)
        notAuto += HlsVariantPlaylistService::isAutoLabel(o.label) ? 0 : 1;
    if (notAuto <= 1 && options.size() <= 2) {
        controller->currentQualityLabel = chosen;
        Q_EMIT controller->updated();
        co_return true;
    }
    std::optional<QualityOption> swap;
    for (const QualityOption &o : options) {
        if (HlsVariantPlaylistService::sameQuality(o.label, chosen) && o.url && !o.url->isEmpty()) {
            swap = o;
            break;
        }
    }
    if (swap && *swap->url != currentUrl) {
        controller->currentStreamUrl = *swap->url;
        controller->currentQualityLabel = chosen;
        Q_EMIT controller->updated();
        co_await controller->changeDataSource(playing, positionMs / 1000);
    } else {
        const QString streamUrl =
            controller->manifest && !controller->manifest->streamUrl.isEmpty() ? controller->manifest->streamUrl : currentUrl;
        const bool hls = (controller->manifest && controller->manifest->streamType.toLower() == QLatin1String("hls"))
                         || streamUrl.contains(QLatin1String(".m3u8"), Qt::CaseInsensitive);
        bool applied = false;
        if (hls)
            applied = co_await _applyHlsQuality(chosen, streamUrl, controller, engine, positionMs, playing);
        if (!controller)
            co_return false;
        if (!applied)
            applied = co_await _applyTrackQuality(chosen, engine, positionMs, playing);
        if (!controller)
            co_return false;
        if (!applied) {
            if (HlsVariantPlaylistService::sameQuality(controller->currentQualityLabel, chosen))
                co_return true;
            MySnackBar::showMessage(QStringLiteral("کیفیت"), QStringLiteral("این کیفیت برای این ویدیو قابل تغییر نیست"),
                                    AlertMode::error);
            co_return false;
        }
        controller->currentQualityLabel = chosen;
        Q_EMIT controller->updated();
    }
    MySnackBar::showMessage(QStringLiteral("کیفیت"), QStringLiteral("کیفیت به ") + chosen + QStringLiteral(" تغییر یافت"));
    co_return true;
}

QCoro::Task<bool> PlayerQualityService::_applyHlsQuality(QString label, QString url,
                                                         QPointer<NewPageVideoPlayerController> controller,
                                                         QPointer<PlayerEngine> engine, qint64 positionMs, bool playing)
{
    auto playlists = locator().getShared<HlsVariantPlaylistService>();
    const QList<HlsVariant> variants = co_await playlists->variantsFor(url);
    if (variants.size() < 2 || !controller || !engine)
        co_return false;
    QStringList menu;
    for (const QualityOption &o : qualityOptions(*controller))
        if (!HlsVariantPlaylistService::isAutoLabel(o.label))
            menu << o.label;
    const std::optional<HlsVariant> variant = HlsVariantPlaylistService::pickVariant(variants, label, menu);
    if (!variant)
        co_return false;
    debugLog(QStringLiteral("🎬 [Quality] HLS target: %1 → %2p @ %3bps (edition %4)")
                 .arg(label, variant->height ? QString::number(*variant->height) : QStringLiteral("?"))
                 .arg(variant->bandwidth)
                 .arg(variant->index));
    const HlsVariant picked = *variant;
    const bool edition = co_await _selectEdition(picked, engine, positionMs, playing);
    if (edition)
        co_return true;
    if (!controller || !engine)
        co_return false;
    if (picked.bandwidth > 0) {
        const QString capName = QStringLiteral("hls-bitrate");
        const QString capValue = QString::number(picked.bandwidth);
        const bool capped = co_await setMpvProperty(engine, capName, capValue);
        if (!controller || !engine)
            co_return false;
        if (capped && !url.isEmpty()) {
            const std::optional<QString> sameUrl = url;
            co_await controller->changeDataSource(playing, positionMs / 1000, sameUrl);
            const bool shown = co_await _waitForHeight(engine, picked.height);
            if (shown)
                co_return true;
        }
    }
    if (!controller || !engine)
        co_return false;
    const bool someOwnAudio =
        std::any_of(variants.cbegin(), variants.cend(), [](const HlsVariant &v) { return !v.hasExternalAudio; });
    if (someOwnAudio && !picked.uri.isEmpty()) {
        const std::optional<QString> variantUrl = picked.uri.toString();
        co_await controller->changeDataSource(playing, positionMs / 1000, variantUrl);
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
    if (!ok || editions <= 1 || variant.index >= editions || !engine)
        co_return false;
    const QString want = QString::number(variant.index);
    const QString currentText = co_await getMpvProperty(engine, currentName);
    const QString current = currentText.trimmed();
    bool changed = false;
    if (current != want) {
        const QString editionName = QStringLiteral("edition");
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
        if (!reached)
            co_return false;
        changed = true;
    }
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
    const int got = engine ? engine->videoHeight() : 0;
    if (got != *height)
        debugLog(QStringLiteral("🎬 [Quality] expected %1p, got %2p").arg(*height).arg(got));
    co_return got == *height;
}

QCoro::Task<bool> PlayerQualityService::_applyTrackQuality(QString label, QPointer<PlayerEngine> engine,
                                                           qint64 positionMs, bool playing)
{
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
    if (engine && positionMs > 0)
        co_await safeSeek(engine, positionMs);
    if (engine && playing)
        co_await engine->play();
    co_return true;
}
