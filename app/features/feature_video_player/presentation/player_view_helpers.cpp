#include "app/features/feature_video_player/presentation/player_view_helpers.h"

#include "app/core/services/local_store.h"
#include "app/features/feature_video_player/domain/subtitle_spam_filter.h"
#include "app/features/feature_video_player/presentation/player_gestures.h"
#include "app/features/feature_video_player/presentation/player_picker_data.h"
#include "app/features/feature_video_player/presentation/player_picture.h"
#include "app/features/feature_video_player/presentation/player_subtitle_files.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QPointer>

#include <cmath>

namespace {
QCoro::Task<> loadOneAfterAnother(QPointer<PlayerEngine> player, QStringList paths)
{
    for (const QString &path : paths)
        co_await loadExternalSubtitleFile(player, path, subtitleFileName(path));
}
} // namespace

QString PlayerViewHelpers::formatPlaybackTime(qint64 ms) { return ::formatPlaybackTime(ms); }
QString PlayerViewHelpers::pickerBadge(const QString &label) { return ::pickerBadge(label); }
QString PlayerViewHelpers::holdSpeedRateText(double rate) { return ::holdSpeedRateText(rate); }
int PlayerViewHelpers::holdSpeedChevronCount(double rate) { return ::holdSpeedChevronCount(rate); }
bool PlayerViewHelpers::holdSpeedReversed(double rate) { return ::holdSpeedReversed(rate); }
int PlayerViewHelpers::holdSpeedPulseMs(double rate) { return ::holdSpeedPulseMs(rate); }
double PlayerViewHelpers::subtitleBottomOffset(double position, double height)
{
    return ::subtitleBottomOffset(position, height);
}

QString PlayerViewHelpers::cueText(const QString &lines)
{
    const SubtitleSpamFilter *filter = locator().find<SubtitleSpamFilter>();
    return ::cleanCueText(lines.split(QLatin1Char('\n')), filter).trimmed();
}

bool PlayerViewHelpers::isRightToLeft(const QString &text) { return ::isRightToLeft(text); }
QString PlayerViewHelpers::watermark() { return watermarkText(localStoreText(QStringLiteral("v2_user_id"))); }

QString PlayerViewHelpers::qualityLabel(QObject *player)
{
    const auto *controller = qobject_cast<NewPageVideoPlayerController *>(player);
    return controller ? qualityPickerLabel(*controller) : QStringLiteral("Auto");
}

QString PlayerViewHelpers::resumePositionText(int seconds) { return ::resumePositionText(seconds); }
QString PlayerViewHelpers::percentText(double value) { return QString::number(std::lround(value * 100)) + QLatin1Char('%'); }

QString PlayerViewHelpers::speedHudText(double value, const QString &label)
{
    if (value > 0)
        return QString::number(value, 'f', 1) + QStringLiteral("x Speed");
    return label;
}

bool PlayerViewHelpers::loadDroppedFiles(PlayerEngine *player, const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls)
        if (url.isLocalFile() && isSubtitleFileName(url.toLocalFile()))
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return false;
    startDetached(loadOneAfterAnother(player, paths), QStringLiteral("subtitle drop"));
    return true;
}
