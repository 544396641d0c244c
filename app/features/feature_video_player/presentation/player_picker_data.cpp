/*
 * Prepares what the player's pickers, episode panel and small cards show, and applies the choices
 * made in them. The option builders write string values that the matching choose functions read
 * back, so both sides must agree on the "__off__", "__external__" and "track:" forms. The geometry
 * and text helpers are pure functions of their arguments. The two timer classes start counting
 * when constructed and report through signals. Quality changes and subtitle reloads are
 * coroutines, so they hold their objects by QPointer.
 */
#include "app/features/feature_video_player/presentation/player_picker_data.h"

#include "app/core/services/seams_messages.h"
#include "app/core/utils/zwnj_text.h"
#include "app/features/feature_video_player/domain/player_quality_service.h"
#include "app/features/feature_video_player/domain/player_quality_target.h"
#include "app/features/feature_video_player/presentation/player_overlay_controller.h"
#include "app/features/feature_video_player/presentation/player_subtitle_files.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QPointer>

#include <algorithm>

namespace {
// The first non-empty of title, language and fallback.
QString trackLabel(const PlayerTrack &track, const QString &fallback)
{
    if (!track.title.isEmpty())
        return track.title;
    if (!track.language.isEmpty())
        return track.language;
    return fallback;
}

PlayerQuickPickerOption trackOption(const QString &value, const PlayerTrack &track, const QString &fallback)
{
    const QString label = trackLabel(track, fallback);
    // The language is left out when it already serves as the label: a track with only "en" shows
    // it once, while "English" with "en" shows both.
    const QString secondary = track.language.isEmpty() || track.language == label ? QString() : track.language;
    return {value, label, secondary};
}

std::optional<QString> linkNamePlaying(const QualityLinks &links, const QString &url)
{
    // Ordered from the highest quality down, so when two qualities share one address the higher
    // name is returned. Pointers avoid copying the optional links.
    const std::pair<const std::optional<QString> *, const char *> named[] = {
        {&links.quality_4320, "4K"},    {&links.quality_2160, "2160p"}, {&links.quality_1440, "1440p"},
        {&links.quality_1080, "1080p"}, {&links.quality_720, "720p"},   {&links.quality_480, "480p"},
        {&links.quality_360, "360p"},   {&links.quality_240, "240p"},
    };
    for (const auto &[link, name] : named)
        if (*link && !(*link)->isEmpty() && **link == url)
            return QString::fromLatin1(name);
    return std::nullopt;
}

// Pads 7 to "07"; a number of three or more digits is not cut.
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
} // namespace

QString pickerBadge(const QString &label)
{
    const QString trimmed = label.trimmed();
    // Typed and stored labels may or may not carry their non-joiners.
    static const QStringList quiet = {QStringLiteral("auto"),    QStringLiteral("پیش‌فرض"),
                                      QStringLiteral("پیش فرض"), QStringLiteral("fit"),
                                      QStringLiteral("fit to screen"), QStringLiteral("خاموش")};
    // The list above is in lower case, so the label is lowered for the comparison, while the badge
    // itself keeps its original case.
    const QString lower = trimmed.toLower();
    if (trimmed.isEmpty()
        || std::any_of(quiet.begin(), quiet.end(), [&lower](const QString &q) { return sameIgnoringZwnj(q, lower); }))
        return QString();
    // Five characters hold "1080p" in full; "English" becomes "Engli".
    return trimmed.left(5);
}

QString qualityPickerLabel(const PlayerQualityTarget &player)
{
    // An explicit choice wins. Without one the name is worked out from the playing address, first
    // among the episode's links and then the title's, and "Auto" is the answer when nothing
    // matches.
    const QString chosen = player.qualityLabel();
    if (!chosen.isEmpty())
        return chosen;
    const QString url = player.streamUrl();
    if (url.isEmpty())
        return QStringLiteral("Auto");
    if (const auto links = player.episodeLinks())
        if (const auto name = linkNamePlaying(*links, url))
            return *name;
    if (const auto links = player.titleLinks())
        if (const auto name = linkNamePlaying(*links, url))
            return *name;
    return QStringLiteral("Auto");
}

QList<PlayerQuickPickerOption> qualityPickerOptions(const QStringList &labels)
{
    QList<PlayerQuickPickerOption> options;
    // Value and label are the same text, so a picked value can be passed to switchQuality as it
    // is.
    for (const QString &label : labels)
        options.append({label, label,
                        label.toLower() == QLatin1String("auto") ? QStringLiteral("بهترین کیفیت بر اساس اتصال") : QString()});
    return options;
}

QList<PlayerQuickPickerOption> subtitlePickerOptions(const VideoSettingsController &settings)
{
    QList<PlayerQuickPickerOption> options{{QStringLiteral("__off__"), QStringLiteral("خاموش"), QString()}};
    // The prefix keeps track ids apart from the two reserved values, whatever an id looks like.
    for (const PlayerTrack &track : settings.subtitleTracks)
        options.append(trackOption(QStringLiteral("track:") + track.id, track, QStringLiteral("زیرنویس")));
    if (settings.externalSubtitleName)
        options.append({QStringLiteral("__external__"), *settings.externalSubtitleName, QStringLiteral("فایل خارجی")});
    return options;
}

// Finds the row to mark as selected. Off comes before everything else, then an embedded track,
// then the external file; nullopt marks no row.
std::optional<QString> subtitlePickerValue(const VideoSettingsController &settings)
{
    if (!settings.subtitleEnabled)
        return QStringLiteral("__off__");
    if (settings.currentSubtitleTrack) {
        const QString id = settings.currentSubtitleTrack->id;
        // A current track that is missing from the list has no row to mark, so the search moves on
        // to the external file.
        const bool listed = std::any_of(settings.subtitleTracks.begin(), settings.subtitleTracks.end(),
                                        [&id](const PlayerTrack &track) { return track.id == id; });
        if (listed)
            return QStringLiteral("track:") + id;
    }
    if (settings.externalSubtitlePath)
        return QStringLiteral("__external__");
    return std::nullopt;
}

QList<PlayerQuickPickerOption> audioPickerOptions(const VideoSettingsController &settings)
{
    QList<PlayerQuickPickerOption> options;
    // Ids are used without a prefix here because this list has no reserved entries; chooseAudio
    // compares them the same way.
    for (const PlayerTrack &track : settings.audioTracks)
        options.append(trackOption(track.id, track, QStringLiteral("ترک صوتی")));
    return options;
}

std::optional<QString> audioPickerValue(const VideoSettingsController &settings)
{
    if (!settings.currentAudioTrack)
        return std::nullopt;
    return settings.currentAudioTrack->id;
}

QString audioPickerLabel(const VideoSettingsController &settings)
{
    if (!settings.currentAudioTrack)
        return QStringLiteral("پیش‌فرض");
    return trackLabel(*settings.currentAudioTrack, QStringLiteral("پیش‌فرض"));
}

// Places a picker above its button, centred on it where the screen allows. On a 400 by 800 screen
// with a button from 300 to 340 and its top at 700, the width is 260, the centred left edge of 190
// is pulled back to 128, the bottom offset is 108 and the height limit 320.
PickerGeometry pickerGeometry(QSizeF screen, QRectF button)
{
    const double w = std::max(160.0, std::min(260.0, screen.width() - 24));
    const double centred = (button.left() + button.right()) / 2 - w / 2;
    PickerGeometry g;
    g.width = w;
    // The inner max keeps the upper bound from falling below 12 on very narrow screens, which
    // std::clamp requires.
    g.left = std::clamp(centred, 12.0, std::max(12.0, screen.width() - w - 12));
    // Measured from the bottom of the screen, leaving 8 units between the picker and the button's
    // top.
    g.bottom = std::max(12.0, screen.height() - button.top() + 8);
    g.maxHeight = std::min(320.0, std::max(1.0, button.top() - 24));
    return g;
}

QList<_EpisodeEntry> episodePanelEntries(const QList<Eposiod> &seasons)
{
    QList<_EpisodeEntry> entries;
    // Runs on across seasons and skips headers. With seasons of 2 and 3 episodes, the first
    // episode of the second season sits in row 4 but has flat index 2.
    int flat = 0;
    for (int i = 0; i < seasons.size(); ++i) {
        const Eposiod &season = seasons.at(i);
        QString title = season.title.value_or(QString()).trimmed();
        // A lone season without a title gets a general heading, as a season number would tell
        // nothing; with several, the number is the position counted from 1.
        if (title.isEmpty())
            title = seasons.size() == 1 ? QStringLiteral("قسمت‌ها") : QStringLiteral("فصل ") + QString::number(i + 1);
        const QList<EpisoidsData> episodes = season.episoids.value_or(QList<EpisoidsData>());
        entries.append({true, title, int(episodes.size()), -1});
        for (int k = 0; k < episodes.size(); ++k) {
            QString name = episodes.at(k).title.value_or(QString()).trimmed();
            // Untitled episodes are numbered within their season, so the count starts again at 1
            // under each header.
            if (name.isEmpty())
                name = QStringLiteral("قسمت ") + QString::number(k + 1);
            entries.append({false, name, 0, flat++});
        }
    }
    return entries;
}

QString resumePositionText(int seconds)
{
    // Negative positions read as 00:00:00, and 3725 seconds as 01:02:05.
    const int s = std::max(0, seconds);
    return twoDigits(s / 3600) + QLatin1Char(':') + twoDigits(s % 3600 / 60) + QLatin1Char(':') + twoDigits(s % 60);
}

QString episodeLineText(std::optional<qint64> season, std::optional<qint64> episode)
{
    QStringList parts;
    if (season)
        parts << QStringLiteral("فصل ") + QString::number(*season);
    if (episode)
        parts << QStringLiteral("قسمت ") + QString::number(*episode);
    // The separator appears only when both parts exist; with neither, the text is empty.
    return parts.join(QStringLiteral(" · "));
}

NextEpisodeCountdown::NextEpisodeCountdown(QObject *parent) : QObject(parent)
{
    QPointer<NextEpisodeCountdown> self(this);
    // The first step comes one second after construction, so the starting number is visible for a
    // full second.
    m_timer.start(1000, [self] {
        if (self)
            self->tick();
    });
}

void NextEpisodeCountdown::tick()
{
    --m_countdown;
    // Reaching zero sends dismiss in place of countdownChanged and does not start the timer again,
    // so the countdown ends here.
    if (m_countdown < 1) {
        Q_EMIT dismiss();
        return;
    }
    Q_EMIT countdownChanged();
    QPointer<NextEpisodeCountdown> self(this);
    // The timer is started anew for each second that remains.
    m_timer.start(1000, [self] {
        if (self)
            self->tick();
    });
}

ResumeCardTimer::ResumeCardTimer(QObject *parent) : QObject(parent)
{
    QPointer<ResumeCardTimer> self(this);
    m_timer.start(showMs, [self] {
        if (self)
            Q_EMIT self->timedOut();
    });
}

// Arguments are taken by value because the coroutine suspends and a caller's references might not
// last. The result is false when the service or the target is missing.
QCoro::Task<bool> switchQuality(QString label, QPointer<PlayerQualityTarget> target, QPointer<PlayerEngine> engine,
                                QPointer<PlayerOverlayController> overlay)
{
    PlayerQualityService *quality = locator().find<PlayerQualityService>();
    if (!quality || !target)
        co_return false;
    const bool changed = co_await quality->changeQuality(label, target, engine);
    // The overlay is tested after the wait, since the page may have closed while the quality was
    // changing.
    if (changed && overlay) {
        PlayerHudOptions hud;
        hud.label = QStringLiteral("کیفیت: ") + label;
        overlay->showHud(PlayerHudType::quality, hud);
    }
    co_return changed;
}

// Decodes the values written by subtitlePickerOptions; an unknown form or a track id no longer in
// the list changes nothing.
void chooseSubtitle(VideoSettingsController &settings, QPointer<PlayerEngine> player, const QString &value)
{
    if (value == QLatin1String("__off__")) {
        settings.disableSubtitles();
        return;
    }
    if (value == QLatin1String("__external__")) {
        startDetached(reloadExternalSubtitle(&settings, player), QStringLiteral("subtitle reload"));
        return;
    }
    if (!value.startsWith(QLatin1String("track:")))
        return;
    // Six is the length of "track:", so "track:3" gives "3".
    const QString id = value.mid(6);
    for (const PlayerTrack &track : std::as_const(settings.subtitleTracks)) {
        if (track.id == id) {
            settings.selectSubtitleTrack(track);
            return;
        }
    }
}

bool chooseAudio(VideoSettingsController &settings, PlayerOverlayController *overlay, const QString &value)
{
    // std::as_const keeps the range loop from detaching the shared list, which would copy it.
    for (const PlayerTrack &track : std::as_const(settings.audioTracks)) {
        if (track.id != value)
            continue;
        settings.selectAudioTrack(track);
        // The overlay is optional: the track is selected and true returned without it too.
        if (overlay) {
            PlayerHudOptions hud;
            hud.label = QStringLiteral("صدا: ") + trackLabel(track, QStringLiteral("ترک صوتی"));
            overlay->showHud(PlayerHudType::audio, hud);
        }
        return true;
    }
    return false;
}

QCoro::Task<> reloadExternalSubtitle(QPointer<VideoSettingsController> settings, QPointer<PlayerEngine> player)
{
    if (!settings)
        co_return;
    const QString title = QStringLiteral("زیرنویس");
    if (!settings->externalSubtitlePath || !settings->externalSubtitleName) {
        if (UserMessages *messages = findSeam<UserMessages>())
            messages->showMessage(title, QStringLiteral("زیرنویس خارجی انتخاب نشده"));
        co_return;
    }
    // Copied before the wait, because the settings may change or disappear while the file loads.
    const QString path = *settings->externalSubtitlePath;
    const QString name = *settings->externalSubtitleName;
    co_await loadExternalSubtitleFile(player, path, name);
    if (UserMessages *messages = findSeam<UserMessages>())
        messages->showMessage(title, QStringLiteral("زیرنویس مجدداً بارگذاری شد"));
}

// Fixed widths from 600 up, a share of the window below that. At 500 the settings panel takes 260
// and the other panels 230.
double sidePanelWidth(PlayerSidePanel panel, double windowWidth)
{
    if (panel == PlayerSidePanel::none)
        return 0;
    if (windowWidth >= 1100)
        return 380;
    if (windowWidth >= 800)
        return 340;
    if (windowWidth >= 600)
        return 300;
    if (panel == PlayerSidePanel::settings)
        return std::clamp(windowWidth * 0.52, 200.0, 300.0);
    return std::clamp(windowWidth * 0.46, 180.0, 280.0);
}

// Splits the height between the picture and what lies below it. For a size of 400 by 800 with 700
// available, 16:9 needs 225, plus 84 gives 309, and 391 remains.
PortraitSplit portraitSplit(QSizeF size, double available)
{
    const double b = std::max(size.height() - 200, 120.0);
    // The lower bound is 220 but drops to `b` on short screens, so that it does not exceed the
    // upper one as std::clamp demands. The outer min keeps the picture within the available
    // height.
    const double v = std::min(available, std::clamp(size.width() * 9 / 16 + 84, std::min(b, 220.0), b));
    return PortraitSplit{v, std::max(available - v, 0.0)};
}
