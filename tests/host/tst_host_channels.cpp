/*
 * Drives MainHostWindow through its window and splash channels, and checks the splash overlay on a
 * real QQuickView. init() builds the window around a FakeNativeWindow and registers both handlers
 * with the shared ChannelRegistry. callWindow() and callSplash() go through that registry, so a
 * test gets the reply a channel caller gets and reads the effect from the fake's frame or the
 * window's state. The window owns the fake, so m_fake may be used only while m_window lives.
 */
#include "tests/support/fake_native_window.h"
#include "host/main_host_window.h"

#include "platform/app_links.h"
#include "app/core/services/host_window_channel.h"
#include "platform/named_channels.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTemporaryDir>
#include <QtTest>

#include <QCoro/QCoroTask>

namespace {
// The reply comes back directly, without an event loop turn, and keeps its kind, so a test can
// tell an unknown method from one that was handled without a value.
ChannelReply callWindow(const QString &method, const QVariant &arguments = QVariant())
{
    return ChannelRegistry::instance().call(HostChannels::window, method, arguments);
}

ChannelReply callSplash(const QString &method)
{
    return ChannelRegistry::instance().call(HostChannels::splash, method);
}

// Handled, but with nothing to return. A reply of false is a valid value and doesn't count as
// empty, and neither does NotImplemented.
bool isEmptyAnswer(const ChannelReply &reply)
{
    return reply.kind == ChannelReply::Kind::Value && !reply.value.isValid();
}
} // namespace

class TestHostChannels : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    // Borrowed: m_window owns the object, and the pointer dangles once the window is reset, as in
    // aGoneWindowAnswersEmpty().
    FakeNativeWindow *m_fake = nullptr;
    std::unique_ptr<MainHostWindow> m_window;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Set before the first window is made, so that data directory and link socket lie in the
        // temporary directory when setUpOrder() starts the link listener.
        qputenv("LUNAVEO_DATA_DIR", m_dir.path().toUtf8());
        qputenv("LUNAVEO_APP_LINKS_SOCKET", m_dir.filePath(QStringLiteral("links")).toUtf8());
    }

    void init()
    {
        // The raw pointer is kept before the unique_ptr takes ownership, since the tests need the
        // fake's own fields later.
        m_fake = new FakeNativeWindow();
        m_window = std::make_unique<MainHostWindow>(std::unique_ptr<NativeWindow>(m_fake));
        m_window->setupWindowChannel();
        m_window->setupSplashChannel();
    }

    void cleanup()
    {
        // The handlers belong to the shared registry and outlive the window, so they are removed
        // by hand and the next init() starts from an empty registry. Resetting a window that a
        // test has already dropped does no harm.
        m_window.reset();
        ChannelRegistry::instance().removeHandler(HostChannels::window);
        ChannelRegistry::instance().removeHandler(HostChannels::splash);
    }

    void windowAnswers_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QVariant>("value");
        const int value = int(ChannelReply::Kind::Value);
        const int notImplemented = int(ChannelReply::Kind::NotImplemented);
        const QVariant args = QVariantMap{{QStringLiteral("width"), 10}};
        // An invalid QVariant in the last column stands for a handled call without a value, unlike
        // the false of the query methods further down.
        QTest::newRow("applyDesktopFrame") << "applyDesktopFrame" << QVariant() << value << QVariant();
        // Arguments are ignored: the answer is the same as without them.
        QTest::newRow("applyDesktopFrame with arguments") << "applyDesktopFrame" << args << value << QVariant();
        QTest::newRow("applyPlayerFrame") << "applyPlayerFrame" << QVariant() << value << QVariant();
        QTest::newRow("lockDesktopFrame") << "lockDesktopFrame" << QVariant() << value << QVariant();
        QTest::newRow("enterFullscreen") << "enterFullscreen" << QVariant() << value << QVariant();
        QTest::newRow("exitFullscreen") << "exitFullscreen" << QVariant() << value << QVariant();
        // Each row gets a new window from init(), so the three state queries answer false whatever
        // the rows before them did.
        QTest::newRow("isFullscreen") << "isFullscreen" << QVariant() << value << QVariant(false);
        QTest::newRow("isMaximized") << "isMaximized" << QVariant() << value << QVariant(false);
        QTest::newRow("enterPip") << "enterPip" << QVariant() << value << QVariant(true);
        QTest::newRow("enterPip with arguments") << "enterPip" << args << value << QVariant(true);
        QTest::newRow("exitPip") << "exitPip" << QVariant() << value << QVariant();
        QTest::newRow("isPip") << "isPip" << QVariant() << value << QVariant(false);
        QTest::newRow("unknown") << "resize" << QVariant() << notImplemented << QVariant();
        // Method names are matched by exact letter case.
        QTest::newRow("other letter case") << "enterpip" << QVariant() << notImplemented << QVariant();
        QTest::newRow("capitalised") << "ApplyDesktopFrame" << QVariant() << notImplemented << QVariant();
        // "remove" is known to the splash channel but not to this one.
        QTest::newRow("splash method") << "remove" << QVariant() << notImplemented << QVariant();
    }
    void windowAnswers()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, arguments);
        QFETCH(int, kind);
        QFETCH(QVariant, value);
        const ChannelReply reply = callWindow(method, arguments);
        QCOMPARE(int(reply.kind), kind);
        QCOMPARE(reply.value, value);
    }

    void windowCallsDriveTheRules()
    {
        QVERIFY(isEmptyAnswer(callWindow(QStringLiteral("applyDesktopFrame"))));
        // The frame is 1280 wide, which leaves (1440 - 1280) / 2 = 80 at the left. Its height is
        // 800 of content plus 28 of title bar, so y is (875 - 828) / 2 = 23.5.
        const QRectF centred(80, (875 - 828) / 2.0, 1280, 828);
        QCOMPARE(m_fake->currentFrame, centred);

        // A second request keeps a window the user moved.
        const QRectF moved(5, 6, 1200, 780);
        // Writing the fake's frame directly plays the part of the user moving and resizing the
        // window.
        m_fake->currentFrame = moved;
        QVERIFY(isEmptyAnswer(callWindow(QStringLiteral("applyDesktopFrame"))));
        QCOMPARE(m_fake->currentFrame, moved);

        // Entering player mode remembers the moved frame, which the lock at the end of this test
        // goes back to.
        callWindow(QStringLiteral("applyPlayerFrame"));
        QVERIFY(m_window->isPlayerMode());
        callWindow(QStringLiteral("enterFullscreen"));
        QCOMPARE(callWindow(QStringLiteral("isFullscreen")).value, QVariant(true));
        // Full screen isn't reported as maximized: the two queries exclude each other here.
        QCOMPARE(callWindow(QStringLiteral("isMaximized")).value, QVariant(false));
        callWindow(QStringLiteral("exitFullscreen"));
        QCOMPARE(callWindow(QStringLiteral("isFullscreen")).value, QVariant(false));

        QCOMPARE(callWindow(QStringLiteral("enterPip")).value, QVariant(true));
        QCOMPARE(callWindow(QStringLiteral("isPip")).value, QVariant(true));
        // Already in picture-in-picture: still true, nothing moves.
        const QRectF pip = m_fake->currentFrame;
        QCOMPARE(callWindow(QStringLiteral("enterPip")).value, QVariant(true));
        QCOMPARE(m_fake->currentFrame, pip);
        callWindow(QStringLiteral("exitPip"));
        QCOMPARE(callWindow(QStringLiteral("isPip")).value, QVariant(false));

        // Full screen and picture-in-picture have both come and gone since player mode began, yet
        // the lock restores the frame remembered at its start.
        callWindow(QStringLiteral("lockDesktopFrame"));
        QVERIFY(!m_window->isPlayerMode());
        QCOMPARE(m_fake->currentFrame, moved);
    }

    void appSideCallsAreAnswered()
    {
        // The app's own call completes and leaves the frame centred.
        QCoro::waitFor(applyMacOSDesktopFrame());
        QVERIFY(m_window->didApplyInitialDesktopFrame());
        // invoke() is awaited and gives the bare value, where call() returns a ChannelReply with
        // its kind.
        const QVariant answer = QCoro::waitFor(
            ChannelRegistry::instance().invoke(HostChannels::window, QStringLiteral("enterPip")));
        QCOMPARE(answer, QVariant(true));
    }

    void aGoneWindowAnswersEmpty_data()
    {
        QTest::addColumn<QString>("method");
        QTest::newRow("applyDesktopFrame") << "applyDesktopFrame";
        QTest::newRow("enterPip") << "enterPip";
        QTest::newRow("isPip") << "isPip";
        // A live window answers this name with NotImplemented. Once it is gone the answer is
        // empty, so the window handler looks for its window before it looks at the method name.
        QTest::newRow("unknown") << "resize";
    }
    void aGoneWindowAnswersEmpty()
    {
        QFETCH(QString, method);
        // The handlers stay registered, so the calls below reach code whose window no longer
        // exists.
        m_window.reset();
        QVERIFY(isEmptyAnswer(callWindow(method)));
        QVERIFY(isEmptyAnswer(callSplash(QStringLiteral("remove"))));
        // The splash channel works the other way round: an unknown name is refused even when the
        // window is gone.
        QCOMPARE(callSplash(QStringLiteral("hide")).kind, ChannelReply::Kind::NotImplemented);
    }

    void splashOverlayCoversTheAppUntilRemoved()
    {
        QQuickView view;
        view.resize(900, 600);
        m_window->setupSplashOverlay(&view);
        // QPointer turns null when the item is deleted, which lets the end of the test tell a
        // deleted overlay from one the window has merely let go of.
        QPointer<QQuickItem> overlay = m_window->splashOverlay();
        QVERIFY(overlay);

        // The app's content arrives after the overlay, as at start.
        QTemporaryDir qmlDir;
        const QString page = qmlDir.filePath(QStringLiteral("Page.qml"));
        QFile file(page);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // A red page, so that a single pixel tells whether the page or the dark overlay is on top.
        file.write("import QtQuick\nRectangle { color: \"#ff0000\" }\n");
        file.close();
        // The page has no size of its own. Filling the view makes it cover pixel (5, 5), which is
        // read after the overlay is gone.
        view.setResizeMode(QQuickView::SizeRootObjectToView);
        view.setSource(QUrl::fromLocalFile(page));
        QCOMPARE(view.status(), QQuickView::Ready);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        QCOMPARE(overlay->size(), QSizeF(900, 600));
        auto *icon = overlay->findChild<QQuickItem *>(QStringLiteral("splashIcon"));
        auto *label = overlay->findChild<QQuickItem *>(QStringLiteral("splashLabel"));
        QVERIFY(icon && label);
        QCOMPARE(icon->size(), QSizeF(88, 88));
        QCOMPARE(icon->x() + 44, 450.0);
        // The icon's centre sits 24 above the middle: 300 - 24 = 276, so its top is at 232. The
        // label then starts at 232 + 88 + 16 = 336.
        QCOMPARE(icon->y() + 44, 300.0 - 24);
        QCOMPARE(label->y(), icon->y() + 88 + 16);
        // The text's width depends on the font and may be odd or fractional, so half a pixel of
        // tolerance is left for centring.
        QVERIFY(qAbs(label->x() + label->width() / 2 - 450.0) <= 0.5);
        QCOMPARE(label->property("text").toString(), QStringLiteral("Lunaveo"));
        const QFont font = label->property("font").value<QFont>();
        QVERIFY(font.bold());
        QCOMPARE(font.pixelSize(), 28);

        QImage shot = view.grabWindow();
        // The page was loaded after the overlay, yet the overlay's colour is what shows, so it has
        // to stay above content added later.
        QCOMPARE(shot.pixelColor(5, 5), QColor(8, 8, 12));

        // It follows every resize.
        view.resize(1000, 700);
        // The new size reaches the overlay through the event loop, hence the wait. The icon's
        // centre then moves to 350 - 24 = 326.
        QTRY_COMPARE(overlay->size(), QSizeF(1000, 700));
        QCOMPARE(icon->y() + 44, 350.0 - 24);

        // The answer comes first, the removal after the current work.
        QVERIFY(isEmptyAnswer(callSplash(QStringLiteral("remove"))));
        QVERIFY(m_window->splashOverlay());
        QTRY_VERIFY(!m_window->splashOverlay());
        // The window's own reference and the item itself are waited for separately, because the
        // item may be deleted a little later than it is let go.
        QTRY_VERIFY(!overlay);
        shot = view.grabWindow();
        QCOMPARE(shot.pixelColor(5, 5), QColor(255, 0, 0));

        // Removing again answers empty and does nothing.
        QVERIFY(isEmptyAnswer(callSplash(QStringLiteral("remove"))));
        QCOMPARE(callSplash(QStringLiteral("Remove")).kind, ChannelReply::Kind::NotImplemented);
        // Lets any work queued by the repeated call run before the final check.
        QCoreApplication::processEvents();
        QVERIFY(!m_window->splashOverlay());
    }

    void setUpOrder()
    {
        // init() has already registered both handlers. Without removing them, the hasHandler()
        // checks below would pass even if awakeFromNib() registered nothing.
        ChannelRegistry::instance().removeHandler(HostChannels::window);
        ChannelRegistry::instance().removeHandler(HostChannels::splash);
        QQuickView view;
        m_window->awakeFromNib(&view);

        QVERIFY(m_window->splashOverlay());
        QVERIFY(m_fake->delegate == m_window.get());
        QVERIFY(m_fake->behavior & NativeWindow::FullScreenPrimary);
        QVERIFY(m_fake->behavior & NativeWindow::FullScreenAllowsTiling);
        // No event loop turn lies between awakeFromNib() and this check, so the first frame must
        // be applied before the call returns.
        QVERIFY(m_window->didApplyInitialDesktopFrame());
        QCOMPARE(m_fake->currentFrame, QRectF(80, (875 - 828) / 2.0, 1280, 828));
        QVERIFY(ChannelRegistry::instance().hasHandler(HostChannels::window));
        QVERIFY(ChannelRegistry::instance().hasHandler(HostChannels::splash));
        QVERIFY(AppLinks::instance().isListening());
        // The link listener is shared and cleanup() doesn't touch it, so the test that started it
        // closes it.
        AppLinks::instance().close();
    }
};

// A full GUI application is needed here, because the splash tests create a QQuickView.
QTEST_MAIN(TestHostChannels)
#include "tst_host_channels.moc"
