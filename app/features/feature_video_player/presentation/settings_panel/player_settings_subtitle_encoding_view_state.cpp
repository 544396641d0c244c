/*
 * Lists the subtitle encodings and applies the chosen one. The choice goes into the settings
 * first; only when an external subtitle file is recorded there is that file loaded again with the
 * new encoding.
 */
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_subtitle_encoding_view_state.h"

#include "app/core/services/seams_messages.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_kit.h"
#include "app/features/feature_video_player/presentation/player_subtitle_files.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

#include <QPointer>

PlayerSettingsSubtitleEncodingViewState::PlayerSettingsSubtitleEncodingViewState(QObject *parent)
    : PlayerSettingsPageState(settingsChanges, parent)
{
}

void PlayerSettingsSubtitleEncodingViewState::rebuild()
{
    QList<PlayerSettingsChoice> rows;
    // Relies on auto_ being the first enumerator, persian the last, and the values between them
    // having no gaps.
    for (int value = int(SubtitleEncoding::auto_); value <= int(SubtitleEncoding::persian); ++value) {
        PlayerSettingsChoice row;
        row.value = value;
        row.label = subtitleEncodingLabel(SubtitleEncoding(value));
        rows << row;
    }
    const VideoSettingsController *s = settings();
    // Without settings an invalid value is passed, as there is no current encoding to mark.
    markSelected(rows, s ? QVariant(int(s->subtitleEncoding)) : QVariant());
    m_rows.setChoices(rows);
    Q_EMIT changed();
}

void PlayerSettingsSubtitleEncodingViewState::choose(int encoding)
{
    // QML passes a plain integer, so the range is tested before the cast to the enum.
    if (encoding < int(SubtitleEncoding::auto_) || encoding > int(SubtitleEncoding::persian))
        return;
    startDetached(chooseEncoding(SubtitleEncoding(encoding)), QStringLiteral("subtitle encoding"));
}

QCoro::Task<> PlayerSettingsSubtitleEncodingViewState::chooseEncoding(SubtitleEncoding encoding)
{
    QPointer<VideoSettingsController> s = settings();
    if (!s)
        co_return;
    // Stored before the file is looked at, so the choice is kept even when there is nothing to
    // reload.
    s->setSubtitleEncoding(encoding);
    if (!s->externalSubtitlePath)
        co_return;
    // A path without a name is not loaded; the viewer is told instead.
    if (!s->externalSubtitleName) {
        if (UserMessages *messages = findSeam<UserMessages>())
            messages->showMessage(QStringLiteral("زیرنویس"), QStringLiteral("زیرنویس خارجی انتخاب نشده"));
        co_return;
    }
    // Copies in the coroutine's frame stay unchanged if the settings change during the load.
    const QString path = *s->externalSubtitlePath;
    const QString name = *s->externalSubtitleName;
    QPointer<PlayerEngine> engine = host() ? host()->engine() : nullptr;
    co_await loadExternalSubtitleFile(engine, path, name, encoding);
}
