/*
 * Fills the three pickers and passes a choice on to the free functions that carry it out.
 * refresh() reads the quality target and the settings, and emits changed() when a label or chosen
 * value differs from the stored one. The choose methods leave those stored values alone, so a
 * choice shows up here with the next refresh().
 */
#include "app/features/feature_video_player/presentation/player_quick_pickers.h"

#include "app/features/feature_video_player/domain/player_quality_service.h"
#include "app/features/feature_video_player/presentation/player_overlay_controller.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"
#include "toolkit/async.h"
#include "toolkit/service_registry.h"

namespace {
// No value becomes an invalid QVariant, which QML sees as undefined.
QVariant optionalValue(const std::optional<QString> &value) { return value ? QVariant(*value) : QVariant(); }

// The parameters are taken by value so that they live in the coroutine, which may outlast the
// caller's label and the objects pointed to.
QCoro::Task<> changeQuality(QString label, QPointer<PlayerQualityTarget> target, QPointer<PlayerEngine> engine,
                            QPointer<PlayerOverlayController> overlay)
{
    co_await switchQuality(label, target, engine, overlay);
}
} // namespace

PlayerQuickPickers::PlayerQuickPickers(PlayerQualityTarget *quality, VideoSettingsController *settings,
                                       PlayerOverlayController *overlay, QObject *parent)
    : QObject(parent), m_quality(quality), m_settings(settings), m_overlay(overlay)
{
    refresh();
}

void PlayerQuickPickers::refresh()
{
    QStringList qualities;
    if (m_quality)
        for (const QualityOption &option : PlayerQualityService::qualityOptions(*m_quality))
            qualities << option.label;
    // The models are refilled on every refresh, ahead of the early return below; changed() covers
    // just the labels and values.
    m_qualityOptions.setOptions(qualityPickerOptions(qualities));
    m_subtitleOptions.setOptions(m_settings ? subtitlePickerOptions(*m_settings) : QList<PlayerQuickPickerOption>{});
    m_audioOptions.setOptions(m_settings ? audioPickerOptions(*m_settings) : QList<PlayerQuickPickerOption>{});

    // The fallbacks equal the fields' initial values, so a first refresh without target and
    // settings emits nothing.
    const QString qualityLabel = m_quality ? qualityPickerLabel(*m_quality) : QStringLiteral("Auto");
    const QVariant subtitleValue = m_settings ? optionalValue(subtitlePickerValue(*m_settings)) : QVariant();
    const QVariant audioValue = m_settings ? optionalValue(audioPickerValue(*m_settings)) : QVariant();
    const QString audioLabel = m_settings ? audioPickerLabel(*m_settings) : QStringLiteral("پیش‌فرض");
    if (qualityLabel == m_qualityLabel && subtitleValue == m_subtitleValue && audioValue == m_audioValue
        && audioLabel == m_audioLabel)
        return;
    m_qualityLabel = qualityLabel;
    m_subtitleValue = subtitleValue;
    m_audioValue = audioValue;
    m_audioLabel = audioLabel;
    Q_EMIT changed();
}

void PlayerQuickPickers::chooseQuality(const QString &label)
{
    // The engine is null here until setEngine() has been called.
    if (m_quality)
        startDetached(changeQuality(label, m_quality, m_engine, m_overlay), QStringLiteral("quality change"));
}

void PlayerQuickPickers::chooseSubtitle(const QString &value)
{
    // The leading :: selects the free function; without it the name would find this method.
    if (m_settings)
        ::chooseSubtitle(*m_settings, m_engine, value);
}

void PlayerQuickPickers::chooseAudio(const QString &value)
{
    if (m_settings)
        ::chooseAudio(*m_settings, m_overlay, value);
}
