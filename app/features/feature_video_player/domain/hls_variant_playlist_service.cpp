/*
 * Turns quality labels into comparable text and heights, reads an HLS master playlist into
 * variants, and picks the variant that best fits a label. variantsFor() fetches the text and
 * passes it to parseMasterPlaylist(), whose list a caller then gives to pickVariant() with the
 * chosen label and the menu's labels. The label helpers underlie both the picking and the
 * comparing. The per-URL cache is the one piece of state; the label, parsing and picking functions
 * depend on their arguments alone.
 */
#include "app/features/feature_video_player/domain/hls_variant_playlist_service.h"

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/http_client.h"
#include "toolkit/async.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
QString firstDigitRunText(const QString &text)
{
    // Shorter runs are passed over and longer ones cut: "60fps 720" gives "720", "10800" gives
    // "1080", and "1920x1080" gives "1920", the width.
    static const QRegularExpression digits(QStringLiteral("(\\d{3,4})"));
    const QRegularExpressionMatch m = digits.match(text);
    return m.hasMatch() ? m.captured(1) : QString();
}
} // namespace

// --- labels ---------------------------------------------------------------

std::optional<int> firstDigitRun(const QString &text)
{
    const QString digits = firstDigitRunText(text);
    if (digits.isEmpty())
        return std::nullopt;
    return digits.toInt();
}

QString normalizeQualityLabel(const QString &raw)
{
    const QString t = raw.trimmed();
    if (t.isEmpty())
        return QString();
    // The lower-case copy serves the comparisons only; a label that matches nothing goes back in
    // its own case.
    const QString lower = t.toLower();
    if (lower == QLatin1String("auto") || t == QStringLiteral("خودکار"))
        return QStringLiteral("Auto");
    // Digits go before the words, so "4K 2160" becomes "2160p". A bare "4k" has too short a run to
    // match here and reaches the tests below.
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
    // The words must match whole, since their single digit is no run of three. "Auto" has neither
    // word nor digits and gives no height.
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
    // Text comes first because some labels have no height: "Auto" and "خودکار" both normalize to
    // "Auto". Heights then join different spellings, as "4K" and "2160p" are both 2160.
    if (normalizeQualityLabel(a).toLower() == normalizeQualityLabel(b).toLower())
        return true;
    const std::optional<int> ha = heightForLabel(a);
    // Two empty optionals compare equal, so without the test of `ha` any two labels lacking a
    // height would count as the same quality.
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
    // trimmed() does not take a byte order mark for white space; left in, it would hide the '#'
    // that starts the first line.
    clean.remove(QChar(0xFEFF));
    QStringList lines;
    for (const QString &line : clean.split(QLatin1Char('\n'))) {
        // Trimming also removes the '\r' of CRLF line ends, which would otherwise stay in the
        // variant addresses.
        const QString t = line.trimmed();
        if (!t.isEmpty())
            lines << t;
    }
    // This needs a pass of its own, as an audio entry may stand after the variants that use it.
    // Only an entry with a URI counts: without one the sound is carried in the variant's own
    // stream.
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
    // A stream tag describes the next line that is not a tag, so its values wait in `pending` and
    // the fields beside it. Other tags in between are skipped without losing them, and a second
    // stream tag overwrites the first. Addresses with no stream tag before them are ignored, so a
    // plain media playlist gives an empty list.
    for (const QString &line : std::as_const(lines)) {
        if (line.startsWith(QLatin1String("#EXT-X-STREAM-INF:"))) {
            // 18 is the length of the tag with its colon.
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
        // The index is the place in playlist order, counted from 0. _selectEdition() uses it as
        // the edition number, so the list must not be reordered or filtered before it is numbered.
        variant.index = int(variants.size());
        variant.uri = base.resolved(QUrl(line));
        variant.bandwidth = bandwidth;
        // A missing or zero height stays unset, which lets pickVariant() tell "unknown" from a
        // real height.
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
    // An age of 599999 ms is a hit, 600000 ms is not. The iterator is used before the first
    // suspension only, since another call may change the hash during the fetch.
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
        // A body without this marker, such as an HTML error page, is not parsed and leaves the
        // list empty.
        if (body.contains(QLatin1String("#EXTM3U"))) {
            const QUrl base = response.url.isValid() && !response.url.isEmpty() ? response.url : QUrl(url);
            variants = parseMasterPlaylist(body, base);
        }
    } catch (...) {
        debugLog(QStringLiteral("🎬 [Quality] HLS playlist fetch failed: ") + describeException(std::current_exception()));
    }
    // The age counts from the end of the fetch. Two overlapping calls for one URL both fetch, and
    // the later to finish replaces the entry.
    m_cache.insert(url, _CachedVariants{variants, Clock::instance().now()});
    co_return variants;
}

std::optional<HlsVariant> HlsVariantPlaylistService::pickVariant(const QList<HlsVariant> &variants,
                                                                 const QString &label, const QStringList &menuLabels)
{
    if (variants.isEmpty())
        return std::nullopt;
    // Sorting a copy keeps `variants` in playlist order for the height search. With equal
    // bandwidths the later entry ends up last, and so is the one Auto takes.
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
    // With heights 480, 720 and 1080, a target of 720 matches exactly, 600 goes up to the nearest
    // height above, 720, and 1440 has nothing above, so all three stay and bandwidth decides.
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
        // The strict comparison keeps the first in playlist order when bandwidths are equal.
        for (const HlsVariant &v : std::as_const(kept))
            if (v.bandwidth > best.bandwidth)
                best = v;
        return best;
    }
    // Without a usable height the label's place in the menu stands in for it, so the menu must run
    // from best to worst. With menu 1080p, 720p, 480p and two variants, 720p is position 1 and
    // takes the lower bandwidth; 480p is position 2, held to 1, and takes the same one.
    QStringList ranking;
    for (const QString &menu : menuLabels)
        if (!isAutoLabel(menu))
            ranking << normalizeQualityLabel(menu);
    const qsizetype position = ranking.indexOf(normalizeQualityLabel(label));
    if (position < 0)
        return std::nullopt;
    std::reverse(byBandwidth.begin(), byBandwidth.end());
    return byBandwidth.at(std::min<qsizetype>(position, byBandwidth.size() - 1));
}
