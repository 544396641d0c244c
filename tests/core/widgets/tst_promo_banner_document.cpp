/*
 * Checks how a home section turns into a promo banner: its `values` text is read as JSON when it
 * holds an object, and otherwise a document is derived from the section and its first item.
 * section() builds the input with one item and the given `values`; parsePromoColour() is tested
 * alone first, then through the style that uses it. No state is shared between the tests.
 */
#include "app/core/widgets/promo_banner/promo_banner_document.h"
#include "app/core/models/home_catagory.h"

#include <QTest>

class TestPromoBannerDocument : public QObject
{
    Q_OBJECT

    static HomeCatagoryItemModel section(const std::optional<QString> &values)
    {
        // The texts and ids differ from one another, so a check on the fallback can tell which
        // field was read: "it_7" comes from the item, "sec_3" from the section.
        HomeItemData item;
        item.id = QStringLiteral("it_7");
        item.title = QStringLiteral("شب بی‌چراغ");
        item.subtitle = QStringLiteral("فصل دوم");
        item.thumbnail_1x = QStringLiteral("posters/a.jpg");
        // The fallback's image_url is expected to be this one; the 1x path differs so that a
        // mix-up shows.
        item.thumbnail_2x = QStringLiteral("backdrops/a.jpg");
        HomeCatagoryItemModel model(QList<HomeItemData>{item}, QStringLiteral("ویژه"), QStringLiteral("promo"));
        model.id = QStringLiteral("sec_3");
        model.values = values;
        return model;
    }

private Q_SLOTS:
    // Colour texts: "#" dropped, six digits opaque, eight keep their alpha,
    // anything else the default.
    void colours_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<uint>("argb");
        QTest::newRow("#6C63FF") << QVariant(QStringLiteral("#6C63FF")) << true << 0xFF6C63FFu;
        QTest::newRow("6c63ff") << QVariant(QStringLiteral("6c63ff")) << true << 0xFF6C63FFu;
        // Eight digits are read as alpha, red, green, blue: 80 is the alpha here, not the red.
        QTest::newRow("#806C63FF keeps alpha") << QVariant(QStringLiteral("#806C63FF")) << true << 0x806C63FFu;
        QTest::newRow("##123456 (every # removed)") << QVariant(QStringLiteral("##123456")) << true << 0xFF123456u;
        // The three-digit short form is refused, although QColor itself would accept it. The 0u in
        // the invalid rows is only a filler that colours() does not compare.
        QTest::newRow("#FFF") << QVariant(QStringLiteral("#FFF")) << false << 0u;
        QTest::newRow("not hex") << QVariant(QStringLiteral("#GG63FF")) << false << 0u;
        QTest::newRow("empty") << QVariant(QString()) << false << 0u;
        QTest::newRow("absent") << QVariant() << false << 0u;
    }
    void colours()
    {
        QFETCH(QVariant, text);
        QFETCH(bool, valid);
        QFETCH(uint, argb);
        const std::optional<QColor> colour = parsePromoColour(text);
        QCOMPARE(colour.has_value(), valid);
        if (valid)
            QCOMPARE(colour->rgba(), QRgb(argb));
    }

    // The style: bad colours fall back, "left" is exact, numbers only from
    // JSON numbers.
    void style()
    {
        // Good and bad values are mixed on purpose: the number 42 becomes the text "42", "#FFF"
        // falls back to opaque 6C63FF, "LEFT" does not count as left, 0.7 is kept, and the radius
        // "9", being a text, gives the default 16.
        const PromoBannerDocument banner = PromoBannerDocument::fromSection(section(QStringLiteral(
            "{\"id\": 42, \"tracking_id\": \"trk\", \"style_config\": {\"variant\": \"split\", \"gradient_start\": \"#FFF\","
            " \"gradient_end\": \"#806C63FF\", \"text_align\": \"LEFT\", \"overlay_opacity\": 0.7, \"border_radius\": \"9\"},"
            " \"destination\": {\"type\": \"movie_detail\", \"slug\": \"x\"}}")));
        QCOMPARE(banner.bannerId, QStringLiteral("42"));
        QCOMPARE(banner.trackingId, QStringLiteral("trk"));
        QCOMPARE(banner.style.variant, QStringLiteral("split"));
        QCOMPARE(banner.style.gradientStart.rgba(), QRgb(0xFF6C63FF));
        QCOMPARE(banner.style.gradientEnd.rgba(), QRgb(0x806C63FF));
        QVERIFY(!banner.style.alignLeft);
        QCOMPARE(banner.style.overlayOpacity, 0.7);
        QCOMPARE(banner.style.borderRadius, 16.0);
        QVERIFY(banner.destination);
        QCOMPARE(banner.destination->value(QStringLiteral("slug")).toString(), QStringLiteral("x"));
        // The counterpart of "LEFT" above: the lower-case word alone does switch the alignment.
        QVERIFY(PromoBannerStyle::fromJson(QVariantMap{{QStringLiteral("text_align"), QStringLiteral("left")}}).alignLeft);
    }

    // Values that are empty, not JSON or not an object fall back to the
    // document derived from the section and its first item.
    void fallbackDocument_data()
    {
        QTest::addColumn<std::optional<QString>>("values");
        QTest::newRow("absent") << std::optional<QString>();
        QTest::newRow("blank") << std::optional<QString>(QStringLiteral("  "));
        QTest::newRow("not JSON") << std::optional<QString>(QStringLiteral("{oops"));
        // Valid JSON, but not an object, so successful parsing alone is not enough to use the
        // values.
        QTest::newRow("a list") << std::optional<QString>(QStringLiteral("[1, 2]"));
    }
    void fallbackDocument()
    {
        QFETCH(std::optional<QString>, values);
        const PromoBannerDocument banner = PromoBannerDocument::fromSection(section(values));
        QCOMPARE(banner.bannerId, QStringLiteral("it_7"));
        QCOMPARE(banner.trackingId, QStringLiteral("sec_3"));
        QCOMPARE(banner.document.value(QStringLiteral("title")).toString(), QStringLiteral("شب بی‌چراغ"));
        QCOMPARE(banner.document.value(QStringLiteral("image_url")).toString(), QStringLiteral("backdrops/a.jpg"));
        QCOMPARE(banner.style.variant, QStringLiteral("card"));
        QVERIFY(banner.destination);
        QCOMPARE(banner.destination->value(QStringLiteral("type")).toString(), QStringLiteral("none"));
    }

    // Without items or ids: the section's title, and "promo_unknown".
    void emptySection()
    {
        // model.id is left unset and there is no item, so both sources of an id are missing.
        HomeCatagoryItemModel model(QList<HomeItemData>{}, QStringLiteral("ویژه"), QStringLiteral("promo"));
        const PromoBannerDocument banner = PromoBannerDocument::fromSection(model);
        QCOMPARE(banner.trackingId, QStringLiteral("promo_unknown"));
        QCOMPARE(banner.bannerId, QStringLiteral("promo_unknown"));
        QCOMPARE(banner.document.value(QStringLiteral("title")).toString(), QStringLiteral("ویژه"));
    }
};

// No window is needed: QColor is a plain value type, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestPromoBannerDocument)
#include "tst_promo_banner_document.moc"
