#pragma once

#include <QRectF>
#include <QSizeF>
#include <optional>

// A screen as the window rules see it: the area left for windows once panels
// and docks are taken away. Coordinates have their origin at the bottom left
// of the primary screen, y growing upwards.
struct HostScreen
{
    QRectF visibleFrame;
};

// Receives what the window reports about itself.
class NativeWindowDelegate
{
public:
    virtual ~NativeWindowDelegate() = default;
    virtual void windowDidBecomeKey() = 0;
    virtual QSizeF windowWillResize(const QSizeF &proposedSize) = 0;
};

// The small window surface the frame rules drive. Every rectangle is a window
// frame (title bar included) in bottom-left coordinates; an implementation
// converts to its own coordinates at this boundary and nowhere else.
class NativeWindow
{
public:
    enum class Level { Normal = 0, Floating = 3 };

    // Collection behaviours, by their bit values.
    enum CollectionBehavior : unsigned {
        CanJoinAllSpaces = 1u << 0,
        FullScreenPrimary = 1u << 7,
        FullScreenAuxiliary = 1u << 8,
        FullScreenAllowsTiling = 1u << 11,
    };

    virtual ~NativeWindow() = default;

    virtual QRectF frame() const = 0;
    virtual void setFrame(const QRectF &frame) = 0;
    // The frame a window of this style has around the given content rectangle.
    virtual QRectF frameRectForContentRect(const QRectF &contentRect) const = 0;

    // The screen that has the user's attention, and the window's own screen.
    virtual std::optional<HostScreen> mainScreen() const = 0;
    virtual std::optional<HostScreen> currentScreen() const = 0;

    virtual bool isZoomed() const = 0;
    // Toggles between zoomed (maximised) and the frame of before.
    virtual void zoom() = 0;
    virtual bool isFullScreen() const = 0;
    virtual void toggleFullScreen() = 0;

    virtual Level level() const = 0;
    virtual void setLevel(Level level) = 0;
    virtual unsigned collectionBehavior() const = 0;
    virtual void setCollectionBehavior(unsigned behavior) = 0;
    virtual bool isResizable() const = 0;
    virtual void setResizable(bool resizable) = 0;

    // Window (frame) size limits.
    virtual QSizeF minSize() const = 0;
    virtual void setMinSize(const QSizeF &size) = 0;
    virtual QSizeF maxSize() const = 0;
    virtual void setMaxSize(const QSizeF &size) = 0;

    // Brings the window to the front even when the application is inactive.
    virtual void orderFrontRegardless() = 0;

    virtual void setDelegate(NativeWindowDelegate *delegate) = 0;
};
