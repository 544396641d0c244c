#pragma once

#include "app/core/media/poster_image_tier.h"

#include "app/core/widgets/promo_banner/promo_banner_document.h"
#include "app/core/models/home_catagory.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

// Where a banner's tap leads, by the destination's "type" (or, without one,
// its "route"): the party sheet, the plans page, an external link (through
// the link allow-list), an in-app route, a title page or a collection. An
// unknown kind, "none" or a missing destination does nothing.
namespace PromoBannerNavigator {
// `bannerTitle` names the collection page a "collection_detail" opens.
QCoro::Task<> navigate(std::optional<QVariantMap> destination, QString bannerTitle = QString());
}

// Reports a banner's impression once: the first visible fraction of at least
// 0.45 it is told sends it; later ones do nothing while it lives. (The
// analytics service also sends one impression per screen and banner per run.)
class PromoBannerTracker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString trackingId MEMBER m_trackingId NOTIFY changed)
    Q_PROPERTY(QString bannerId MEMBER m_bannerId NOTIFY changed)
    Q_PROPERTY(QString layoutScreen MEMBER m_layoutScreen NOTIFY changed)
    Q_PROPERTY(int sectionIndex MEMBER m_sectionIndex NOTIFY changed)
    Q_PROPERTY(QString variantName MEMBER m_variantName NOTIFY changed)
    Q_PROPERTY(bool reported READ reported NOTIFY reportedChanged)

public:
    static constexpr qreal impressionFraction = 0.45;

    explicit PromoBannerTracker(QObject *parent = nullptr) : QObject(parent) {}

    bool reported() const { return m_reported; }
    // A new measure of the banner's visible fraction.
    Q_INVOKABLE void visibilityChanged(qreal visibleFraction);

Q_SIGNALS:
    void changed();
    void reportedChanged();

private:
    QString m_trackingId;
    QString m_bannerId;
    QString m_layoutScreen;
    int m_sectionIndex = 0;
    QString m_variantName;
    bool m_reported = false;
};

// One promo section as the banner view draws it: the banner document (its
// own or the one derived from the section), its style and its tap.
class PromoBannerModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The section's JSON, as the layout's rows carry it.
    Q_PROPERTY(QVariantMap section READ section WRITE setSection NOTIFY bannerChanged)
    // "home", "categories" or "profile".
    Q_PROPERTY(QString layoutScreen MEMBER m_layoutScreen NOTIFY bannerChanged)
    Q_PROPERTY(int sectionIndex MEMBER m_sectionIndex NOTIFY bannerChanged)
    Q_PROPERTY(QString trackingId READ trackingId NOTIFY bannerChanged)
    Q_PROPERTY(QString bannerId READ bannerId NOTIFY bannerChanged)
    // "card", "full_bleed", "split" or "compact" (any other draws a card).
    Q_PROPERTY(QString variant READ variant NOTIFY bannerChanged)
    Q_PROPERTY(QString title READ title NOTIFY bannerChanged)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY bannerChanged)
    Q_PROPERTY(QString badge READ badge NOTIFY bannerChanged)
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY bannerChanged)
    Q_PROPERTY(QString iconUrl READ iconUrl NOTIFY bannerChanged)
    Q_PROPERTY(QString ctaPrimary READ ctaPrimary NOTIFY bannerChanged)
    Q_PROPERTY(QColor gradientStart READ gradientStart NOTIFY bannerChanged)
    Q_PROPERTY(QColor gradientEnd READ gradientEnd NOTIFY bannerChanged)
    Q_PROPERTY(bool alignLeft READ alignLeft NOTIFY bannerChanged)
    Q_PROPERTY(qreal overlayOpacity READ overlayOpacity NOTIFY bannerChanged)
    Q_PROPERTY(qreal borderRadius READ borderRadius NOTIFY bannerChanged)

public:
    explicit PromoBannerModel(QObject *parent = nullptr) : QObject(parent) {}

    QVariantMap section() const { return m_section; }
    void setSection(const QVariantMap &section);

    QString trackingId() const { return m_banner.trackingId; }
    QString bannerId() const { return m_banner.bannerId; }
    QString variant() const { return m_banner.style.variant; }
    QString title() const { return text(QStringLiteral("title")); }
    QString subtitle() const { return text(QStringLiteral("subtitle")); }
    QString badge() const { return text(QStringLiteral("badge")); }
    // Pictures named by a path lie under the file base.
    QString imageUrl() const { return imageUrlOf(text(QStringLiteral("image_url"))); }
    QString iconUrl() const { return imageUrlOf(text(QStringLiteral("icon_url"))); }
    QString ctaPrimary() const { return text(QStringLiteral("cta_primary")); }
    QColor gradientStart() const { return m_banner.style.gradientStart; }
    QColor gradientEnd() const { return m_banner.style.gradientEnd; }
    bool alignLeft() const { return m_banner.style.alignLeft; }
    qreal overlayOpacity() const { return m_banner.style.overlayOpacity; }
    qreal borderRadius() const { return m_banner.style.borderRadius; }

    // The banner's tap: the click report, started without waiting, then the
    // destination.
    Q_INVOKABLE void onTap();

Q_SIGNALS:
    void bannerChanged();

private:
    QString text(const QString &key) const;

    QVariantMap m_section;
    PromoBannerDocument m_banner = PromoBannerDocument::fromSection(HomeCatagoryItemModel());
    QString m_layoutScreen = QStringLiteral("home");
    int m_sectionIndex = 0;
};
