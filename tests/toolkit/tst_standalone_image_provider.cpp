/*
 * Checks the image provider at three levels: the size of the decoded picture, the refusal of
 * anything but compiled-in resources, and the texture made in a real window. The first two need no
 * window, as load() and requestTexture() are called directly. The last compares the provider's
 * texture with one from Qt's default factory for the same icon.
 */
#include "toolkit/standalone_image_provider.h"

#include <QQuickTextureFactory>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSGTexture>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

class TestStandaloneImageProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Quick reads this variable when it sets up its render loop, so it has to be set before the
    // first window exists.
    void initTestCase()
    {
        // Textures made on the test's own thread: the scene graph renders
        // there too.
        qputenv("QSG_RENDER_LOOP", "basic");
    }

    void decodesAtTheSizeAsked_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QSize>("requested");
        QTest::addColumn<QSize>("expected");
        const QString artwork = QStringLiteral("Lunaveo/assets/images/splash_screen.png"); // 780 x 1000
        QTest::newRow("own size") << QStringLiteral("Lunaveo/assets/images/icon.png") << QSize() << QSize(148, 148);
        // A zero side is left free and follows from the other: 780 * 600 / 1000 = 468. In the next
        // row 1000 * 390 / 780 = 500.
        QTest::newRow("height only keeps the proportions") << artwork << QSize(0, 600) << QSize(468, 600);
        QTest::newRow("width only keeps the proportions") << artwork << QSize(390, 0) << QSize(390, 500);
        // The tighter side decides: 200 / 1000 = 0.2 is less than 200 / 780, so the width becomes
        // 780 * 0.2 = 156.
        QTest::newRow("both: fits within") << artwork << QSize(200, 200) << QSize(156, 200);
        QTest::newRow("a drawing at the size asked") << QStringLiteral("/host/lunaveo.svg") << QSize(176, 176)
                                                     << QSize(176, 176);
    }
    void decodesAtTheSizeAsked()
    {
        QFETCH(QString, id);
        QFETCH(QSize, requested);
        QFETCH(QSize, expected);
        QCOMPARE(StandaloneImageProvider::load(id, requested).size(), expected);
        StandaloneImageProvider provider;
        QSize size;
        const std::unique_ptr<QQuickTextureFactory> factory(provider.requestTexture(id, &size, requested));
        QVERIFY(factory);
        QCOMPARE(size, expected);
        QCOMPARE(factory->textureSize(), expected);
    }

    // Only the program's resources: a file on disk under the same path, a
    // URL or a missing resource give no picture (the view shows its error).
    void answersNothingOutsideTheResources()
    {
        QTemporaryDir dir;
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString onDisk = dir.filePath(QStringLiteral("picture.png"));
        QVERIFY(picture.save(onDisk));
        StandaloneImageProvider provider;
        // The path is tried with and without its leading slash, since ids of both forms name
        // resources in the size test.
        for (const QString &id : {onDisk, onDisk.mid(1), QStringLiteral("qrc:/Lunaveo/assets/images/icon.png"),
                                  QStringLiteral("Lunaveo/assets/images/missing.png"), QString()}) {
            // Starts non-empty, so an empty size afterwards proves that the provider reset it.
            QSize size(1, 1);
            QVERIFY2(!provider.requestTexture(id, &size, QSize()), qPrintable(id));
            QVERIFY2(size.isEmpty(), qPrintable(id));
        }
    }

    // The point of the provider: under OpenGL the default factory puts a
    // small picture in the shared atlas, this one never does.
    void makesATextureOutsideTheAtlas()
    {
        QQuickWindow window;
        window.resize(320, 240);
        QSignalSpy initialised(&window, &QQuickWindow::sceneGraphInitialized);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The signal may have come while waiting for exposure, so the count is looked at before
        // waiting for another.
        QVERIFY(initialised.count() || initialised.wait());
        if (window.rendererInterface()->graphicsApi() == QSGRendererInterface::Software)
            QSKIP("the software scene graph has no atlas (this test runs again under an X server)");
        const QImage icon = StandaloneImageProvider::load(QStringLiteral("Lunaveo/assets/images/icon.png"), QSize());
        const std::unique_ptr<QQuickTextureFactory> shared(QQuickTextureFactory::textureFactoryForImage(icon));
        const std::unique_ptr<QSGTexture> inAtlas(shared->createTexture(&window));
        // The control case: it shows that this icon does go into the atlas by default, without
        // which the check on the provider would prove nothing.
        QVERIFY(inAtlas && inAtlas->isAtlasTexture());
        StandaloneImageProvider provider;
        QSize size;
        const std::unique_ptr<QQuickTextureFactory> own(
            provider.requestTexture(QStringLiteral("Lunaveo/assets/images/icon.png"), &size, QSize()));
        const std::unique_ptr<QSGTexture> texture(own->createTexture(&window));
        QVERIFY(texture);
        QVERIFY(!texture->isAtlasTexture());
        QCOMPARE(texture->textureSize(), QSize(148, 148));
    }
};

QTEST_MAIN(TestStandaloneImageProvider)
#include "tst_standalone_image_provider.moc"
