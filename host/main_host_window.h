#pragma once

#include "host/native_window.h"

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <memory>
#include <optional>

class QQuickView;

// The one window of the program. It keeps the client usable at any screen
// size and switches between the desktop, player, full-screen and
// picture-in-picture presentations on request of the app. It serves the
// window and splash channels and shows the native splash overlay until the
// app asks for its removal.
class MainHostWindow : public QObject, public NativeWindowDelegate
{
    Q_OBJECT
public:
    // Fixed values of the rules, in points.
    static constexpr qreal screenMargin = 40;
    static constexpr QSizeF minContentUpperBound{1100, 700};
    static constexpr QSizeF preferredContentUpperBound{1280, 800};
    static constexpr QRectF fallbackVisibleFrame{0, 0, 1280, 800};
    static constexpr QSizeF maximumWindowSize{100000, 100000};
    static constexpr QSizeF pipWindowSize{480, 270};
    static constexpr qreal pipMargin = 24;
    static constexpr QSizeF pipMinimumSize{320, 180};
    static constexpr int frameReapplyDelayMs = 100;

    explicit MainHostWindow(std::unique_ptr<NativeWindow> window, QObject *parent = nullptr);
    ~MainHostWindow() override;

    NativeWindow &window() const { return *m_window; }

    // Stored state.
    QQuickItem *splashOverlay() const { return m_splashOverlay; }
    bool isPlayerMode() const { return m_isPlayerMode; }
    bool isPipMode() const { return m_isPipMode; }
    std::optional<QRectF> pipSavedFrame() const { return m_pipSavedFrame; }
    std::optional<QRectF> prePlayerFrame() const { return m_prePlayerFrame; }
    bool prePlayerWasZoomed() const { return m_prePlayerWasZoomed; }
    bool didApplyInitialDesktopFrame() const { return m_didApplyInitialDesktopFrame; }

    // Size rules; without a screen the main screen is used.
    QSizeF clampedMinContentSize(const std::optional<HostScreen> &screen = std::nullopt) const;
    QSizeF preferredContentSize(const std::optional<HostScreen> &screen = std::nullopt) const;
    QRectF desktopWindowFrame(const std::optional<HostScreen> &screen = std::nullopt) const;

    // Frame operations.
    void enforceDesktopFrame(bool resetSize);
    void applyPlayerFrame();
    void lockToDesktopFrame();
    void enterFullscreen();
    void exitFullscreen();
    bool isWindowFullscreen() const;
    bool isWindowMaximized() const;
    bool enterPipMode();
    void exitPipMode();
    void scheduleFrameReapply();
    // Removes every window frame an earlier run left in the host's settings.
    static void clearPersistedWindowFrames();

    // NativeWindowDelegate
    void windowDidBecomeKey() override;
    QSizeF windowWillResize(const QSizeF &proposedSize) override;

    // Set-up of the window around the view that shows the app.
    void awakeFromNib(QQuickView *view);
    void setupSplashOverlay(QQuickView *view);
    void setupSplashChannel();
    void setupWindowChannel();

private:
    QRectF visibleFrameOf(const std::optional<HostScreen> &screen) const;
    QSizeF contentSizeWithin(const std::optional<HostScreen> &screen, const QSizeF &upperBound) const;
    void applySizeLimits();
    void removeSplashOverlay();

    std::unique_ptr<NativeWindow> m_window;
    QPointer<QQuickItem> m_splashOverlay;
    bool m_isPlayerMode = false;
    bool m_isPipMode = false;
    std::optional<QRectF> m_pipSavedFrame;
    std::optional<QRectF> m_prePlayerFrame;
    bool m_prePlayerWasZoomed = false;
    bool m_didApplyInitialDesktopFrame = false;
};
