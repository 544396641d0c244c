/*
 * Offers fixed chips for subtitle size and colour and writes a pressed one to the settings. The
 * chips are rebuilt from the settings, so the chosen mark reflects the stored value and not the
 * press itself.
 */
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_subtitle_style_view_state.h"

#include "app/features/feature_video_player/presentation/video_settings_controller.h"

namespace {
PlayerSettingsChoice sizeChip(const QString &label, double size)
{
    PlayerSettingsChoice chip;
    chip.value = size;
    chip.label = label;
    return chip;
}

PlayerSettingsChoice colourChip(const QString &label, quint32 argb)
{
    PlayerSettingsChoice chip;
    // Widened to 64 bits because opaque colours exceed a signed 32-bit integer: 0xFFFFFFFF is
    // 4294967295 and would otherwise turn into -1.
    chip.value = qint64(argb);
    chip.label = label;
    chip.swatch = QColor::fromRgba(argb);
    return chip;
}
} // namespace

PlayerSettingsSubtitleStyleViewState::PlayerSettingsSubtitleStyleViewState(QObject *parent)
    : PlayerSettingsPageState(settingsChanges, parent)
{
}

void PlayerSettingsSubtitleStyleViewState::rebuild()
{
    const VideoSettingsController *s = settings();
    QList<PlayerSettingsChoice> sizes = {
        sizeChip(QStringLiteral("کوچک"), 14),
        sizeChip(QStringLiteral("متوسط"), 18),
        sizeChip(QStringLiteral("بزرگ"), 22),
        sizeChip(QStringLiteral("خیلی بزرگ"), 26),
    };
    // A stored size of 18 marks the second chip; 20 lies between two chips and marks none.
    markSelected(sizes, s ? QVariant(s->subtitleFontSize) : QVariant());
    m_sizes.setChoices(sizes);
    QList<PlayerSettingsChoice> colours = {
        colourChip(QStringLiteral("سفید"), 0xFFFFFFFF),
        colourChip(QStringLiteral("زرد"), 0xFFFFEB3B),
        colourChip(QStringLiteral("فیروزه‌ای"), 0xFF7EE8FA),
        colourChip(QStringLiteral("سبز"), 0xFF9AE6B4),
    };
    // Given the same qint64 form as the chip values, so that like is compared with like.
    markSelected(colours, s ? QVariant(qint64(s->subtitleColor.rgba())) : QVariant());
    m_colours.setChoices(colours);
    Q_EMIT changed();
}

void PlayerSettingsSubtitleStyleViewState::chooseSize(double size)
{
    if (VideoSettingsController *s = settings())
        s->setSubtitleFontSize(size);
}

void PlayerSettingsSubtitleStyleViewState::chooseColour(qint64 argb)
{
    // Narrowing restores the 32 ARGB bits, and fromRgba keeps the alpha byte that fromRgb would
    // ignore.
    if (VideoSettingsController *s = settings())
        s->setSubtitleColor(QColor::fromRgba(quint32(argb)));
}
