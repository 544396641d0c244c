#pragma once

#include "host/native_window.h"

// A window that behaves the way the frame rules expect a desktop window to:
// zoom fills the visible frame and toggles back, full screen fills the whole
// screen and returns to the frame of before, and the frame gains a title bar
// of `titleBarHeight` on top of its content.
class FakeNativeWindow : public NativeWindow
{
public:
    static constexpr qreal titleBarHeight = 28;

    QRectF currentFrame{100, 100, 800, 600};
    std::optional<HostScreen> main = HostScreen{QRectF(0, 0, 1440, 875)};
    std::optional<HostScreen> own; // the window's screen; the main one when unset
    QRectF screenFrame{0, 0, 1440, 900};
    bool fullScreenAvailable = true;
    bool zoomed = false;
    bool fullScreen = false;
    QRectF beforeZoom;
    QRectF beforeFullScreen;
    Level currentLevel = Level::Normal;
    unsigned behavior = 0;
    bool resizable = false;
    QSizeF min{0, 0};
    QSizeF max{0, 0};
    int setFrameCalls = 0;
    int orderFrontCalls = 0;
    NativeWindowDelegate *delegate = nullptr;

    QRectF frame() const override { return currentFrame; }
    void setFrame(const QRectF &frame) override
    {
        currentFrame = frame;
        ++setFrameCalls;
    }
    QRectF frameRectForContentRect(const QRectF &content) const override
    {
        return {content.x(), content.y(), content.width(), content.height() + titleBarHeight};
    }
    std::optional<HostScreen> mainScreen() const override { return main; }
    std::optional<HostScreen> currentScreen() const override { return own ? own : main; }
    bool isZoomed() const override { return zoomed; }
    void zoom() override
    {
        if (zoomed) {
            currentFrame = beforeZoom;
        } else {
            beforeZoom = currentFrame;
            if (const auto screen = currentScreen())
                currentFrame = screen->visibleFrame;
        }
        zoomed = !zoomed;
    }
    bool isFullScreen() const override { return fullScreen; }
    void toggleFullScreen() override
    {
        if (!fullScreenAvailable)
            return;
        if (fullScreen) {
            currentFrame = beforeFullScreen;
        } else {
            beforeFullScreen = currentFrame;
            currentFrame = screenFrame;
        }
        fullScreen = !fullScreen;
    }
    Level level() const override { return currentLevel; }
    void setLevel(Level level) override { currentLevel = level; }
    unsigned collectionBehavior() const override { return behavior; }
    void setCollectionBehavior(unsigned b) override { behavior = b; }
    bool isResizable() const override { return resizable; }
    void setResizable(bool r) override { resizable = r; }
    QSizeF minSize() const override { return min; }
    void setMinSize(const QSizeF &size) override { min = size; }
    QSizeF maxSize() const override { return max; }
    void setMaxSize(const QSizeF &size) override { max = size; }
    void orderFrontRegardless() override { ++orderFrontCalls; }
    void setDelegate(NativeWindowDelegate *d) override { delegate = d; }
};
