#include "app/features/feature_video_player/presentation/player_picture.h"
#include "app/features/feature_video_player/presentation/player_display_controller.h"
#include "tests/support/temp_key_value_store.h"

#include <QColor>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlListReference>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

#include <memory>

namespace {

// The page's picture (black: no engine) on the left, and on the right a
// swatch of `swatchColor` through the same colour filter, fed by the same
// display controller.
const char *const kScene = R"(
import QtQuick
import Lunaveo

Item {
    id: root
    width: 200
    height: 100
    property var display: null
    property color swatchColor: "red"
    PlayerVideoSurface {
        objectName: "picture"
        width: 100
        height: 100
        display: root.display
    }
    Item {
        x: 100
        width: 100
        height: 100
        layer.enabled: root.display ? root.display.colorFiltered : false
        layer.effect: PlayerColorFilter {
            colorGain: root.display.colorGain
            colorOffset: root.display.colorOffset
        }
        Rectangle { anchors.fill: parent; color: root.swatchColor }
    }
}
)";

QQuickItem *findNamed(QQuickItem *item, const QString &name)
{
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *found = findNamed(child, name))
            return found;
    return nullptr;
}

int countNamed(QQuickItem *item, const QString &name)
{
    int n = item->objectName() == name ? 1 : 0;
    for (QQuickItem *child : item->childItems())
        n += countNamed(child, name);
    return n;
}

bool near(QRgb pixel, QColor expected)
{
    return std::abs(qRed(pixel) - expected.red()) <= 3 && std::abs(qGreen(pixel) - expected.green()) <= 3
           && std::abs(qBlue(pixel) - expected.blue()) <= 3;
}

QString describe(QRgb pixel)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(pixel)).arg(qGreen(pixel)).arg(qBlue(pixel));
}
} // namespace

// The picture's colour filter and zoom as the player page draws them, driven
// by a real display controller: nothing in the way while neutral, the
// controller's values reaching the filter as they change, and the filtered
// colours on screen. Run under the offscreen platform (Qt's software scene
// graph, which cannot run shaders: the picture is then drawn unfiltered) and
// again under Xvfb, where the scene graph runs OpenGL.
class TestPlayerColorFilter : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempKeyValueStore> m_store;
    std::unique_ptr<QQmlEngine> m_qml;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<PlayerDisplayController> m_display;
    QQuickItem *m_root = nullptr;

    QQuickItem *picture() const { return findNamed(m_root, QStringLiteral("picture")); }
    QQuickItem *surface() const { return findNamed(m_root, QStringLiteral("videoSurface")); }
    // The filter over the page's picture (the swatch has one of its own).
    QQuickItem *pictureFilter() const
    {
        QQuickItem *item = picture();
        for (QQuickItem *sibling : item->parentItem()->childItems())
            if (sibling->objectName() == QLatin1String("colorFilter")) {
                // A layer hands its effect the item through a texture source.
                QObject *source = sibling->property("source").value<QObject *>();
                if (source && source->property("sourceItem").value<QQuickItem *>() == item)
                    return sibling;
            }
        return nullptr;
    }
    bool shadersRun() const { return m_window->rendererInterface()->shaderType() == QSGRendererInterface::RhiShader; }

private Q_SLOTS:
    void initTestCase()
    {
        // As the host asks before its window exists.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        m_qml = std::make_unique<QQmlEngine>();
        m_qml->addImportPath(QStringLiteral("qrc:/"));
    }
    void cleanupTestCase() { m_qml.reset(); }

    void init()
    {
        m_store = std::make_unique<TempKeyValueStore>();
        KeyValueStore::resetContainersForTest();
        m_display = std::make_unique<PlayerDisplayController>();
        QQmlComponent component(m_qml.get());
        component.setData(kScene, QUrl(QStringLiteral("memory:/colour_filter_scene.qml")));
        QTRY_VERIFY(!component.isLoading());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        m_window = std::make_unique<QQuickWindow>();
        m_window->setColor(Qt::black);
        m_window->resize(200, 100);
        QObject *made = component.createWithInitialProperties(
            QVariantMap{{QStringLiteral("display"), QVariant::fromValue<QObject *>(m_display.get())}});
        m_root = qobject_cast<QQuickItem *>(made);
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_root->setParentItem(m_window->contentItem());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        QTRY_VERIFY(m_window->rendererInterface()->graphicsApi() != QSGRendererInterface::Unknown);
    }

    void cleanup()
    {
        delete m_root;
        m_root = nullptr;
        m_window.reset();
        m_display.reset();
        KeyValueStore::resetContainersForTest();
        m_store.reset();
    }

    // Each picture setting away from neutral puts the filter over the picture
    // at once, carrying that setting's matrix; back to neutral it goes away.
    void filterFollowsTheDisplay_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("neutral");
        QTest::addColumn<double>("brightness");
        QTest::addColumn<double>("contrast");
        QTest::addColumn<double>("saturation");
        QTest::newRow("brightness from the vertical drag") << "setBrightness" << 0.5 << 0.0 << 0.5 << 1.0 << 1.0;
        QTest::newRow("contrast") << "setContrast" << 1.5 << 1.0 << 0.0 << 1.5 << 1.0;
        QTest::newRow("saturation") << "setSaturation" << 0.0 << 1.0 << 0.0 << 1.0 << 0.0;
    }
    void filterFollowsTheDisplay()
    {
        QFETCH(QString, setting);
        QFETCH(double, value);
        QFETCH(double, neutral);
        QFETCH(double, brightness);
        QFETCH(double, contrast);
        QFETCH(double, saturation);

        QVERIFY(!picture()->property("colorFiltered").toBool());
        QCOMPARE(countNamed(m_root, QStringLiteral("colorFilter")), 0);

        QVERIFY(QMetaObject::invokeMethod(m_display.get(), qPrintable(setting), Q_ARG(double, value)));
        if (!shadersRun()) {
            // The software scene graph keeps the picture, unfiltered.
            QVERIFY(!picture()->property("colorFiltered").toBool());
            QVERIFY(!pictureFilter());
            QVERIFY(picture()->isVisible());
            return;
        }
        QVERIFY(picture()->property("colorFiltered").toBool());
        QQuickItem *filter = pictureFilter();
        QVERIFY(filter);
        const ColorFilterUniforms expected = colorFilterUniforms(*colorFilterMatrix(brightness, contrast, saturation));
        QCOMPARE(filter->property("colorGain").value<QMatrix4x4>(), expected.gain);
        QCOMPARE(filter->property("colorOffset").value<QVector4D>(), expected.offset);

        QVERIFY(QMetaObject::invokeMethod(m_display.get(), qPrintable(setting), Q_ARG(double, neutral)));
        QVERIFY(!picture()->property("colorFiltered").toBool());
        QTRY_COMPARE(countNamed(m_root, QStringLiteral("colorFilter")), 0);
    }

    // The picture is moved and scaled (translate, then scale about the
    // top-left corner) and clipped only while zoomed.
    void zoomTransformsOnlyWhileZoomed()
    {
        QQmlListReference transforms(surface(), "transform");
        QCOMPARE(transforms.count(), 0);
        QVERIFY(!picture()->clip());

        m_display->setZoom(QPointF(10, 5), 2.0);
        QCOMPARE(transforms.count(), 2);
        QVERIFY(picture()->clip());
        QCOMPARE(surface()->mapToItem(picture(), QPointF(0, 0)), QPointF(10, 5));
        QCOMPARE(surface()->mapToItem(picture(), QPointF(30, 20)), QPointF(70, 45));

        m_display->resetZoom();
        QCOMPARE(transforms.count(), 0);
        QVERIFY(!picture()->clip());
        QCOMPARE(surface()->mapToItem(picture(), QPointF(30, 20)), QPointF(30, 20));
    }

    // What reaches the screen: the page's black picture and a coloured swatch
    // through the filter.
    void filteredColoursOnScreen_data()
    {
        QTest::addColumn<double>("brightness");
        QTest::addColumn<double>("contrast");
        QTest::addColumn<double>("saturation");
        QTest::addColumn<QColor>("swatch");
        QTest::addColumn<QColor>("expectedPicture");
        QTest::addColumn<QColor>("expectedSwatch");
        QTest::newRow("neutral") << 0.0 << 1.0 << 1.0 << QColor(255, 0, 0) << QColor(0, 0, 0) << QColor(255, 0, 0);
        // Red becomes its luma (0.2126 × 255) in every channel.
        QTest::newRow("saturation 0 greys") << 0.0 << 1.0 << 0.0 << QColor(255, 0, 0) << QColor(0, 0, 0)
                                            << QColor(54, 54, 54);
        // Gain 2 about the middle grey: 2 × c − 128, held within 0..255.
        QTest::newRow("contrast 2") << 0.0 << 2.0 << 1.0 << QColor(100, 150, 200) << QColor(0, 0, 0)
                                    << QColor(72, 172, 255);
        // Brightness 0.5 lifts everything by 40, black included.
        QTest::newRow("brightness 0.5") << 0.5 << 1.0 << 1.0 << QColor(100, 150, 200) << QColor(40, 40, 40)
                                        << QColor(140, 190, 240);
        QTest::newRow("saturation 0, contrast 1.5")
            << 0.0 << 1.5 << 0.0 << QColor(0, 0, 255) << QColor(0, 0, 0) << QColor(0, 0, 0);
    }
    void filteredColoursOnScreen()
    {
        if (!shadersRun())
            QSKIP("the software scene graph runs no shaders; this runs under Xvfb");
        QFETCH(double, brightness);
        QFETCH(double, contrast);
        QFETCH(double, saturation);
        QFETCH(QColor, swatch);
        QFETCH(QColor, expectedPicture);
        QFETCH(QColor, expectedSwatch);

        m_root->setProperty("swatchColor", swatch);
        m_display->setBrightness(brightness);
        m_display->setContrast(contrast);
        m_display->setSaturation(saturation);
        QImage shot;
        // The window shows the new values from its next frame on.
        (void)QTest::qWaitFor([&] {
            shot = m_window->grabWindow();
            return near(shot.pixel(150, 50), expectedSwatch) && near(shot.pixel(50, 50), expectedPicture);
        }, 3000);
        QVERIFY2(near(shot.pixel(50, 50), expectedPicture), qPrintable(describe(shot.pixel(50, 50))));
        QVERIFY2(near(shot.pixel(150, 50), expectedSwatch), qPrintable(describe(shot.pixel(150, 50))));
    }
};

QTEST_MAIN(TestPlayerColorFilter)
#include "tst_player_color_filter.moc"
