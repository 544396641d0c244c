/*
 * Holds the viewer's picture settings and turns them into the values the picture is drawn with.
 * Aspect modes become mpv properties, which applyAspectMode writes one after another, while zoom
 * and colours stay outside the engine and are read through the controller's properties. The
 * numeric setters clamp their value, save the record and then emit displayChanged, the one signal
 * behind all the properties. The constructor loads the record, so a new controller starts from the
 * stored values.
 */
#include "app/features/feature_video_player/presentation/player_display_controller.h"

#include "app/features/feature_video_player/presentation/player_picture.h"
#include "platform/key_value_store.h"
#include "platform/mpv_properties.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {
struct AspectModeRow
{
    PlayerAspectMode mode;
    const char *name;
    const char *label;
};
// aspectModeName and aspectModeLabel index this table with the enum's value, so the rows must keep
// the enum's order, one row for each mode. The names are what the store holds: after renaming one,
// a setting saved under the old name falls back to fitScreen.
constexpr AspectModeRow aspectModes[] = {
    {PlayerAspectMode::fitScreen, "fitScreen", "Fit to Screen"}, {PlayerAspectMode::fillScreen, "fillScreen", "Fill Screen"},
    {PlayerAspectMode::stretch, "stretch", "Stretch"},           {PlayerAspectMode::crop, "crop", "Crop"},
    {PlayerAspectMode::ratio16x9, "ratio16x9", "16:9"},          {PlayerAspectMode::ratio4x3, "ratio4x3", "4:3"},
    {PlayerAspectMode::original, "original", "Original"},
};

namespace DisplayKey {
const QString aspect = QStringLiteral("aspect_mode");
const QString zoom = QStringLiteral("zoom_level");
const QString dx = QStringLiteral("zoom_offset_dx");
const QString dy = QStringLiteral("zoom_offset_dy");
const QString brightness = QStringLiteral("video_brightness");
const QString contrast = QStringLiteral("contrast");
const QString saturation = QStringLiteral("saturation");
} // namespace DisplayKey

// Gives `absent` when the key is missing, null or not convertible to a number. Without the `ok`
// check an unreadable entry would become 0, which is not neutral for zoom, contrast or saturation.
double storedNumber(const KeyValueStore &store, const QString &key, double absent)
{
    const QVariant value = store.read(key);
    bool ok = false;
    const double number = value.toDouble(&ok);
    return value.isValid() && !value.isNull() && ok ? number : absent;
}

bool nearOne(double zoom) { return std::abs(zoom - 1.0) < 0.01; }
} // namespace

QString aspectModeName(PlayerAspectMode mode) { return QString::fromLatin1(aspectModes[int(mode)].name); }
QString aspectModeLabel(PlayerAspectMode mode) { return QString::fromLatin1(aspectModes[int(mode)].label); }

PlayerAspectMode aspectModeFromName(const QString &name)
{
    for (const AspectModeRow &row : aspectModes)
        if (name == QLatin1String(row.name))
            return row.mode;
    return PlayerAspectMode::fitScreen;
}

QList<EngineProperty> aspectEngineProperties(PlayerAspectMode mode, double viewAspect, double pictureAspect)
{
    const auto yes = QStringLiteral("yes");
    const auto no = QStringLiteral("no");
    // These start values are fitScreen's own; any other mode changes at most one of them.
    QString keepAspect = yes;
    QString panScan = QStringLiteral("0");
    QString aspectOverride = no;
    QString unscaled = no;
    switch (mode) {
    case PlayerAspectMode::fitScreen:
        break;
    case PlayerAspectMode::fillScreen:
        panScan = QStringLiteral("1");
        break;
    case PlayerAspectMode::stretch:
        keepAspect = no;
        break;
    case PlayerAspectMode::crop:
        // In a 16:9 view (1.78) a 4:3 picture (1.33) is narrower, so it is enlarged until it fills
        // the width. A 2.35 picture keeps panscan 0, and so does an aspect of 0.
        if (viewAspect > 0 && pictureAspect > 0 && pictureAspect < viewAspect)
            panScan = QStringLiteral("1");
        break;
    case PlayerAspectMode::ratio16x9:
        aspectOverride = QStringLiteral("16:9");
        break;
    case PlayerAspectMode::ratio4x3:
        aspectOverride = QStringLiteral("4:3");
        break;
    case PlayerAspectMode::original:
        unscaled = yes;
        break;
    }
    return {{QStringLiteral("keepaspect"), keepAspect},
            {QStringLiteral("panscan"), panScan},
            {QStringLiteral("video-aspect-override"), aspectOverride},
            {QStringLiteral("video-unscaled"), unscaled}};
}

QCoro::Task<> applyAspectMode(QPointer<PlayerEngine> engine, PlayerAspectMode mode, double viewAspect)
{
    double pictureAspect = 0;
    // Only crop depends on the picture's shape, so the other modes skip this read. Text that is
    // not a number converts to 0, which counts as unknown.
    if (mode == PlayerAspectMode::crop && engine) {
        const QString name = QStringLiteral("video-params/aspect");
        const QString text = co_await getMpvProperty(engine.data(), name);
        pictureAspect = text.toDouble();
    }
    const QList<EngineProperty> properties = aspectEngineProperties(mode, viewAspect, pictureAspect);
    for (qsizetype i = 0; i < properties.size(); ++i) {
        // Every write suspends, and the engine may be deleted meanwhile; the QPointer then reads
        // null, so it is tested before each write.
        if (!engine)
            co_return;
        const EngineProperty property = properties.at(i);
        co_await setMpvProperty(engine.data(), property.name, property.value);
    }
}

PlayerDisplayController::PlayerDisplayController(QObject *parent) : QObject(parent) { loadDisplaySettings(); }

void PlayerDisplayController::loadDisplaySettings()
{
    const KeyValueStore &store = KeyValueStore::container(containerName);
    aspectMode = aspectModeFromName(store.read(DisplayKey::aspect).toString());
    zoom = storedNumber(store, DisplayKey::zoom, 1.0);
    // The same rule as in setZoom: near zoom 1 a stored offset is ignored, so the picture starts
    // centred.
    zoomOffset = nearOne(zoom) ? QPointF()
                               : QPointF(storedNumber(store, DisplayKey::dx, 0.0), storedNumber(store, DisplayKey::dy, 0.0));
    brightness = storedNumber(store, DisplayKey::brightness, 0.0);
    contrast = storedNumber(store, DisplayKey::contrast, 1.0);
    saturation = storedNumber(store, DisplayKey::saturation, 1.0);
}

void PlayerDisplayController::saveDisplaySettings()
{
    KeyValueStore &store = KeyValueStore::container(containerName);
    store.write(DisplayKey::aspect, aspectModeName(aspectMode));
    store.write(DisplayKey::zoom, zoom);
    store.write(DisplayKey::dx, zoomOffset.x());
    store.write(DisplayKey::dy, zoomOffset.y());
    store.write(DisplayKey::brightness, brightness);
    store.write(DisplayKey::contrast, contrast);
    store.write(DisplayKey::saturation, saturation);
}

void PlayerDisplayController::setAspectMode(PlayerAspectMode mode)
{
    aspectMode = mode;
    saveDisplaySettings();
    Q_EMIT displayChanged();
}

void PlayerDisplayController::cycleAspectMode()
{
    const int count = int(std::size(aspectModes));
    // The table's length serves as the number of modes: from original, (6 + 1) % 7 gives 0.
    setAspectMode(PlayerAspectMode((int(aspectMode) + 1) % count));
}

void PlayerDisplayController::setZoom(QPointF offset, double value)
{
    zoom = std::clamp(value, 0.5, 3.0);
    // Tested on the clamped zoom. Only the offset is dropped, the zoom is not rounded to 1, so a
    // zoom of 1.005 still counts as zoomed.
    zoomOffset = nearOne(zoom) ? QPointF() : offset;
    saveDisplaySettings();
    Q_EMIT displayChanged();
}

void PlayerDisplayController::zoomAround(QPointF focal, double factor)
{
    // Written as a negation so that NaN is refused together with zero and negative factors.
    if (!(factor > 0))
        return;
    const double old = zoom;
    const double next = std::clamp(old * factor, 0.5, 3.0);
    // At a limit the clamped zoom equals the old one, so zooming further neither shifts the
    // picture nor writes the store.
    if (std::abs(next - old) < 0.001)
        return;
    // A picture point p is drawn at p * zoom + offset, and the offset must change by focal * (old
    // - next) for the focal point to stay put. From zoom 1 to 2 around x = 100 the offset becomes
    // -100, and 100 * 2 - 100 is 100 again. The clamped `next` is used, as the requested factor
    // may not be reached in full.
    setZoom(zoomOffset + focal * (old - next), next);
}

void PlayerDisplayController::setZoomLevel(double level)
{
    const double next = std::clamp(level, 0.5, 3.0);
    if (std::abs(next - zoom) < 0.001)
        return;
    // Scaling the offset by the same ratio keeps the same part of the picture in the middle: from
    // zoom 2 to 3 an offset of 40 becomes 60.
    setZoom(zoomOffset * (next / zoom), next);
}

void PlayerDisplayController::setBrightness(double value)
{
    brightness = std::clamp(value, -0.8, 0.8);
    saveDisplaySettings();
    Q_EMIT displayChanged();
}

void PlayerDisplayController::setContrast(double value)
{
    contrast = std::clamp(value, 0.5, 2.0);
    saveDisplaySettings();
    Q_EMIT displayChanged();
}

void PlayerDisplayController::setSaturation(double value)
{
    saturation = std::clamp(value, 0.0, 2.0);
    saveDisplaySettings();
    Q_EMIT displayChanged();
}

bool PlayerDisplayController::colorFiltered() const { return colorFilterMatrix(brightness, contrast, saturation).has_value(); }

namespace {
// The shader's values for a picture; none while the colours are neutral.
std::optional<ColorFilterUniforms> filterUniforms(double brightness, double contrast, double saturation)
{
    const std::optional<ColorMatrix> matrix = colorFilterMatrix(brightness, contrast, saturation);
    return matrix ? std::optional(colorFilterUniforms(*matrix)) : std::nullopt;
}
} // namespace

QMatrix4x4 PlayerDisplayController::colorGain() const
{
    const auto uniforms = filterUniforms(brightness, contrast, saturation);
    // A default QMatrix4x4 is the identity and the default vector in colorOffset is zero, so both
    // describe unchanged colours when there is no filter.
    return uniforms ? uniforms->gain : QMatrix4x4();
}

QVector4D PlayerDisplayController::colorOffset() const
{
    const auto uniforms = filterUniforms(brightness, contrast, saturation);
    return uniforms ? uniforms->offset : QVector4D();
}

void PlayerDisplayController::setControlsLocked(bool locked)
{
    // An unchanged lock emits nothing. The lock is not part of the stored record, which is why
    // nothing is saved here.
    if (m_controlsLocked == locked)
        return;
    m_controlsLocked = locked;
    Q_EMIT displayChanged();
}

void PlayerDisplayController::resetPicture()
{
    // The fields are set directly and nothing is saved: the store keeps its earlier values until a
    // setter next writes the whole record.
    zoom = 1.0;
    zoomOffset = QPointF();
    brightness = 0.0;
    contrast = 1.0;
    saturation = 1.0;
    m_controlsLocked = false;
    Q_EMIT displayChanged();
}
