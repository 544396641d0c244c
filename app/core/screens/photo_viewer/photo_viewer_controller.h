#pragma once

#include "toolkit/page_controller.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

// The full-screen picture page ("/photoViewer" with "photoUrl" and an
// optional "heroTag"): a downward drag moves the picture and fades the
// background; let go past a quarter of the height it closes the page,
// otherwise the picture springs back.
class PhotoViewerController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString photoUrl READ photoUrl NOTIFY routeRead)
    Q_PROPERTY(QString heroTag READ heroTag NOTIFY routeRead)
    Q_PROPERTY(qreal dragOffset READ dragOffset NOTIFY dragChanged)
    Q_PROPERTY(qreal backgroundOpacity READ backgroundOpacity NOTIFY dragChanged)
    Q_PROPERTY(qreal maxZoom READ maxZoomValue CONSTANT)
    Q_PROPERTY(int resetMs READ resetMsValue CONSTANT)

public:
    static constexpr qreal maxZoom = 2.5;
    static constexpr int resetMs = 100;

    explicit PhotoViewerController(QObject *parent = nullptr) : PageController(parent) {}

    QString photoUrl() const { return m_photoUrl; }
    // "" without one.
    QString heroTag() const { return m_heroTag; }
    qreal dragOffset() const { return m_dragOffset; }
    qreal backgroundOpacity() const { return m_opacity; }
    qreal maxZoomValue() const { return maxZoom; }
    int resetMsValue() const { return resetMs; }

    // The background's opacity at a drag offset: 1 - offset / height × 1.5,
    // clamped to 0..1 (clear from two thirds of the height).
    static qreal opacityAt(qreal offset, qreal screenHeight);
    // Let go at `offset`: the page closes past a quarter of the height.
    static bool closesAt(qreal offset, qreal screenHeight);

    // One step of a vertical drag; upward steps are ignored.
    Q_INVOKABLE void dragBy(qreal dy, qreal screenHeight);
    // The drag ended: closes the page (answers true) or springs back.
    Q_INVOKABLE bool dragEnded(qreal screenHeight);
    // The close button.
    Q_INVOKABLE void close();

Q_SIGNALS:
    void routeRead();
    void dragChanged();

protected:
    void onRoute(const RouteEntry &route) override;

private:
    QString m_photoUrl;
    QString m_heroTag;
    qreal m_dragOffset = 0;
    qreal m_opacity = 1;
};
