/*
 * Checks the colour arithmetic and text helpers behind the player's picture as plain function
 * calls, with no player or window created. Brightness, contrast and saturation first become a
 * matrix working on 0..255 channel values, and that matrix is then turned into a gain and an
 * offset for colours in 0..1. The first two tests cover these stages in turn, the second running
 * once for each data row. The last test covers subtitle placement, cue cleaning, text direction
 * and the watermark text.
 */
#include "app/features/feature_video_player/domain/subtitle_spam_filter.h"
#include "app/features/feature_video_player/presentation/player_picture.h"

#include <QTest>
#include <QVector4D>

#include <cmath>

// The picture's colour filter and the subtitle overlay's and watermark's
// helpers.
class TestPlayerPicture : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // No filter while neutral; contrast scales about middle grey; saturation
    // mixes towards grey (0 gives the same grey in every channel).
    void colorMatrix()
    {
        // Arguments are brightness, contrast and saturation; 0, 1, 1 is neutral and gives an empty
        // optional, so a caller must test the result before dereferencing it.
        QVERIFY(!colorFilterMatrix(0, 1, 1));
        const ColorMatrix contrast = *colorFilterMatrix(0, 2, 1);
        for (int row = 0; row < 3; ++row) {
            for (int column = 0; column < 3; ++column)
                QCOMPARE(contrast[row][column], row == column ? 2.0 : 0.0);
            // Column 4 is the offset in 0..255 units. Middle grey must stay put: 2 * 128 - 128 =
            // 128.
            QCOMPARE(contrast[row][4], -128.0);
        }
        QCOMPARE(contrast[3][3], 1.0);
        const ColorMatrix grey = *colorFilterMatrix(0, 1, 0);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(grey[row][0], grey[0][0]);
            QCOMPARE(grey[row][1], grey[0][1]);
            QCOMPARE(grey[row][2], grey[0][2]);
            QCOMPARE(grey[row][4], 0.0);
        }
        // Weights that add up to 1 keep white and greys at their own brightness.
        QVERIFY(qFuzzyCompare(grey[0][0] + grey[0][1] + grey[0][2], 1.0));
        // A pure red pixel becomes its luma in all three channels.
        QVERIFY(grey[1][0] > 0 && grey[2][0] > 0);
        QCOMPARE((*colorFilterMatrix(0.5, 1, 1))[0][4], 40.0);
        // Half saturation leaves half of green's luma weight in the red row: (1 - 0.5) * 0.7152 =
        // 0.3576.
        QCOMPARE((*colorFilterMatrix(0, 1, 0.5))[0][1], 0.5 * 0.7152);
    }

    // The shader multiplies a column vector of the plain colour (0..1) by the
    // gain and adds the offset: the same colours as the matrix on 0..255.
    void shaderUniformsApplyTheMatrix_data()
    {
        QTest::addColumn<double>("brightness");
        QTest::addColumn<double>("contrast");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<QVector4D>("colour");
        QTest::addColumn<QVector4D>("expected");
        // A transposed gain would give (0.2126, 0.7152, 0.0722).
        QTest::newRow("saturation 0 on red") << 0.0 << 1.0 << 0.0 << QVector4D(1, 0, 0, 1)
                                             << QVector4D(0.2126f, 0.2126f, 0.2126f, 1);
        // The blue channel ends at 0.5 - 128/255, about -0.002: the uniforms do not clamp.
        QTest::newRow("contrast 2") << 0.0 << 2.0 << 1.0 << QVector4D(0.5f, 0.75f, 0.25f, 1)
                                    << QVector4D(1 - 128 / 255.f, 1.5f - 128 / 255.f, 0.5f - 128 / 255.f, 1);
        QTest::newRow("brightness 0.5 on black") << 0.5 << 1.0 << 1.0 << QVector4D(0, 0, 0, 1)
                                                 << QVector4D(40 / 255.f, 40 / 255.f, 40 / 255.f, 1);
    }
    void shaderUniformsApplyTheMatrix()
    {
        QFETCH(double, brightness);
        QFETCH(double, contrast);
        QFETCH(double, saturation);
        QFETCH(QVector4D, colour);
        QFETCH(QVector4D, expected);
        const ColorFilterUniforms uniforms = colorFilterUniforms(*colorFilterMatrix(brightness, contrast, saturation));
        const QVector4D out = uniforms.gain.map(colour) + uniforms.offset;
        // The fourth component is compared too, so alpha has to come through as 1. The tolerance
        // absorbs single-precision rounding.
        for (int i = 0; i < 4; ++i)
            QVERIFY2(std::abs(out[i] - expected[i]) < 1e-5, qPrintable(QString::number(out[i])));
    }

    void subtitleOverlayHelpers()
    {
        QCOMPARE(subtitleBottomOffset(0, 700), 8.0);
        QCOMPARE(subtitleBottomOffset(1, 700), 668.0);
        QCOMPARE(subtitleBottomOffset(0, 700, 20), 20.0);
        // A height of zero still gives the minimum margin, not a negative offset.
        QCOMPARE(subtitleBottomOffset(0.5, 0), 8.0);

        SubtitleSpamFilter filter;
        // Lines are compared after trimming, so the padded repeat is dropped.
        QCOMPARE(cleanCueText({QStringLiteral("سلام"), QStringLiteral(" سلام ")}, &filter), QStringLiteral("سلام"));
        // Blank lines inside a cue and cues of only spaces leave no empty row.
        QCOMPARE(cleanCueText({QStringLiteral("a\n\nb"), QStringLiteral("  ")}, &filter), QStringLiteral("a\nb"));
        QCOMPARE(cleanCueText({QString(), QString()}, &filter), QString());

        QVERIFY(!isRightToLeft(QStringLiteral("Hello there")));
        // One right-to-left letter is enough, even after Latin text.
        QVERIFY(isRightToLeft(QStringLiteral("Hello there پ")));

        QCOMPARE(watermarkText(QStringLiteral("abcd1234")), QStringLiteral("abcd1234"));
        // Only the first eight characters are kept; a shorter limit would break the case above.
        QCOMPARE(watermarkText(QStringLiteral("abcd12345")), QStringLiteral("abcd1234"));
    }

};

QTEST_GUILESS_MAIN(TestPlayerPicture)
#include "tst_player_picture.moc"
