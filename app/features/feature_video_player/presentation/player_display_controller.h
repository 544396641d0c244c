#pragma once

#include <QList>
#include <QMatrix4x4>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QVector4D>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

enum class PlayerAspectMode { fitScreen, fillScreen, stretch, crop, ratio16x9, ratio4x3, original };

// The stored name ("fitScreen", ...) and the label shown to the viewer.
QString aspectModeName(PlayerAspectMode mode);
QString aspectModeLabel(PlayerAspectMode mode);
// An unknown name gives fitScreen.
PlayerAspectMode aspectModeFromName(const QString &name);

// One engine property and the text written to it.
struct EngineProperty
{
    QString name;
    QString value;

    bool operator==(const EngineProperty &) const = default;
};

// What an aspect mode writes to the engine's own scaling, so that the zoom
// and colour layers over the surface see the final picture. Every mode
// writes the same four properties, so a change of mode leaves nothing of the
// previous one behind. Crop fills the view's width and cuts the top and
// bottom: with a picture narrower than the view (`pictureAspect` below
// `viewAspect`) that is a cover; a wider picture already fills the width
// when fitted. An unknown aspect (0) fits.
QList<EngineProperty> aspectEngineProperties(PlayerAspectMode mode, double viewAspect, double pictureAspect);

class PlayerEngine;
// Writes the mode's properties to the engine, reading the picture's aspect
// first for crop; an engine that goes away midway stops the writes.
QCoro::Task<> applyAspectMode(QPointer<PlayerEngine> engine, PlayerAspectMode mode, double viewAspect);

// The picture: aspect, zoom and colour adjustments, and the controls lock.
// The first six are kept in the container "player_display", loaded once
// when the controller is made; every setter writes the whole record.
class PlayerDisplayController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Registered by the player page.")
    Q_PROPERTY(bool controlsLocked READ controlsLocked NOTIFY displayChanged)
    Q_PROPERTY(int aspectMode READ aspectModeValue NOTIFY displayChanged)
    Q_PROPERTY(QString aspectLabel READ aspectLabel NOTIFY displayChanged)
    Q_PROPERTY(double zoom READ zoomValue NOTIFY displayChanged)
    Q_PROPERTY(QPointF zoomOffset READ zoomOffsetValue NOTIFY displayChanged)
    Q_PROPERTY(double brightness READ brightnessValue NOTIFY displayChanged)
    Q_PROPERTY(double contrast READ contrastValue NOTIFY displayChanged)
    Q_PROPERTY(double saturation READ saturationValue NOTIFY displayChanged)
    // The picture is moved and scaled only while this is true.
    Q_PROPERTY(bool zoomed READ zoomed NOTIFY displayChanged)
    // The picture goes through the colour filter only while this is true;
    // the filter's gain and offset (colours in 0..1) are then these.
    Q_PROPERTY(bool colorFiltered READ colorFiltered NOTIFY displayChanged)
    Q_PROPERTY(QMatrix4x4 colorGain READ colorGain NOTIFY displayChanged)
    Q_PROPERTY(QVector4D colorOffset READ colorOffset NOTIFY displayChanged)

public:
    explicit PlayerDisplayController(QObject *parent = nullptr);

    static inline const QString containerName = QStringLiteral("player_display");

    PlayerAspectMode aspectMode = PlayerAspectMode::fitScreen;
    double zoom = 1.0;
    QPointF zoomOffset;
    double brightness = 0.0;
    double contrast = 1.0;
    double saturation = 1.0;
    bool controlsLocked() const { return m_controlsLocked; }
    void setControlsLocked(bool locked);
    int aspectModeValue() const { return int(aspectMode); }
    QString aspectLabel() const { return aspectModeLabel(aspectMode); }
    double zoomValue() const { return zoom; }
    QPointF zoomOffsetValue() const { return zoomOffset; }
    double brightnessValue() const { return brightness; }
    double contrastValue() const { return contrast; }
    double saturationValue() const { return saturation; }
    // Zoom other than 1 or an offset other than zero, exactly.
    bool zoomed() const { return zoom != 1.0 || !zoomOffset.isNull(); }
    bool colorFiltered() const;
    QMatrix4x4 colorGain() const;
    QVector4D colorOffset() const;

    void loadDisplaySettings();
    // Writes all seven keys.
    void saveDisplaySettings();
    void setAspectMode(PlayerAspectMode mode);
    // The next mode of the cycle (after original comes fitScreen).
    void cycleAspectMode();
    // Zoom held within 0.5..3.0; the offset is dropped when the zoom is
    // within 0.01 of 1.
    Q_INVOKABLE void setZoom(QPointF offset, double zoom);
    // Zooms by `factor` keeping `focal` in place; changes under 0.001 are
    // ignored.
    Q_INVOKABLE void zoomAround(QPointF focal, double factor);
    Q_INVOKABLE void resetZoom() { setZoom(QPointF(), 1.0); }
    // setZoomLevel(zoom + delta).
    Q_INVOKABLE void zoomBy(double delta) { setZoomLevel(zoom + delta); }
    // The level held within 0.5..3.0; a change under 0.001 writes nothing.
    // The offset scales with the zoom.
    Q_INVOKABLE void setZoomLevel(double level);
    // Held within −0.8..0.8.
    Q_INVOKABLE void setBrightness(double value);
    // Held within 0.5..2.0.
    Q_INVOKABLE void setContrast(double value);
    // Held within 0.0..2.0.
    Q_INVOKABLE void setSaturation(double value);
    Q_INVOKABLE void toggleControlsLock() { setControlsLocked(!m_controlsLocked); }

    // Zoom, offset, brightness, contrast and saturation back to neutral and
    // the lock off; the aspect mode stays.
    void resetPicture();

Q_SIGNALS:
    void displayChanged();

private:
    bool m_controlsLocked = false;
};
