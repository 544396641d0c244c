/*
 * Turns player values into the texts and measures the settings panel shows. The functions keep no
 * state: each works from its arguments alone, so a page can call them in any order at every
 * rebuild. The speed and delay texts share small rounding helpers, the position functions map
 * between a downward track and an upward 0..1 value, and the hub functions boil a controller down
 * to one short text.
 */
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_kit.h"

#include "app/features/feature_video_player/presentation/player_display_controller.h"
#include "app/features/feature_video_player/presentation/player_picker_data.h"
#include "app/features/feature_video_player/presentation/player_picture.h"

#include <algorithm>
#include <cmath>

namespace {
const QChar minusSign(0x2212);

// The absolute value with one decimal, a trailing ".0" dropped.
QString oneDecimal(double value)
{
    // The sign is dropped here because signedSeconds() writes its own. QString::number uses a dot
    // in any locale, so the ".0" test holds: -2.0 becomes "2.0", then "2", while 1.5 stays "1.5".
    QString text = QString::number(std::abs(value), 'f', 1);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

QString signedSeconds(double seconds, const QString &unit)
{
    // Zero takes neither a sign nor the caller's unit, so both delay formats show the same "0s".
    if (seconds == 0)
        return QStringLiteral("0s");
    return (seconds > 0 ? QString(QLatin1Char('+')) : QString(minusSign)) + oneDecimal(seconds) + unit;
}
} // namespace

QString speedLabel(double speed)
{
    if (std::abs(speed - 1.0) < 0.001)
        return QStringLiteral("عادی (1x)");
    const double snapped = snapPlaybackSpeed(speed);
    // Quarters are exact in binary, so a plain comparison is enough: 2.0 gives "2x" and 1.25 gives
    // "1.25x".
    const bool whole = snapped == std::floor(snapped);
    return (whole ? QString::number(qint64(snapped)) : QString::number(snapped, 'f', 2)) + QLatin1Char('x');
}

QString speedHubValue(double speed)
{
    // The tolerance has to match the one in speedLabel(), or the long text for normal speed would
    // slip through to the hub.
    return std::abs(speed - 1.0) < 0.001 ? QStringLiteral("1x") : speedLabel(speed);
}

QString formatSubtitleDelayShort(double seconds) { return signedSeconds(seconds, QStringLiteral(" s")); }

QString syncOffsetLabel(double seconds) { return signedSeconds(seconds, QStringLiteral("s")); }

QString syncOffsetCaption(double seconds)
{
    if (seconds > 0)
        return QStringLiteral("زیرنویس دیرتر نمایش داده می‌شود");
    if (seconds < 0)
        return QStringLiteral("زیرنویس زودتر نمایش داده می‌شود");
    return QStringLiteral("همگام با صدا");
}

// Only the slider is held; syncOffsetLabel() gets the offset as it is. An offset of 20 puts the
// slider at 15 while the label reads "+20s".
double syncSliderValue(double seconds) { return std::clamp(seconds, -15.0, 15.0); }

double subtitlePositionAt(double y) { return std::clamp(1.0 - y / 148.0, 0.0, 1.0); }

QString subtitlePositionLabel(double position)
{
    // The two ends get words a little before the exact limits, so a press need not hit 0 or 1
    // precisely; 0.5 falls between them and reads as 50 percent.
    if (position <= 0.02)
        return QStringLiteral("پایین");
    if (position >= 0.98)
        return QStringLiteral("بالا");
    return QString::number(qRound(position * 100)) + QStringLiteral("٪");
}

// Turns the position back into a distance from the top: 1 gives 0, 0.25 gives 90 and 0 gives 120.
double subtitlePositionThumbTop(double position) { return (1.0 - std::clamp(position, 0.0, 1.0)) * 120.0; }

// Sizes up to 20 all preview at 11 and those from about 29.1 at 16; between them the sample
// scales, so 24 gives 13.2.
double subtitlePreviewFontSize(double fontSize) { return std::clamp(fontSize * 0.55, 11.0, 16.0); }

double subtitlePreviewBottomSpace(double position) { return subtitleBottomOffset(position, 112); }

double speedControlTop(bool premium) { return premium ? 3.0 : 2.0; }

// Counts the quarter steps from 0.25 to the top: 7 up to 2.0 and 11 up to 3.0.
int speedControlSteps(bool premium) { return int(std::lround((speedControlTop(premium) - 0.25) / 0.25)); }

bool speedChipLocked(double value, bool premium) { return !premium && value > 2.001; }

QList<double> speedChipValues() { return {0.5, 1.0, 1.25, 1.5, 2.0, 3.0}; }

QString subtitleHubValue(const VideoSettingsController &settings)
{
    const QString off = QStringLiteral("خاموش");
    // The order decides what wins: the switch first, then an external file's name, then the
    // engine's track.
    if (!settings.subtitleEnabled)
        return off;
    if (settings.externalSubtitleName)
        return *settings.externalSubtitleName;
    const std::optional<PlayerTrack> &track = settings.currentSubtitleTrack;
    // Subtitles may be switched on with no real track chosen, which the hub still shows as off.
    if (!track || track->isNo())
        return off;
    if (!track->title.isEmpty())
        return track->title;
    if (!track->language.isEmpty())
        return track->language;
    return QStringLiteral("فعال");
}

QString audioHubValue(const VideoSettingsController &settings) { return audioPickerLabel(settings); }

QString pictureHubValue(const PlayerDisplayController &display)
{
    // The comparison is exact, so a value merely close to neutral counts as customised. Brightness
    // is neutral at 0, the other two at 1.
    const bool neutral = display.brightness == 0 && display.contrast == 1 && display.saturation == 1;
    return neutral ? QStringLiteral("پیش‌فرض") : QStringLiteral("سفارشی");
}

QString performanceModeLabel(PlayerPerformanceMode mode)
{
    // With no default branch, a compiler can warn when a new mode lacks a case. The return after
    // the switch gives an empty text for an integer cast to no known mode.
    switch (mode) {
    case PlayerPerformanceMode::auto_:
        return QStringLiteral("Auto");
    case PlayerPerformanceMode::hardware:
        return QStringLiteral("Hardware Acceleration");
    case PlayerPerformanceMode::software:
        return QStringLiteral("Software Decoding");
    case PlayerPerformanceMode::batterySaver:
        return QStringLiteral("Battery Saver");
    case PlayerPerformanceMode::lowData:
        return QStringLiteral("Low Data");
    case PlayerPerformanceMode::highQuality:
        return QStringLiteral("High Quality");
    }
    return QString();
}

QString performanceModeDescription(PlayerPerformanceMode mode)
{
    switch (mode) {
    case PlayerPerformanceMode::auto_:
        return QStringLiteral("تعادل بین کیفیت و مصرف");
    case PlayerPerformanceMode::hardware:
        return QStringLiteral("شتاب سخت‌افزاری");
    case PlayerPerformanceMode::software:
        return QStringLiteral("رمزگشایی نرم‌افزاری");
    case PlayerPerformanceMode::batterySaver:
        return QStringLiteral("کاهش مصرف باتری");
    case PlayerPerformanceMode::lowData:
        return QStringLiteral("مصرف داده کمتر");
    case PlayerPerformanceMode::highQuality:
        return QStringLiteral("کیفیت بالاتر");
    }
    return QString();
}

QString subtitleEncodingLabel(SubtitleEncoding encoding)
{
    switch (encoding) {
    case SubtitleEncoding::auto_:
        return QStringLiteral("Auto Detect");
    case SubtitleEncoding::utf8:
        return QStringLiteral("UTF-8");
    case SubtitleEncoding::windows1256:
        return QStringLiteral("Windows-1256");
    case SubtitleEncoding::arabic:
        return QStringLiteral("Arabic");
    case SubtitleEncoding::persian:
        return QStringLiteral("Persian");
    }
    return QString();
}
