#include "host/qt_native_window.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>
#include <QtTest>

// The Qt surface converts between Qt's top-left coordinates and the rules'
// bottom-left ones; these cases pin that conversion down.
class TestQtNativeWindow : public QObject
{
    Q_OBJECT
private:
    qreal primaryBottom() const
    {
        const QRect g = QGuiApplication::primaryScreen()->geometry();
        return g.y() + g.height();
    }

private Q_SLOTS:
    void conversion_data()
    {
        QTest::addColumn<QRectF>("qt");
        QTest::addColumn<qreal>("hostY");
        QTest::newRow("top edge") << QRectF(0, 0, 100, 50) << qreal(-50);
        QTest::newRow("inside") << QRectF(30, 40, 200, 100) << qreal(-140);
    }
    void conversion()
    {
        QFETCH(QRectF, qt);
        QFETCH(qreal, hostY);
        const QRectF host = QtNativeWindow::toHost(qt);
        QCOMPARE(host, QRectF(qt.x(), primaryBottom() + hostY, qt.width(), qt.height()));
        QCOMPARE(QtNativeWindow::fromHost(host), qt);
    }

    void framesAndScreens()
    {
        QWindow window;
        QtNativeWindow native(&window);
        const QMargins m = window.frameMargins();

        // A frame whose top edge sits 50 below the top of the primary screen.
        const QRectF frame(100, primaryBottom() - 50 - 300, 400, 300);
        native.setFrame(frame);
        QCOMPARE(window.frameGeometry(), QRect(100, 50, 400, 300));
        QCOMPARE(native.frame(), frame);
        QCOMPARE(window.geometry().size(), QSize(400 - m.left() - m.right(), 300 - m.top() - m.bottom()));

        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        const auto main = native.mainScreen();
        QVERIFY(main);
        QCOMPARE(main->visibleFrame,
                 QRectF(available.x(), primaryBottom() - available.y() - available.height(), available.width(),
                        available.height()));

        native.setMinSize(QSizeF(1100, 728));
        QCOMPARE(native.minSize(), QSizeF(1100, 728));
        native.setMaxSize(QSizeF(100000, 100000));
        QCOMPARE(native.maxSize(), QSizeF(100000, 100000));
    }

    void statesAndLevel()
    {
        QWindow window;
        QtNativeWindow native(&window);
        native.zoom();
        QVERIFY(native.isZoomed());
        native.toggleFullScreen();
        QVERIFY(native.isFullScreen());
        QVERIFY(native.isZoomed());
        native.toggleFullScreen();
        QVERIFY(!native.isFullScreen());
        native.zoom();
        QVERIFY(!native.isZoomed());

        native.setLevel(NativeWindow::Level::Floating);
        QVERIFY(window.flags() & Qt::WindowStaysOnTopHint);
        native.setLevel(NativeWindow::Level::Normal);
        QVERIFY(!(window.flags() & Qt::WindowStaysOnTopHint));

        QVERIFY(!window.isVisible());
        native.orderFrontRegardless();
        QVERIFY(window.isVisible());
    }
};

QTEST_MAIN(TestQtNativeWindow)
#include "tst_qt_native_window.moc"
