#pragma once

#include "host/native_window.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

// The window surface over a Qt window. Qt places windows with the origin at
// the top left of the virtual desktop; the rules work from the bottom left of
// the primary screen. The conversion happens here, in toHost and fromHost.
class QtNativeWindow : public QObject, public NativeWindow
{
    Q_OBJECT
public:
    explicit QtNativeWindow(QWindow *window, QObject *parent = nullptr);

    QWindow *qtWindow() const { return m_window; }

    // A rectangle in Qt's coordinates turned into the rules' coordinates and
    // back (the same reflection both ways).
    static QRectF toHost(const QRectF &qtRect);
    static QRectF fromHost(const QRectF &hostRect) { return toHost(hostRect); }

    QRectF frame() const override;
    void setFrame(const QRectF &frame) override;
    QRectF frameRectForContentRect(const QRectF &contentRect) const override;
    std::optional<HostScreen> mainScreen() const override;
    std::optional<HostScreen> currentScreen() const override;
    bool isZoomed() const override;
    void zoom() override;
    bool isFullScreen() const override;
    void toggleFullScreen() override;
    Level level() const override { return m_level; }
    void setLevel(Level level) override;
    unsigned collectionBehavior() const override { return m_collectionBehavior; }
    void setCollectionBehavior(unsigned behavior) override { m_collectionBehavior = behavior; }
    bool isResizable() const override { return m_resizable; }
    void setResizable(bool resizable) override { m_resizable = resizable; }
    QSizeF minSize() const override;
    void setMinSize(const QSizeF &size) override;
    QSizeF maxSize() const override;
    void setMaxSize(const QSizeF &size) override;
    void orderFrontRegardless() override;
    void setDelegate(NativeWindowDelegate *delegate) override { m_delegate = delegate; }

private:
    QMargins frameMargins() const;
    static std::optional<HostScreen> hostScreen(const QScreen *screen);

    QPointer<QWindow> m_window;
    NativeWindowDelegate *m_delegate = nullptr;
    Level m_level = Level::Normal;
    // Spaces and tiling have no counterpart on this desktop; the flags are
    // kept so the rules read back what they set.
    unsigned m_collectionBehavior = 0;
    bool m_resizable = true;
};
