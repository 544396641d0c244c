/*
 * Gives QML static functions for the player's texts, sizes and engine actions. Most pass their
 * arguments to a free function of the same name; the others check or convert what QML hands over,
 * such as plain integers for enum values and QObject pointers for engines. Loading dropped files
 * and changing the aspect mode start detached tasks, so those calls return before the work is
 * finished.
 */
#include "app/features/feature_video_player/presentation/player_view_helpers.h"

#include "app/core/services/local_store.h"
#include "app/features/feature_video_player/domain/subtitle_spam_filter.h"
#include "app/features/feature_video_player/presentation/player_display_controller.h"
#include "app/features/feature_video_player/presentation/player_gestures.h"
#include "app/features/feature_video_player/presentation/player_picker_data.h"
#include "app/features/feature_video_player/presentation/player_picture.h"
#include "app/features/feature_video_player/presentation/player_subtitle_files.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QPointer>

#include <cmath>

namespace {
// The arguments are taken by value because the task outlives the call that starts it. Each load
// catches its own errors, so a bad file does not stop the next, and the last file that loads ends
// up selected.
QCoro::Task<> loadOneAfterAnother(QPointer<PlayerEngine> player, QStringList paths)
{
    for (const QString &path : paths)
        co_await loadExternalSubtitleFile(player, path, subtitleFileName(path));
}
} // namespace

// The leading :: is needed here and in the wrappers below: without it the name would find this
// member again and the call would recurse forever.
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
    // The filter may be null when none is registered; it is passed on as it is.
    const SubtitleSpamFilter *filter = locator().find<SubtitleSpamFilter>();
    return ::cleanCueText(lines.split(QLatin1Char('\n')), filter).trimmed();
}

bool PlayerViewHelpers::isRightToLeft(const QString &text) { return ::isRightToLeft(text); }
QString PlayerViewHelpers::watermark() { return watermarkText(localStoreText(QStringLiteral("v2_user_id"))); }

QString PlayerViewHelpers::resumePositionText(int seconds) { return ::resumePositionText(seconds); }
// Rounded to the nearest whole number and not clamped: 0.256 gives "26%" and 1.5 gives "150%".
QString PlayerViewHelpers::percentText(double value) { return QString::number(std::lround(value * 100)) + QLatin1Char('%'); }

QString PlayerViewHelpers::speedHudText(double value, const QString &label)
{
    // A value of 2 gives "2.0x Speed"; zero or a negative value shows the label unchanged.
    if (value > 0)
        return QString::number(value, 'f', 1) + QStringLiteral("x Speed");
    return label;
}

bool PlayerViewHelpers::loadDroppedFiles(QObject *engine, const QList<QUrl> &urls)
{
    auto *player = qobject_cast<PlayerEngine *>(engine);
    if (!player)
        return false;
    QStringList paths;
    // Remote addresses and other file types are skipped silently, so a mixed drop still loads its
    // subtitle files.
    for (const QUrl &url : urls)
        if (url.isLocalFile() && isSubtitleFileName(url.toLocalFile()))
            paths << url.toLocalFile();
    if (paths.isEmpty())
        return false;
    startDetached(loadOneAfterAnother(player, paths), QStringLiteral("subtitle drop"));
    // True means that loading has started; how each file went is told to the viewer later.
    return true;
}

void PlayerViewHelpers::applyAspectMode(QObject *engine, int mode, double width, double height)
{
    auto *player = qobject_cast<PlayerEngine *>(engine);
    // The mode comes from QML as a plain integer, so it is checked against the enum's range before
    // the cast; a value outside it changes nothing.
    if (!player || mode < 0 || mode > int(PlayerAspectMode::original))
        return;
    // A 1920 x 1080 view gives about 1.78. A view without a size yet gives 0, which also avoids
    // dividing by zero.
    const double viewAspect = width > 0 && height > 0 ? width / height : 0.0;
    startDetached(::applyAspectMode(QPointer<PlayerEngine>(player), PlayerAspectMode(mode), viewAspect),
                  QStringLiteral("aspect mode"));
}

QVariantMap PlayerViewHelpers::pickerGeometry(double width, double height, QRectF button)
{
    const PickerGeometry g = ::pickerGeometry(QSizeF(width, height), button);
    return {{QStringLiteral("left"), g.left},
            {QStringLiteral("bottom"), g.bottom},
            {QStringLiteral("width"), g.width},
            {QStringLiteral("maxHeight"), g.maxHeight}};
}

double PlayerViewHelpers::sidePanelWidth(int panel, double windowWidth)
{
    // A slot outside the known panels takes no width, and is never cast to the enum.
    if (panel < 0 || panel > int(PlayerSidePanel::episodes))
        return 0;
    return ::sidePanelWidth(PlayerSidePanel(panel), windowWidth);
}

double PlayerViewHelpers::portraitVideoHeight(double width, double height, double available)
{
    return portraitSplit(QSizeF(width, height), available).videoHeight;
}
