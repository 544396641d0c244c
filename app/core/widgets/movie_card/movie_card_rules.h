#pragma once

#include <QString>

#include <optional>

// Metrics of the title card at one width class.
struct _CardDimensions
{
    qreal radius = 11;
    qreal margin = 0;
    qreal titleSize = 12;
    qreal gap = 6;
    qreal textPadding = 0;
    qreal cornerInset = 8;
    qreal pillPaddingH = 6;
    qreal pillPaddingV = 3;
    qreal pillRadius = 6;
    qreal ratingSize = 10;

    bool operator==(const _CardDimensions &) const = default;
};

enum class CardWidthClass { compact, medium, wide };

// What the title card decides before drawing, in one place so it can be
// checked without a window.
namespace MovieCardRules {
// Wide above 1200, medium above 600, compact otherwise.
CardWidthClass widthClass(qreal screenWidth);
// The metrics every card uses (the poster-and-details style).
_CardDimensions dimensions(CardWidthClass widthClass);
// The given label when it is not blank, else by the type (lower-cased).
QString typeLabel(const std::optional<QString> &givenLabel, const std::optional<QString> &type);
// The stacked strips behind the poster: for every type other than "video",
// in any case.
bool hasSeriesStack(bool seriesStack, const std::optional<QString> &type);
// The bar's fill, clamped to 0..1; nullopt: no bar (and no gap).
std::optional<qreal> progressFill(std::optional<qreal> progress);
// The poster's scrim goes with the title.
bool drawsScrim(bool showTitle);
// The overlay text block: a title to show or a caption.
bool drawsOverlayText(bool showTitle, const QString &title, const QString &caption);
// The shared-element tag handed to the title page.
QString heroTag(const QString &given, const QString &tag, quintptr identity);
// The download quick action: for the types "video" and "movie", any case.
bool offersDownload(const std::optional<QString> &type);
} // namespace MovieCardRules

namespace DeepLinkingHelper {
// "/detail/" + tag (as given), then "?type=..." and "pic=..." (each
// URI-component encoded) joined by "&" for those present (pic only when
// non-empty).
QString detailPath(const QString &tag, const QString &pic, const std::optional<QString> &type);
} // namespace DeepLinkingHelper
