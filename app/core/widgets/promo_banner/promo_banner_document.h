#pragma once

#include <QColor>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

struct HomeCatagoryItemModel;

// The look of a promotional banner, from its document's "style_config".
struct PromoBannerStyle
{
    QString variant = QStringLiteral("card");
    QColor gradientStart = QColor::fromRgba(0xFF6C63FF);
    QColor gradientEnd = QColor::fromRgba(0xFF1A1A2E);
    // "left" (exactly) aligns the texts left; anything else right.
    bool alignLeft = false;
    double overlayOpacity = 0.5;
    double borderRadius = 16;

    // Missing or unreadable keys keep their defaults; a value that is not
    // an object gives all defaults.
    static PromoBannerStyle fromJson(const QVariant &styleConfig);
};

// A colour text of the banner: "#" removed, six hex digits made opaque,
// exactly eight read as alpha, red, green, blue; nullopt for anything else.
std::optional<QColor> parsePromoColour(const QVariant &value);

// The banner a section shows: its values text when that is a JSON object,
// else one derived from the section and its first item.
struct PromoBannerDocument
{
    QVariantMap document;
    QString trackingId;
    QString bannerId;
    PromoBannerStyle style;
    // The "destination" object, when it is one.
    std::optional<QVariantMap> destination;

    static PromoBannerDocument fromSection(const HomeCatagoryItemModel &section);
};
