#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The title card's rules (movie_card_rules.h) and actions for QML
// (singleton `MovieCardLogic`).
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
