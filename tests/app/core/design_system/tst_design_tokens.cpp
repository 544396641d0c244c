// GLib's headers come first: they use names that Qt defines as macros.
#include <gio/gio.h>

#include "app/config/app_theme.h"
#include "app/core/design_system/app_motion.h"
#include "app/core/design_system/ds_typography.h"
#include "platform/desktop_animation_setting.h"

#include <QFontInfo>
#include <QSignalSpy>
#include <QTest>

// Checks the theme's fonts and text styles, and how the environment and the desktop setting decide
// reduced motion. The theme, the motion object and the environment are shared by the whole
// process, so each test has to leave the variable unset for the next.
class TestDesignTokens : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // GLib chooses its settings backend at first use, so the variable has to be set before
    // anything reads a setting.
    void initTestCase()
    {
        // A private, in-memory settings store stands in for the desktop's.
        qputenv("GSETTINGS_BACKEND", "memory");
        qunsetenv("LUNAVEO_REDUCE_MOTION");
        installAppTheme();
    }
    // Runs after a failed check too, where the test function returns early and would leave its
    // value behind.
    void cleanup() { qunsetenv("LUNAVEO_REDUCE_MOTION"); }

    void themeFamiliesAreDrawnWithNotoSansArabic()
    {
        // QFontInfo tells the family really drawn, while QFont::family() would only repeat the
        // requested name.
        for (const QString &family : {QStringLiteral("vazir"), QStringLiteral("peyda")})
            QCOMPARE(QFontInfo(QFont(family)).family(), QStringLiteral("Noto Sans Arabic"));
        QCOMPARE(QFontInfo(QGuiApplication::font()).family(), QStringLiteral("Noto Sans Arabic"));
        QCOMPARE(QLocale().name(), QStringLiteral("en_US"));
        // Installing twice keeps one substitution list.
        installAppTheme();
        QCOMPARE(QFont::substitutes(QStringLiteral("vazir")).filter(QStringLiteral("Noto Sans Arabic"), Qt::CaseInsensitive).size(), 1);
    }

    void typographyReadsTheThemeStyles()
    {
        const auto styles = DsTypography::of();
        const TextTheme &theme = AppTheme::textTheme();
        QCOMPARE(styles.titleLarge, theme.titleLarge);
        QCOMPARE(styles.bodySmall, theme.bodySmall);
        QCOMPARE(styles.labelMedium, theme.labelMedium);
        // Here the requested name is compared, so the style still says "vazir" although another
        // family is drawn.
        QCOMPARE(styles.bodySmall.font.family(), QStringLiteral("vazir"));
        QCOMPARE(styles.bodySmall.color, QColor(0xB3, 0xB3, 0xB3));
    }

    void environmentDecidesReducedMotion_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("reduce");
        QTest::newRow("1") << QByteArray("1") << true;
        QTest::newRow("TRUE") << QByteArray("TRUE") << true;
        QTest::newRow("0") << QByteArray("0") << false;
        QTest::newRow("empty") << QByteArray("") << false;
    }

    void environmentDecidesReducedMotion()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, reduce);
        qputenv("LUNAVEO_REDUCE_MOTION", value);
        auto &motion = AppMotion::instance();
        QCOMPARE(motion.reduceMotion(), reduce);
        // With "1" the 150 ms become 0; with "0" they stay 150.
        QCOMPARE(motion.duration(150), reduce ? 0 : 150);
        const AppRouteTransition transition = motion.routeTransition();
        QCOMPARE(transition.animated, !reduce);
        QCOMPARE(transition.duration, reduce ? 0 : 280);
        QCOMPARE(transition.enterEasing, int(QEasingCurve::OutCubic));
        QCOMPARE(transition.exitEasing, int(QEasingCurve::InCubic));
        // Views that animate regardless keep their durations.
        QCOMPARE(motion.sliderDotDuration(), 280);
        QCOMPARE(motion.directPushDuration(), 280);
    }

    void desktopSettingIsFollowedLive()
    {
        auto &desktop = DesktopAnimationSetting::instance();
        if (!desktop.available())
            QSKIP("the desktop interface settings schema is not installed");
        auto &motion = AppMotion::instance();
        QVERIFY(!motion.reduceMotion());
        // The spy starts before the first write, so its count covers just the changes made below.
        QSignalSpy changed(&motion, &AppMotion::reduceMotionChanged);

        GSettings *settings = g_settings_new("org.gnome.desktop.interface");
        g_settings_set_boolean(settings, "enable-animations", FALSE);
        // The change may arrive through the event loop, which this check keeps running while it
        // waits.
        QTRY_COMPARE(changed.count(), 1);
        QVERIFY(motion.reduceMotion());
        QCOMPARE(motion.routeTransition().duration, 0);

        // The environment overrides the desktop.
        qputenv("LUNAVEO_REDUCE_MOTION", "0");
        // No event loop runs since the variable was set, so the getter has to consult the
        // environment when it is called.
        QVERIFY(!motion.reduceMotion());
        qunsetenv("LUNAVEO_REDUCE_MOTION");

        g_settings_set_boolean(settings, "enable-animations", TRUE);
        // One signal for each of the two desktop writes: setting and unsetting the variable in
        // between must add none.
        QTRY_COMPARE(changed.count(), 2);
        QVERIFY(!motion.reduceMotion());
        g_object_unref(settings);
    }
};

// The font checks need a QGuiApplication, which this macro creates when the test links Qt Gui.
QTEST_MAIN(TestDesignTokens)
#include "tst_design_tokens.moc"
