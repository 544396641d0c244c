#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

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

// The same for QML (singleton `MovieCardLogic`).
class MovieCardLogic : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit MovieCardLogic(QObject *parent = nullptr) : QObject(parent) {}

    // {radius, margin, titleSize, gap, textPadding, cornerInset,
    // pillPaddingH, pillPaddingV, pillRadius, ratingSize} for the screen width.
    Q_INVOKABLE QVariantMap dimensions(qreal screenWidth) const;
    Q_INVOKABLE QString typeLabel(const QString &givenLabel, const QString &type) const;
    Q_INVOKABLE bool hasSeriesStack(bool seriesStack, const QString &type) const;
    // The bar's fill; NaN means no progress (-1 back).
    Q_INVOKABLE qreal progressFill(qreal progress) const;
    Q_INVOKABLE bool drawsOverlayText(bool showTitle, const QString &title, const QString &caption) const;
    Q_INVOKABLE QString heroTag(const QString &given, const QString &tag, QObject *card) const;
    Q_INVOKABLE bool offersDownload(const QString &type) const;
    // The card-tier poster URL of an item map (a title's JSON); empty for
    // an item that cannot be read.
    Q_INVOKABLE QString posterUrl(const QVariantMap &item) const;
    // The card's default tap: the title page of the item with its picture
    // (`imageUrl`, else the item's poster), type, common tag and hero tag.
    Q_INVOKABLE void openDetail(const QVariantMap &item, const QString &imageUrl, const QString &heroTag) const;
    // The card's long press: the quick-actions panel of the item; its
    // details row runs the card's own tap (`handleTap()` of `card`).
    Q_INVOKABLE void showQuickActions(const QVariantMap &item, QObject *card) const;
};
