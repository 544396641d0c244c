/*
 * Builds a banner's document from a home section and resolves the ids, style and destination read
 * from it. The section's values text wins when it decodes to an object; otherwise a document of
 * the same shape is put together from the section and its first item, so the later steps read one
 * format. The style starts from defaults and is overwritten key by key, so one unreadable colour
 * or number does not disturb the others.
 */
#include "app/core/widgets/promo_banner/promo_banner_document.h"

#include "app/core/models/home_catagory.h"
#include "platform/json_value.h"

#include <QRegularExpression>

#include <optional>

namespace {
// A value "taken as text": its JSON text form; empty for null or absent.
QString textOf(const QVariant &value)
{
    if (!value.isValid())
        return QString();
    return JsonValue::textForm(value).value_or(QString());
}

// Accepts only values already stored as numbers. Text such as "0.5" is refused, although QVariant
// could convert it, and the caller then keeps its default.
std::optional<double> numberOf(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Double:
        return value.toDouble();
    default:
        return std::nullopt;
    }
}

QVariantMap derivedDocument(const HomeCatagoryItemModel &section)
{
    // A missing list and an empty one are treated alike: a blank item stands in, so the fields
    // below can be read without further tests.
    const HomeItemData first = section.items && !section.items->isEmpty() ? section.items->first() : HomeItemData();
    QVariantMap document;
    document.insert(QStringLiteral("id"), first.id.value_or(QString()));
    document.insert(QStringLiteral("tracking_id"), section.id.value_or(QString()));
    const QString itemTitle = first.title.value_or(QString());
    // An item title that is present but empty also gives way to the section's title, which
    // value_or() alone would not do. The picture below follows the same rule, from the 2x
    // thumbnail to the 1x one.
    document.insert(QStringLiteral("title"), itemTitle.isEmpty() ? section.title.value_or(QString()) : itemTitle);
    document.insert(QStringLiteral("subtitle"), first.subtitle.value_or(QString()));
    const QString wide = first.thumbnail_2x.value_or(QString());
    document.insert(QStringLiteral("image_url"), wide.isEmpty() ? first.thumbnail_1x.value_or(QString()) : wide);
    document.insert(QStringLiteral("style_config"), QVariantMap{{QStringLiteral("variant"), QStringLiteral("card")}});
    // "none" matches no branch of PromoBannerNavigator::navigate(), so tapping a derived banner
    // reports the click and opens nothing.
    document.insert(QStringLiteral("destination"), QVariantMap{{QStringLiteral("type"), QStringLiteral("none")}});
    return document;
}
} // namespace

std::optional<QColor> parsePromoColour(const QVariant &value)
{
    QString text = textOf(value);
    if (text.isEmpty())
        return std::nullopt;
    text.remove(QLatin1Char('#'));
    // Six digits carry no alpha, so full opacity goes in front: "#6C63FF" becomes "FF6C63FF",
    // which reads as alpha 255, red 108, green 99, blue 255.
    if (text.size() == 6)
        text.prepend(QStringLiteral("FF"));
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{8}$"));
    if (!hex.match(text).hasMatch())
        return std::nullopt;
    // Eight hex digits fit in 32 bits, so after the match the conversion needs no check of its
    // own. fromRgba() keeps the alpha byte, which the QColor constructor taking a QRgb ignores.
    return QColor::fromRgba(QRgb(text.toUInt(nullptr, 16)));
}

PromoBannerStyle PromoBannerStyle::fromJson(const QVariant &styleConfig)
{
    PromoBannerStyle style;
    if (styleConfig.typeId() != QMetaType::QVariantMap)
        return style;
    const QVariantMap config = styleConfig.toMap();
    // Presence alone decides here: a variant that is given replaces "card" whatever its text,
    // while the colours and numbers below must also parse.
    if (config.contains(QStringLiteral("variant")))
        style.variant = textOf(config.value(QStringLiteral("variant")));
    if (const auto start = parsePromoColour(config.value(QStringLiteral("gradient_start"))))
        style.gradientStart = *start;
    if (const auto end = parsePromoColour(config.value(QStringLiteral("gradient_end"))))
        style.gradientEnd = *end;
    style.alignLeft = textOf(config.value(QStringLiteral("text_align"))) == QLatin1String("left");
    if (const auto opacity = numberOf(config.value(QStringLiteral("overlay_opacity"))))
        style.overlayOpacity = *opacity;
    if (const auto radius = numberOf(config.value(QStringLiteral("border_radius"))))
        style.borderRadius = *radius;
    return style;
}

PromoBannerDocument PromoBannerDocument::fromSection(const HomeCatagoryItemModel &section)
{
    PromoBannerDocument banner;
    const QString values = section.values.value_or(QString());
    const std::optional<QVariantMap> decoded = JsonValue::decodeObject(values.toUtf8());
    // The two sources are not merged. A decoded object without a title stays without one, even
    // when the first item has it.
    banner.document = decoded ? *decoded : derivedDocument(section);
    const QString tracking = textOf(banner.document.value(QStringLiteral("tracking_id")));
    const QString sectionId = section.id.value_or(QString());
    // Resolved before bannerId, which falls back on it. The fixed last choice keeps both from
    // being empty: with no ids anywhere, both become "promo_unknown".
    banner.trackingId = !tracking.isEmpty() ? tracking : !sectionId.isEmpty() ? sectionId : QStringLiteral("promo_unknown");
    const QString id = textOf(banner.document.value(QStringLiteral("id")));
    banner.bannerId = id.isEmpty() ? banner.trackingId : id;
    banner.style = PromoBannerStyle::fromJson(banner.document.value(QStringLiteral("style_config")));
    const QVariant destination = banner.document.value(QStringLiteral("destination"));
    if (destination.typeId() == QMetaType::QVariantMap)
        banner.destination = destination.toMap();
    return banner;
}
