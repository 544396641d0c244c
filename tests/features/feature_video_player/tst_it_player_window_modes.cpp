#include "app/core/routes/app_routes.h"
#include "app/features/feature_video_player/presentation/new_page_video_player_controller.h"
#include "app/features/feature_video_player/presentation/player_engine_factory.h"
#include "app/features/feature_video_player/presentation/player_platform_service.h"
#include "app/features/feature_video_player/presentation/video_surface.h"
#include "host/main_host_window.h"
#include "host/qt_native_window.h"
#include "tests/support/player_stage.h"
#include "tests/support/sandbox.h"
#include "tests/support/sandbox_app.h"
#include "toolkit/controller_registry.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QScreen>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// The player's window keys in the app's own window: the shell in a view run
// by the host window, the player page opened by its route, key presses sent
// to the window as the viewer types them. Under an X server without a window
// manager (xvfb-run) nothing honours a full-screen request, so Qt reports the
// state asked for while the geometry stays; the offscreen platform also gives
// the window the screen's size. Picture-in-picture is a geometry and a
// stays-on-top flag the host sets itself, seen on both.
class TestItPlayerWindowModes : public QObject
{
    Q_OBJECT

    std::unique_ptr<SandboxApp> m_app;
    std::unique_ptr<QTemporaryDir> m_records;
    std::unique_ptr<QQuickView> m_view;
    std::unique_ptr<MainHostWindow> m_host;
    QPointer<NewPageVideoPlayerController> m_player;
    QRect m_windowed;

    Router &router() { return Router::instance(); }
    PlayerPipService &pip() { return locator().get<PlayerPipService>(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(Sandbox::instance().isRunning(), qPrintable(Sandbox::instance().error()));
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
        m_app = std::make_unique<SandboxApp>();
        m_records = std::make_unique<QTemporaryDir>();
        preparePlayerWorld(*m_app, *m_records);

        // As the program's start builds its window.
        m_view = std::make_unique<QQuickView>();
        m_host = std::make_unique<MainHostWindow>(std::make_unique<QtNativeWindow>(m_view.get()));
        m_host->setupWindowChannel();
        m_host->enforceDesktopFrame(true);
        m_view->engine()->addImportPath(QStringLiteral("qrc:/"));
        m_view->setResizeMode(QQuickView::SizeRootObjectToView);
        m_view->setSource(QUrl(QStringLiteral("qrc:/Lunaveo/qml/Main.qml")));
        QVERIFY2(m_view->status() == QQuickView::Ready, qPrintable(QDebug::toString(m_view->errors())));
        m_view->show();
        m_view->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get()));

        QVERIFY(router().offAll(QStringLiteral("/genreDetail")));
        QVERIFY(router().toNamed(QStringLiteral("/video/caravanserai-nights")));
        QTRY_VERIFY_WITH_TIMEOUT(m_view->rootObject()->findChild<VideoSurface *>(QStringLiteral("videoSurface")), 20000);
        m_player = ControllerRegistry::instance().find<NewPageVideoPlayerController>();
        QVERIFY(m_player);
        QTRY_VERIFY_WITH_TIMEOUT(m_host->isPlayerMode(), 5000);
        m_windowed = m_view->geometry();
    }

    void cleanupTestCase()
    {
        router().resetForTest();
        ControllerRegistry::instance().clear();
        m_view.reset();
        m_host.reset();
        m_app.reset();
        m_records.reset();
    }

    void init()
    {
        QCOMPARE(m_view->windowStates(), Qt::WindowStates(Qt::WindowNoState));
        QCOMPARE(m_view->geometry(), m_windowed);
        QVERIFY(!pip().isActive());
    }

    // Escape without picture-in-picture toggles full screen as F does.
    void fullScreen_data()
    {
        QTest::addColumn<int>("enterKey");
        QTest::addColumn<int>("leaveKey");
        QTest::newRow("F, then F") << int(Qt::Key_F) << int(Qt::Key_F);
        QTest::newRow("F, then Escape") << int(Qt::Key_F) << int(Qt::Key_Escape);
        QTest::newRow("Escape, then Escape") << int(Qt::Key_Escape) << int(Qt::Key_Escape);
    }
    void fullScreen()
    {
        QFETCH(int, enterKey);
        QFETCH(int, leaveKey);

        QTest::keyClick(m_view.get(), Qt::Key(enterKey));
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isDesktopFullscreen(), 5000);
        QCOMPARE(m_view->windowStates(), Qt::WindowStates(Qt::WindowFullScreen));
        QCOMPARE(m_view->visibility(), QWindow::FullScreen);
        QVERIFY(m_host->isPlayerMode());

        QTest::keyClick(m_view.get(), Qt::Key(leaveKey));
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isDesktopFullscreen(), 5000);
        QCOMPARE(m_view->windowStates(), Qt::WindowStates(Qt::WindowNoState));
        QCOMPARE(m_view->visibility(), QWindow::Windowed);
        QTRY_COMPARE_WITH_TIMEOUT(m_view->geometry(), m_windowed, 5000);
    }

    // The mini window: 480 x 270 with its frame, 24 from the right and bottom
    // edges of the screen's free area, above other windows; leaving gives the
    // window back its former place.
    void pictureInPicture_data()
    {
        QTest::addColumn<int>("leaveKey");
        QTest::newRow("P, then Escape") << int(Qt::Key_Escape);
        QTest::newRow("P, then P") << int(Qt::Key_P);
    }
    void pictureInPicture()
    {
        QFETCH(int, leaveKey);
        const QRect free = m_view->screen()->availableGeometry();

        QTest::keyClick(m_view.get(), Qt::Key_P);
        QTRY_VERIFY_WITH_TIMEOUT(pip().isActive(), 5000);
        QVERIFY(m_host->isPipMode());
        QTRY_COMPARE_WITH_TIMEOUT(m_view->frameGeometry(),
                                  QRect(free.x() + free.width() - 480 - 24, free.y() + free.height() - 270 - 24, 480, 270), 5000);
        QVERIFY(m_view->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(m_view->isVisible());
        QCOMPARE(m_view->windowStates(), Qt::WindowStates(Qt::WindowNoState));

        QTest::keyClick(m_view.get(), Qt::Key(leaveKey));
        QTRY_VERIFY_WITH_TIMEOUT(!pip().isActive(), 5000);
        QVERIFY(!m_host->isPipMode());
        QTRY_COMPARE_WITH_TIMEOUT(m_view->geometry(), m_windowed, 5000);
        QVERIFY(!m_view->flags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(m_view->isVisible());
        // Leaving the mini window is not a full-screen toggle.
        QCOMPARE(m_view->windowStates(), Qt::WindowStates(Qt::WindowNoState));
        QVERIFY(!m_player->isDesktopFullscreen());
    }

    // A quick picker's list takes Escape for itself; once it has closed the
    // page's keys work again.
    void keysAfterAPickerList()
    {
        auto *picker = m_view->rootObject()->findChild<QQuickItem *>(QStringLiteral("quality-picker"));
        QVERIFY(picker);
        QTRY_VERIFY(picker->width() > 0 && picker->height() > 0);
        QVariant opened;
        QVERIFY(QMetaObject::invokeMethod(picker, "_openPicker", Q_RETURN_ARG(QVariant, opened)));
        QVERIFY(opened.toBool());
        QTRY_VERIFY(picker->property("open").toBool());
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY(!picker->property("open").toBool());
        QVERIFY(!m_player->isDesktopFullscreen());

        QTest::keyClick(m_view.get(), Qt::Key_F);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isDesktopFullscreen(), 5000);
        QTest::keyClick(m_view.get(), Qt::Key_F);
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isDesktopFullscreen(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(m_view->geometry(), m_windowed, 5000);
    }

    // The mini window entered from full screen comes back as a window, not
    // full screen: the next F makes it full screen again, and Escape then
    // leaves it.
    void fullScreenAfterTheMiniWindowFromFullScreen()
    {
        QTest::keyClick(m_view.get(), Qt::Key_F);
        QTRY_COMPARE_WITH_TIMEOUT(m_view->windowStates(), Qt::WindowStates(Qt::WindowFullScreen), 5000);
        QTest::keyClick(m_view.get(), Qt::Key_P);
        QTRY_VERIFY_WITH_TIMEOUT(pip().isActive(), 5000);
        QCOMPARE(m_view->windowStates(), Qt::WindowStates(Qt::WindowNoState));
        QVERIFY(!m_player->isDesktopFullscreen());
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!pip().isActive(), 5000);
        QCOMPARE(m_view->windowStates(), Qt::WindowStates(Qt::WindowNoState));

        QTest::keyClick(m_view.get(), Qt::Key_F);
        QTRY_VERIFY_WITH_TIMEOUT(m_player->isDesktopFullscreen(), 5000);
        QCOMPARE(m_view->windowStates(), Qt::WindowStates(Qt::WindowFullScreen));
        QTest::keyClick(m_view.get(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!m_player->isDesktopFullscreen(), 5000);
        QCOMPARE(m_view->windowStates(), Qt::WindowStates(Qt::WindowNoState));
        // The mini window gave back the frame it was entered from, the
        // full-screen one where the platform sized the window to the screen.
        m_windowed = m_view->geometry();
    }
};

QTEST_MAIN(TestItPlayerWindowModes)
#include "tst_it_player_window_modes.moc"
