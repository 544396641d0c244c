/*
 * Turns colour settings, subtitle placement and cue lines into plain values for the player's view.
 * The functions share no state, so they can be called again on any change. Colours take two steps:
 * colorFilterMatrix works in 0..255 units, then colorFilterUniforms rescales its result for the
 * shader.
 */
#include "app/features/feature_video_player/presentation/player_picture.h"

#include "app/features/feature_video_player/domain/subtitle_spam_filter.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

std::optional<ColorMatrix> colorFilterMatrix(double brightness, double contrast, double saturation)
{
    if (brightness == 0.0 && contrast == 1.0 && saturation == 1.0)
        return std::nullopt;
    constexpr double luma[3] = {0.2126, 0.7152, 0.0722};
    // Contrast 1.5 gives 1.5 × 128 − 64 = 128, so middle grey stays put.
    const double offset = (1.0 - contrast) * 128.0 + brightness * 80.0;
    ColorMatrix m{};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            // The luma weights add up to 1, so each row of the mix does too and greys keep their
            // value at any saturation.
            const double mix = (1.0 - saturation) * luma[column] + (row == column ? saturation : 0.0);
            m[row][column] = contrast * mix;
        }
        m[row][4] = offset;
    }
    m[3][3] = 1.0;
    return m;
}

ColorFilterUniforms colorFilterUniforms(const ColorMatrix &m)
{
    ColorFilterUniforms out;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column)
            out.gain(row, column) = float(m[row][column]);
        out.offset[row] = float(m[row][4] / 255.0);
    }
    return out;
}

double subtitleBottomOffset(double position, double height, double bottomInset)
{
    const double base = std::max(8.0, bottomInset);
    if (!std::isfinite(height) || height <= 0)
        return base;
    // The highest position leaves 32 above the base line: height 400 without an inset gives 8 +
    // 360 = 368.
    return base + std::clamp(position, 0.0, 1.0) * std::max(0.0, height - 32.0 - base);
}

QString cleanCueText(const QStringList &lines, const SubtitleSpamFilter *filter)
{
    QStringList joined;
    for (const QString &line : lines)
        if (!line.trimmed().isEmpty())
            joined << line;
    QStringList kept;
    // One cue entry may hold several lines itself, so joining and splitting again lets each be
    // filtered alone.
    for (const QString &line : joined.join(QLatin1Char('\n')).split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty())
            continue;
        const QString cleaned = filter ? filter->sanitize(line.trimmed()) : line;
        // Compared after cleaning, so lines that differ only in removed text also collapse.
        if (!kept.isEmpty() && kept.last() == cleaned)
            continue;
        kept << cleaned;
    }
    return kept.join(QLatin1Char('\n'));
}

bool isRightToLeft(const QString &text)
{
    static const QRegularExpression _rtlPattern(QStringLiteral("[\\x{0600}-\\x{06FF}\\x{0750}-\\x{077F}\\x{08A0}-\\x{08FF}]"));
    return _rtlPattern.match(text).hasMatch();
}

QString watermarkText(const QString &userId) { return userId.size() > 8 ? userId.left(8) : userId; }
