/*
 * Turns requests from the window channel into sizes, positions and states of one native window,
 * deriving its desktop and picture-in-picture frames from a screen's visible area in bottom-left
 * coordinates. awakeFromNib wires everything up; the channel handler then calls the frame methods,
 * which share the mode flags and remembered frames. Entering player mode records the desktop
 * frame, lockToDesktopFrame consumes it, and picture-in-picture keeps a saved frame of its own.
 * The splash overlay is built here too and goes when the splash channel receives its remove call.
 */
#include "host/main_host_window.h"

#include "host/generated_plugin_registrant.h"
#include "host/host_user_defaults.h"
#include "app/channel_names.h"

#include "toolkit/async.h"
#include "toolkit/standalone_image_provider.h"
#include "platform/clock.h"
#include "platform/debug_log.h"
#include "platform/named_channels.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>
#include <algorithm>

namespace {
const QString kPersistedFramePrefix = QStringLiteral("NSWindow Frame");
const QUrl kSplashOverlaySource(QStringLiteral("qrc:/host/qml/SplashOverlay.qml"));
// Above anything the app's root item can hold.
constexpr qreal kSplashOverlayZ = 1e6;
} // namespace

MainHostWindow::MainHostWindow(std::unique_ptr<NativeWindow> window, QObject *parent)
    : QObject(parent), m_window(std::move(window))
{
}

MainHostWindow::~MainHostWindow()
{
    // The window is a member and outlives this destructor body, so the delegate is cleared before
    // it could call back into a partly destroyed object.
    if (m_window)
        m_window->setDelegate(nullptr);
}

QRectF MainHostWindow::visibleFrameOf(const std::optional<HostScreen> &screen) const
{
    if (screen)
        return screen->visibleFrame;
    if (const auto main = m_window->mainScreen())
        return main->visibleFrame;
    return fallbackVisibleFrame;
}

// Takes screenMargin off width and height, keeps at least 1 point, then caps the result at
// upperBound. With the preferred bound of 1280 x 800, a visible area of 1920 x 1040 gives 1280 x
// 800, while 1024 x 600 gives 984 x 560.
QSizeF MainHostWindow::contentSizeWithin(const std::optional<HostScreen> &screen, const QSizeF &upperBound) const
{
    const QRectF visible = visibleFrameOf(screen);
    return {std::min(std::max(visible.width() - screenMargin, qreal(1)), upperBound.width()),
            std::min(std::max(visible.height() - screenMargin, qreal(1)), upperBound.height())};
}

QSizeF MainHostWindow::clampedMinContentSize(const std::optional<HostScreen> &screen) const
{
    return contentSizeWithin(screen, minContentUpperBound);
}

QSizeF MainHostWindow::preferredContentSize(const std::optional<HostScreen> &screen) const
{
    return contentSizeWithin(screen, preferredContentUpperBound);
}

// Adds the borders to the preferred content first, then centres the whole frame. With a visible
// area of 1920 x 1040 at the origin and a 30 point title bar as the only border, the frame is 1280
// x 830 at (320, 105).
QRectF MainHostWindow::desktopWindowFrame(const std::optional<HostScreen> &screen) const
{
    const QRectF frame = m_window->frameRectForContentRect(QRectF(QPointF(0, 0), preferredContentSize(screen)));
    const std::optional<HostScreen> target = screen ? screen : m_window->mainScreen();
    if (!target)
        return frame;
    const QRectF visible = target->visibleFrame;
    return {visible.x() + (visible.width() - frame.width()) * 0.5,
            visible.y() + (visible.height() - frame.height()) * 0.5, frame.width(), frame.height()};
}

void MainHostWindow::applySizeLimits()
{
    m_window->setResizable(true);
    const QRectF minFrame = m_window->frameRectForContentRect(QRectF(QPointF(0, 0), clampedMinContentSize()));
    m_window->setMinSize(minFrame.size());
    m_window->setMaxSize(maximumWindowSize);
}

// Leaves player mode and refreshes the limits in every case, but moves the window only on the
// first call or when resetSize is true. Later calls keep the frame the user has chosen.
void MainHostWindow::enforceDesktopFrame(bool resetSize)
{
    m_isPlayerMode = false;
    applySizeLimits();
    if (!resetSize && m_didApplyInitialDesktopFrame)
        return;
    m_window->setFrame(desktopWindowFrame(m_window->mainScreen()));
    m_didApplyInitialDesktopFrame = true;
}

// Does not move the window. The frame is recorded only on the way in from the desktop; a repeated
// call in player mode would otherwise overwrite it with the player's frame.
void MainHostWindow::applyPlayerFrame()
{
    if (!m_isPlayerMode && !m_isPipMode) {
        m_prePlayerFrame = m_window->frame();
        m_prePlayerWasZoomed = m_window->isZoomed();
    }
    m_isPlayerMode = true;
    applySizeLimits();
}

void MainHostWindow::lockToDesktopFrame()
{
    if (m_window->isFullScreen())
        m_window->toggleFullScreen();
    m_isPlayerMode = false;
    applySizeLimits();

    // Taking the record also clears it, so a second call with no player session in between finds
    // nothing and centres the default desktop frame.
    const std::optional<QRectF> remembered = std::exchange(m_prePlayerFrame, std::nullopt);
    const bool wasZoomed = std::exchange(m_prePlayerWasZoomed, false);
    // A window that was maximised before goes back to maximised, and its remembered frame is not
    // applied.
    if (wasZoomed) {
        if (!m_window->isZoomed())
            m_window->zoom();
        return;
    }
    if (m_window->isZoomed())
        m_window->zoom();
    m_window->setFrame(remembered ? *remembered : desktopWindowFrame(m_window->mainScreen()));
}

// applyPlayerFrame has to come before the toggle, so that it records the desktop frame and not the
// full-screen one.
void MainHostWindow::enterFullscreen()
{
    applyPlayerFrame();
    if (m_window->isFullScreen())
        return;
    m_window->toggleFullScreen();
    // A window that cannot go full screen is at least maximised.
    if (!m_window->isFullScreen() && !m_window->isZoomed())
        m_window->zoom();
}

// Leaves one state per call: a window that is both full screen and zoomed only loses full screen.
// Player mode and the remembered frame stay for lockToDesktopFrame.
void MainHostWindow::exitFullscreen()
{
    if (m_window->isFullScreen())
        m_window->toggleFullScreen();
    else if (m_window->isZoomed())
        m_window->zoom();
}

bool MainHostWindow::isWindowFullscreen() const { return m_window->isFullScreen(); }

bool MainHostWindow::isWindowMaximized() const { return m_window->isZoomed() && !m_window->isFullScreen(); }

bool MainHostWindow::enterPipMode()
{
    // A repeated call stops here, or the small frame would replace the saved one.
    if (m_isPipMode)
        return true;
    m_isPipMode = true;
    m_pipSavedFrame = m_window->frame();

    if (m_window->isFullScreen())
        m_window->toggleFullScreen();
    else if (m_window->isZoomed())
        m_window->zoom();

    // The delayed passes of scheduleFrameReapply test only the player flag, so setting it keeps
    // them from putting the desktop limits back on the small window.
    m_isPlayerMode = true;
    m_window->setResizable(true);
    m_window->setLevel(NativeWindow::Level::Floating);
    m_window->setCollectionBehavior(m_window->collectionBehavior() | NativeWindow::CanJoinAllSpaces
                                    | NativeWindow::FullScreenAuxiliary);
    // The desktop minimum can be as large as 1100 x 700 of content, so it has to drop before the
    // 480 x 270 frame is set.
    m_window->setMinSize(pipMinimumSize);
    m_window->setMaxSize(maximumWindowSize);

    std::optional<HostScreen> screen = m_window->currentScreen();
    if (!screen)
        screen = m_window->mainScreen();
    const QRectF visible = screen ? screen->visibleFrame : QRectF();
    // y grows upwards, so this is the bottom right corner. A visible area of 1920 x 1040 at the
    // origin gives x = 1920 - 480 - 24 = 1416 and y = 24.
    m_window->setFrame(QRectF(visible.x() + visible.width() - pipWindowSize.width() - pipMargin,
                              visible.y() + pipMargin, pipWindowSize.width(), pipWindowSize.height()));
    m_window->orderFrontRegardless();
    return true;
}

void MainHostWindow::exitPipMode()
{
    if (!m_isPipMode)
        return;
    m_isPipMode = false;
    m_window->setLevel(NativeWindow::Level::Normal);
    // Only the two bits added by enterPipMode are cleared. With the flags from awakeFromNib the
    // value goes from 2176 to 2433 (2176 + 1 + 256) and back to 2176.
    m_window->setCollectionBehavior(m_window->collectionBehavior()
                                    & ~unsigned(NativeWindow::CanJoinAllSpaces | NativeWindow::FullScreenAuxiliary));
    if (m_pipSavedFrame)
        m_window->setFrame(*m_pipSavedFrame);
    m_pipSavedFrame.reset();
    // Still in player mode: this only restores the size limits.
    applyPlayerFrame();
}

// Queues one pass for the next turn of the event loop and one after frameReapplyDelayMs. Once the
// initial desktop frame has been applied, both only refresh the limits and leave the window in
// place.
void MainHostWindow::scheduleFrameReapply()
{
    QTimer::singleShot(0, this, [this] {
        if (!m_isPlayerMode)
            enforceDesktopFrame(!m_didApplyInitialDesktopFrame);
    });
    // The pointer is a parameter, not a capture: a coroutine keeps its parameters in its own
    // frame, while captures would die with the temporary lambda. It is guarded because the window
    // may be destroyed during the wait.
    startDetached(
        [](QPointer<MainHostWindow> self) -> QCoro::Task<> {
            co_await Clock::instance().delay(frameReapplyDelayMs);
            if (!self || self->m_isPlayerMode)
                co_return;
            self->applySizeLimits();
        }(QPointer<MainHostWindow>(this)),
        QStringLiteral("[Host] frame re-application"));
}

void MainHostWindow::clearPersistedWindowFrames()
{
    KeyValueStore &defaults = HostUserDefaults::standard();
    QStringList frames;
    for (const QString &key : defaults.keys()) {
        if (key.startsWith(kPersistedFramePrefix))
            frames << key;
    }
    // All of them in one change: one rewrite of the file, not one per frame.
    defaults.removeKeys(frames);
}

// The main screen may have changed since the limits were set, so activation computes them again,
// except where that would undo the picture-in-picture minimum.
void MainHostWindow::windowDidBecomeKey()
{
    if (!m_isPlayerMode && !m_isPipMode)
        applySizeLimits();
}

QSizeF MainHostWindow::windowWillResize(const QSizeF &proposedSize) { return proposedSize; }

void MainHostWindow::awakeFromNib(QQuickView *view)
{
    // No frame of an earlier run is reused; Qt saves none of its own.
    clearPersistedWindowFrames();
    // A resizable window whose size changes come through this object.
    m_window->setResizable(true);
    m_window->setDelegate(this);
    // Its own full-screen space, and tiling. The view that shows the app is
    // already the window's content.
    m_window->setCollectionBehavior(m_window->collectionBehavior() | NativeWindow::FullScreenPrimary
                                    | NativeWindow::FullScreenAllowsTiling);
    // The splash overlay over the app's view, then the two channels.
    setupSplashOverlay(view);
    setupSplashChannel();
    setupWindowChannel();
    RegisterGeneratedPlugins(view);
    // The centred desktop frame now, and once more when the window has
    // settled.
    enforceDesktopFrame(true);
    scheduleFrameReapply();
}

void MainHostWindow::setupSplashOverlay(QQuickView *view)
{
    if (!view)
        return;
    StandaloneImageProvider::addTo(view->engine());
    QQmlComponent component(view->engine(), kSplashOverlaySource);
    // beginCreate leaves the object unfinished, so its parents and z order are in place before
    // completeCreate runs the completion handlers.
    QObject *object = component.beginCreate(view->engine()->rootContext());
    auto *overlay = qobject_cast<QQuickItem *>(object);
    if (!overlay) {
        delete object;
        for (const auto &error : component.errors())
            logError(QStringLiteral("[Host] splash overlay: ") + error.toString());
        return;
    }
    // Keeps the QML garbage collector from deleting the overlay. Its QObject parent, the content
    // item, frees it if no removal is ever requested.
    QQmlEngine::setObjectOwnership(overlay, QQmlEngine::CppOwnership);
    overlay->setParent(view->contentItem());
    overlay->setParentItem(view->contentItem());
    overlay->setZ(kSplashOverlayZ);
    component.completeCreate();
    m_splashOverlay = overlay;
}

void MainHostWindow::removeSplashOverlay()
{
    // Hidden and detached at once, but deleted from the event loop, so overlay code that is still
    // running can finish. A repeated call finds null and does nothing.
    if (QQuickItem *overlay = m_splashOverlay.data()) {
        overlay->setVisible(false);
        overlay->setParentItem(nullptr);
        overlay->deleteLater();
        debugLog(QStringLiteral("🪟 [Host] native splash removed"));
    }
    m_splashOverlay = nullptr;
}

void MainHostWindow::setupSplashChannel()
{
    // The handler can be called after this window is gone, hence the guarded pointer. The timer
    // uses the window as its context, so a waiting removal is dropped if the window dies first.
    QPointer<MainHostWindow> weak(this);
    ChannelRegistry::instance().setHandler(HostChannels::splash, [weak](const QString &method, const QVariant &) {
        if (method != QLatin1String("remove"))
            return ChannelReply::notImplemented();
        // Answered at once; the removal runs after the current work.
        if (MainHostWindow *window = weak.data())
            QTimer::singleShot(0, window, [window] { window->removeSplashOverlay(); });
        return ChannelReply::ofValue();
    });
}

void MainHostWindow::setupWindowChannel()
{
    QPointer<MainHostWindow> weak(this);
    ChannelRegistry::instance().setHandler(HostChannels::window, [weak](const QString &method, const QVariant &) {
        MainHostWindow *window = weak.data();
        if (!window)
            return ChannelReply::ofValue();
        if (method == QLatin1String("applyDesktopFrame")) {
            window->enforceDesktopFrame(!window->didApplyInitialDesktopFrame());
            return ChannelReply::ofValue();
        }
        if (method == QLatin1String("applyPlayerFrame")) {
            window->applyPlayerFrame();
            return ChannelReply::ofValue();
        }
        if (method == QLatin1String("lockDesktopFrame")) {
            window->lockToDesktopFrame();
            return ChannelReply::ofValue();
        }
        if (method == QLatin1String("enterFullscreen")) {
            window->enterFullscreen();
            return ChannelReply::ofValue();
        }
        if (method == QLatin1String("exitFullscreen")) {
            window->exitFullscreen();
            return ChannelReply::ofValue();
        }
        if (method == QLatin1String("isFullscreen"))
            return ChannelReply::ofValue(window->isWindowFullscreen());
        if (method == QLatin1String("isMaximized"))
            return ChannelReply::ofValue(window->isWindowMaximized());
        if (method == QLatin1String("enterPip")) {
            window->enterPipMode();
            return ChannelReply::ofValue(true);
        }
        if (method == QLatin1String("exitPip")) {
            window->exitPipMode();
            return ChannelReply::ofValue();
        }
        if (method == QLatin1String("isPip"))
            return ChannelReply::ofValue(window->isPipMode());
        return ChannelReply::notImplemented();
    });
}
