#pragma once

#include "host/native_window.h"

#include <QStringList>

#include <memory>

// A window that behaves the way the frame rules expect a desktop window to:
// zoom fills the visible frame and toggles back, full screen fills the whole
// screen and returns to the frame of before, and the frame gains a title bar
// of `titleBarHeight` on top of its content.
//
// Every call is written by name into `calls`, and the destructor writes
// "destroyed" last; a test that keeps the log can see whether anything
// reached the window after it was gone.
class FakeNativeWindow : public NativeWindow
{
public:
    static constexpr qreal titleBarHeight = 28;

    std::shared_ptr<QStringList> calls = std::make_shared<QStringList>();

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

    ~FakeNativeWindow() override { calls->append(QStringLiteral("destroyed")); }

    QRectF frame() const override
    {
        record("frame");
        return currentFrame;
    }
    void setFrame(const QRectF &frame) override
    {
        record("setFrame");
        currentFrame = frame;
        ++setFrameCalls;
    }
    QRectF frameRectForContentRect(const QRectF &content) const override
    {
        record("frameRectForContentRect");
        return {content.x(), content.y(), content.width(), content.height() + titleBarHeight};
    }
    std::optional<HostScreen> mainScreen() const override
    {
        record("mainScreen");
        return main;
    }
    std::optional<HostScreen> currentScreen() const override
    {
        record("currentScreen");
        return ownScreen();
    }
    bool isZoomed() const override
    {
        record("isZoomed");
        return zoomed;
    }
    void zoom() override
    {
        record("zoom");
        if (zoomed) {
            currentFrame = beforeZoom;
        } else {
            beforeZoom = currentFrame;
            if (const auto screen = ownScreen())
                currentFrame = screen->visibleFrame;
        }
        zoomed = !zoomed;
    }
    bool isFullScreen() const override
    {
        record("isFullScreen");
        return fullScreen;
    }
    void toggleFullScreen() override
    {
        record("toggleFullScreen");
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
    Level level() const override
    {
        record("level");
        return currentLevel;
    }
    void setLevel(Level level) override
    {
        record("setLevel");
        currentLevel = level;
    }
    unsigned collectionBehavior() const override
    {
        record("collectionBehavior");
        return behavior;
    }
    void setCollectionBehavior(unsigned b) override
    {
        record("setCollectionBehavior");
        behavior = b;
    }
    bool isResizable() const override
    {
        record("isResizable");
        return resizable;
    }
    void setResizable(bool r) override
    {
        record("setResizable");
        resizable = r;
    }
    QSizeF minSize() const override
    {
        record("minSize");
        return min;
    }
    void setMinSize(const QSizeF &size) override
    {
        record("setMinSize");
        min = size;
    }
    QSizeF maxSize() const override
    {
        record("maxSize");
        return max;
    }
    void setMaxSize(const QSizeF &size) override
    {
        record("setMaxSize");
        max = size;
    }
    void orderFrontRegardless() override
    {
        record("orderFrontRegardless");
        ++orderFrontCalls;
    }
    void setDelegate(NativeWindowDelegate *d) override
    {
        record("setDelegate");
        delegate = d;
    }

private:
    void record(const char *call) const { calls->append(QLatin1String(call)); }
    std::optional<HostScreen> ownScreen() const { return own ? own : main; }
};
