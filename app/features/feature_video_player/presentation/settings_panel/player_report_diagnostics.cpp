/*
 * Gathers app, device, playback and settings values into the text of one JSON object. Values are
 * read at the time of the call, with a fallback wherever a controller is null. The text is joined
 * by hand because QJsonObject sorts its keys and would lose the order of the member list; quoting
 * and escaping are still left to QJsonDocument through jsonText().
 */
#include "app/features/feature_video_player/presentation/settings_panel/player_report_diagnostics.h"

#include "app/features/feature_video_player/presentation/player_display_controller.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "platform/device_info.h"
#include "platform/media_engine.h"
#include "platform/package_info.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QStringList>

#include <utility>

namespace {
const QString unknown = QStringLiteral("unknown");

// One value as JSON text (QJsonDocument writes arrays and objects only).
QString jsonText(const QJsonValue &value)
{
    // The value is wrapped in a one-element array whose brackets are then cut off: true is written
    // as [true], six bytes, and mid(1, 4) gives back true.
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString orUnknown(const QString &text) { return text.trimmed().isEmpty() ? unknown : text.trimmed(); }

QString appVersion()
{
    // An exception while reading the package info costs only this member, not the whole report.
    // Version 1.2.0 with build number 34 gives 1.2.0+34.
    try {
        const PackageInfo &info = PackageInfo::current();
        if (info.version.isEmpty())
            return unknown;
        return info.version + QLatin1Char('+') + info.buildNumber;
    } catch (...) {
        return unknown;
    }
}

QString selectedSubtitle(const VideoSettingsController *settings)
{
    if (!settings)
        return QStringLiteral("off");
    // A track without a title falls through to the external file's name, and without one of those
    // to plain on or off.
    if (settings->currentSubtitleTrack && !settings->currentSubtitleTrack->title.isEmpty())
        return settings->currentSubtitleTrack->title;
    if (settings->externalSubtitleName)
        return *settings->externalSubtitleName;
    return settings->subtitleEnabled ? QStringLiteral("on") : QStringLiteral("off");
}

QString selectedAudio(const VideoSettingsController *settings)
{
    const std::optional<PlayerTrack> track = settings ? settings->currentAudioTrack : std::nullopt;
    // The title is preferred, then the language; a track with neither reads the same as no track
    // at all.
    if (track && !track->title.isEmpty())
        return track->title;
    if (track && !track->language.isEmpty())
        return track->language;
    return QStringLiteral("default");
}
} // namespace

QString reportDiagnostics(const PlayerEngine *player, const VideoSettingsController *settings,
                          const PlayerDisplayController *display, const QString &uiCategory)
{
    // The settings' speed goes before the player's rate, and 1.0 stands when both are absent.
    // Position and duration are divided by 1000 to give seconds.
    const std::pair<const char *, QJsonValue> members[] = {
        {"ui_category", uiCategory},
        {"player_version", QStringLiteral("libmpv ") + mediaEngineVersion()},
        {"app_version", appVersion()},
        {"device_model", orUnknown(DeviceInfo::productName())},
        {"os_version", orUnknown(DeviceInfo::systemName())},
        {"current_time_sec", player ? player->position() / 1000 : 0},
        {"duration_sec", player ? player->duration() / 1000 : 0},
        {"playback_speed", settings ? settings->playbackSpeed : (player ? player->rate() : 1.0)},
        {"selected_quality", QStringLiteral("auto")},
        {"selected_subtitle", selectedSubtitle(settings)},
        {"selected_audio", selectedAudio(settings)},
        {"aspect_ratio", display ? aspectModeName(display->aspectMode) : QStringLiteral("fit")},
        {"volume", settings ? settings->volume : 1.0},
        {"buffering", player ? player->buffering() : false},
        {"network_status", unknown},
    };
    QStringList parts;
    for (const auto &[key, value] : members)
        parts << jsonText(QString::fromLatin1(key)) + QLatin1Char(':') + jsonText(value);
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}
