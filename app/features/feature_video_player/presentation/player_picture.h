#pragma once

#include <QMatrix4x4>
#include <QString>
#include <QStringList>
#include <QVector4D>

#include <array>
#include <optional>

class SubtitleSpamFilter;

// A 4 × 5 colour matrix, rows red, green, blue, alpha; columns red, green,
// blue, alpha and an offset in 0..255 units.
using ColorMatrix = std::array<std::array<double, 5>, 4>;

// The picture's colour filter: none while brightness is 0, contrast 1 and
// saturation 1 exactly. Saturation mixes each pixel towards its grey (Rec.
// 709 luma weights): 0 gives the grey picture, 1 the original, above 1 more
// colour. Contrast then scales about the middle grey (offset (1 − c) × 128)
// and brightness lifts everything by brightness × 80.
std::optional<ColorMatrix> colorFilterMatrix(double brightness, double contrast, double saturation);

// The matrix as the colour filter's shader takes it, for colours in 0..1:
// the 4 × 4 gain (a column vector of red, green, blue, alpha is multiplied
// by it) and the offsets brought from 0..255 into 0..1.
struct ColorFilterUniforms
{
    QMatrix4x4 gain;
    QVector4D offset;
};
ColorFilterUniforms colorFilterUniforms(const ColorMatrix &matrix);

// The distance from the bottom of the view to the subtitle's lower edge for
// the vertical position (0 lowest, 1 highest) in a view `height` tall.
double subtitleBottomOffset(double position, double height, double bottomInset = 0);

// The engine's current cue lines as one text: blank lines dropped, each line
// cleaned of promotional text (with `filter` when given), a line equal to the
// one kept before it dropped.
QString cleanCueText(const QStringList &lines, const SubtitleSpamFilter *filter);

// Whether the text holds a letter of the Arabic script (Persian included).
bool isRightToLeft(const QString &text);

// The part of the user id the watermark shows: its first 8 characters; ""
// without an id.
QString watermarkText(const QString &userId);
