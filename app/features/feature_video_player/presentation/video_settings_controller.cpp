/*
 * Holds the viewer's playback and subtitle preferences as public fields and moves them between a
 * key-value container and the media engine. Construction loads the record before any engine is
 * known; attachPlayer() then pushes the loaded values and starts following the engine's tracks.
 * After that a setter changes its field, sends the engine what concerns it, saves and emits
 * changed(). The engine is held weakly and checked before use, so setters also work with no player
 * attached. Small free functions convert names, speeds and numbers on the way in and out.
 */
#include "app/features/feature_video_player/presentation/video_settings_controller.h"

#include "app/core/services/user_info_service.h"
#include "app/features/feature_video_player/presentation/player_party_rules.h"
#include "platform/debug_log.h"
#include "platform/key_value_store.h"
#include "platform/mpv_properties.h"
#include "toolkit/async.h"
#include "platform/json_value.h"

#include <cmath>

namespace {
const QString containerName = QStringLiteral("video_settings");

namespace Key {
const QString subtitleEnabled = QStringLiteral("subtitle_enabled");
const QString fontSize = QStringLiteral("subtitle_font_size");
const QString colour = QStringLiteral("subtitle_color");
const QString position = QStringLiteral("subtitle_vertical_position");
// Read only when the newer position key is absent. saveSettings() writes the newer key and not
// this one, so the first successful save ends its use.
const QString legacyPadding = QStringLiteral("subtitle_bottom_padding");
const QString autoPlayNext = QStringLiteral("auto_play_next");
const QString skip = QStringLiteral("skip_duration");
const QString speed = QStringLiteral("playback_speed");
const QString sync = QStringLiteral("subtitle_sync_offset");
const QString background = QStringLiteral("subtitle_background_dark");
const QString volume = QStringLiteral("volume");
const QString rtl = QStringLiteral("subtitle_force_rtl");
const QString encoding = QStringLiteral("subtitle_encoding");
const QString mode = QStringLiteral("performance_mode");
} // namespace Key

// Indexed by the enum's integer value, so the order here must match the declaration order of
// SubtitleEncoding. The record stores the name and not the number, so a renamed entry makes older
// records fall back to auto.
const QStringList encodingNames = {QStringLiteral("auto"), QStringLiteral("utf8"), QStringLiteral("windows1256"),
                                   QStringLiteral("arabic"), QStringLiteral("persian")};
// Same rule for PlayerPerformanceMode: a new mode needs its name at the same position.
const QStringList modeNames = {QStringLiteral("auto"),         QStringLiteral("hardware"), QStringLiteral("software"),
                               QStringLiteral("batterySaver"), QStringLiteral("lowData"),  QStringLiteral("highQuality")};

// A stored number as a double; a value of another kind is a failure of
// the load (logged), as reading a wrong type would be.
double number(const QVariant &v, double absent)
{
    if (!v.isValid() || v.isNull())
        return absent;
    if (!JsonValue::isNumber(v))
        throw std::runtime_error("not a number");
    return v.toDouble();
}

// As strict as number(): a missing or null value gives the default, but a stored 1 or text throws
// instead of being converted, which ends the load.
bool flag(const QVariant &v, bool absent)
{
    if (!v.isValid() || v.isNull())
        return absent;
    if (v.typeId() != QMetaType::Bool)
        throw std::runtime_error("not a boolean");
    return v.toBool();
}

// The shortest decimal form of a double that reads back the same, with at
// least one decimal ("1.5", "-0.1", "0.0").
QString shortestDecimal(double value)
{
    QString text = QString::number(value, 'g', 17);
    // Tries one significant digit, then two, and so on until the text parses back to the same
    // double. 1.5 fails as "2" and passes as "1.5"; 17 digits are enough for any finite double, so
    // the loop needs to go no further.
    for (int precision = 1; precision <= 17; ++precision) {
        const QString candidate = QString::number(value, 'g', precision);
        if (candidate.toDouble() == value) {
            text = candidate;
            break;
        }
    }
    // A whole number such as 0 comes out as "0" and becomes "0.0"; exponent forms are left as they
    // are.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}
} // namespace

// Uses at(), so the value must be a declared enumerator; a number cast from elsewhere has to be
// checked first.
QString subtitleEncodingName(SubtitleEncoding encoding) { return encodingNames.at(int(encoding)); }
QString performanceModeName(PlayerPerformanceMode mode) { return modeNames.at(int(mode)); }

PlayerPerformanceMode performanceModeFromName(const QString &name)
{
    const int mode = modeNames.indexOf(name);
    return mode >= 0 ? PlayerPerformanceMode(mode) : PlayerPerformanceMode::auto_;
}

double snapPlaybackSpeed(double rate)
{
    // Rounds the count of quarter steps: 1.3 / 0.25 = 5.2 gives 5 steps, so 1.25. A tie goes away
    // from zero: 1.375 is 5.5 steps, so 1.5.
    const double snapped = std::round(rate / 0.25) * 0.25;
    return QString::number(snapped, 'f', 2).toDouble();
}

// Clamping first is enough because the limits 0.25, 2.0 and 3.0 are themselves multiples of 0.25,
// so snapping cannot leave the range. A rate of 2.6 gives 2.0 without premium and 2.5 with it.
double clampPlaybackSpeed(bool premium, double rate)
{
    return snapPlaybackSpeed(std::clamp(rate, 0.25, premium ? 3.0 : 2.0));
}

// Only the first request exceeds its ceiling and comes out as 512 MiB; 120 MiB and both 900 s
// values pass unchanged.
PlayerStreamCacheProfile highQualityCacheProfile()
{
    constexpr qint64 mib = 1024 * 1024;
    return PlayerStreamCacheProfile{std::clamp<qint64>(576 * mib, 96 * mib, 512 * mib),
                                    std::clamp<qint64>(120 * mib, 24 * mib, 128 * mib), std::clamp(900, 120, 1200),
                                    std::clamp(900, 120, 1200)};
}

// The strings are taken by value so that the coroutine keeps its own copies while it is suspended.
// The engine is a bare pointer, so the caller has to keep it alive until the task ends.
QCoro::Task<PlayerTrack> dataSubtitleTrack(PlayerEngine *engine, QString text, QString title)
{
    co_return co_await engine->addDataSubtitleTrack(text, title, QStringLiteral("fa"));
}

// The container is kept by address and must outlive the controller. Nothing reaches an engine yet,
// as m_player is still null here.
VideoSettingsController::VideoSettingsController(QObject *parent) : QObject(parent)
{
    m_storage = &KeyValueStore::container(containerName);
    loadSettings();
}

// Reads the fields in a fixed order inside one try block. If a value has the wrong kind, the
// fields already read keep their loaded values, the later ones keep what they held before, and
// changed() is still emitted.
void VideoSettingsController::loadSettings()
{
    const KeyValueStore &s = *m_storage;
    try {
        subtitleEnabled = flag(s.read(Key::subtitleEnabled), true);
        subtitleFontSize = number(s.read(Key::fontSize), 18.0);
        const QVariant position = s.read(Key::position);
        // Accepts two units. A value above 1 is taken as pixels, where 24 maps to 0 and 300 to 1,
        // so 162 gives (162 - 24) / 276 = 0.5; a value up to 1 is already a fraction. Without this
        // key the older pixel key is used, and its default of 100 gives about 0.275.
        if (position.isValid() && !position.isNull()) {
            const double value = number(position, 0.12);
            subtitleVerticalPosition =
                value > 1 ? std::clamp((value - 24) / 276, 0.0, 1.0) : std::clamp(value, 0.0, 1.0);
        } else {
            const double pixels = number(s.read(Key::legacyPadding), 100.0);
            subtitleVerticalPosition = std::clamp((pixels - 24) / 276, 0.0, 1.0);
        }
        autoPlayNext = flag(s.read(Key::autoPlayNext), true);
        skipDuration = number(s.read(Key::skip), 10.0);
        // Clamped again on load because the premium state may differ from when the speed was
        // saved: a stored 3.0 becomes 2.0 for a viewer without premium.
        playbackSpeed = clampPlaybackSpeed(UserInfoService::isPremium(), number(s.read(Key::speed), 1.0));
        subtitleSyncOffset = number(s.read(Key::sync), 0.0);
        subtitleBackgroundDark = flag(s.read(Key::background), true);
        volume = number(s.read(Key::volume), 1.0);
        subtitleForceRtl = flag(s.read(Key::rtl), false);
        // A missing or unknown name yields -1 and so auto; unlike the numbers and flags, it does
        // not throw.
        const int encoding = encodingNames.indexOf(s.read(Key::encoding).toString());
        subtitleEncoding = encoding >= 0 ? SubtitleEncoding(encoding) : SubtitleEncoding::auto_;
        performanceMode = performanceModeFromName(s.read(Key::mode).toString());
        const QVariant colour = s.read(Key::colour);
        if (colour.isValid() && !colour.isNull()) {
            // The colour is one number packed as alpha, red, green, blue from the high byte down.
            // A double holds any 32-bit integer exactly, so the detour through number() loses
            // nothing. 0x80FF0000 unpacks to red 255 and alpha 128; QColor takes alpha last.
            const quint32 argb = quint32(qint64(number(colour, 0)));
            subtitleColor = QColor(int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF),
                                   int((argb >> 24) & 0xFF));
        }
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("Error loading settings: ") + QString::fromUtf8(error.what()));
    }
    notify();
}

// Writes the record in one go, whichever setter called. A throw part way is logged, and the writes
// made before it are not undone here.
void VideoSettingsController::saveSettings()
{
    try {
        KeyValueStore &s = *m_storage;
        s.write(Key::subtitleEnabled, subtitleEnabled);
        s.write(Key::fontSize, subtitleFontSize);
        // rgba() packs the bytes in the order loadSettings() unpacks them. Widening to qint64
        // keeps an opaque colour positive, with 0xFF in the top byte.
        s.write(Key::colour, qint64(subtitleColor.rgba()));
        s.write(Key::position, subtitleVerticalPosition);
        s.write(Key::autoPlayNext, autoPlayNext);
        s.write(Key::skip, skipDuration);
        s.write(Key::speed, playbackSpeed);
        s.write(Key::sync, subtitleSyncOffset);
        s.write(Key::background, subtitleBackgroundDark);
        s.write(Key::volume, volume);
        s.write(Key::rtl, subtitleForceRtl);
        s.write(Key::encoding, subtitleEncodingName(subtitleEncoding));
        s.write(Key::mode, performanceModeName(performanceMode));
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("Error saving settings: ") + QString::fromUtf8(error.what()));
    }
}

// m_player has to be set first, since the three calls below return at once without it. Each call
// also makes new signal connections through listenToTracks(), so attach an engine once.
void VideoSettingsController::attachPlayer(PlayerEngine *player)
{
    m_player = player;
    applySettingsToPlayer();
    applyPerformanceMode();
    listenToTracks();
}

void VideoSettingsController::applySettingsToPlayer()
{
    if (!m_player)
        return;
    try {
        // The field is a fraction and the engine takes a percentage, so 0.5 is sent as 50.
        startDetached(m_player->setVolume(volume * 100));
        startDetached(m_player->setRate(playbackSpeed));
        applySubtitleDelay();
        // Only the disabled state is pushed; when subtitles are on, the engine's own choice of
        // track is left alone.
        if (!subtitleEnabled)
            startDetached(m_player->selectSubtitleTrack(PlayerTrack::noTrack()));
    } catch (const std::exception &error) {
        debugLog(QStringLiteral("Error applying settings to player: ") + QString::fromUtf8(error.what()));
    }
}

// Sends the offset in seconds as text. The shortest form avoids long tails, so 0.1 goes out as
// "0.1" and not with 17 digits.
void VideoSettingsController::applySubtitleDelay()
{
    if (!m_player)
        return;
    startDetached(setMpvProperty(m_player, QStringLiteral("sub-delay"), shortestDecimal(subtitleSyncOffset)));
}

void VideoSettingsController::applyPerformanceMode()
{
    if (!m_player)
        return;
    // An empty optional means that nothing is sent for that part: the hardware and software modes
    // change only decoding, and lowData changes only the stream cache.
    std::optional<QString> hwdec;
    std::optional<PlayerStreamCacheProfile> profile;
    switch (performanceMode) {
    case PlayerPerformanceMode::auto_:
        hwdec = QStringLiteral("auto");
        profile = PlayerStreamCacheProfile::defaultProfile();
        break;
    case PlayerPerformanceMode::hardware:
        hwdec = QStringLiteral("auto-safe");
        break;
    case PlayerPerformanceMode::software:
        hwdec = QStringLiteral("no");
        break;
    case PlayerPerformanceMode::batterySaver:
        hwdec = QStringLiteral("auto");
        profile = PlayerStreamCacheProfile::batterySaver();
        break;
    case PlayerPerformanceMode::lowData:
        profile = PlayerStreamCacheProfile::lowData();
        break;
    case PlayerPerformanceMode::highQuality:
        hwdec = QStringLiteral("auto");
        profile = highQualityCacheProfile();
        break;
    }
    if (hwdec)
        startDetached(setMpvProperty(m_player, QStringLiteral("hwdec"), *hwdec));
    if (profile)
        startDetached(applyStreamCacheProfile(m_player, *profile));
}

void VideoSettingsController::listenToTracks()
{
    if (!m_player)
        return;
    // Pseudo entries are dropped so that the two lists hold only real tracks.
    const auto withoutPseudo = [](const QList<PlayerTrack> &tracks) {
        QList<PlayerTrack> out;
        for (const PlayerTrack &t : tracks)
            if (!t.isPseudo())
                out << t;
        return out;
    };
    // The controller is the connection's context object, so the lambda is disconnected when the
    // controller is destroyed and cannot use a dead this.
    connect(m_player, &PlayerEngine::tracksChanged, this, [this, withoutPseudo](const PlayerTracks &tracks) {
        audioTracks = withoutPseudo(tracks.audio);
        subtitleTracks = withoutPseudo(tracks.subtitle);
        notify();
    });
    // The engine's report overwrites whatever selectAudioTrack() or selectSubtitleTrack() had set,
    // so the current tracks follow what the engine says is selected.
    connect(m_player, &PlayerEngine::selectedTracksChanged, this, [this](const PlayerSelectedTracks &selected) {
        currentAudioTrack = selected.audio;
        currentSubtitleTrack = selected.subtitle;
        notify();
    });
}

bool VideoSettingsController::setPlaybackSpeed(double rate)
{
    // Checked before anything changes, so a refusal leaves the field, the engine and the stored
    // record as they were.
    if (isSpeedLockedByWatchParty()) {
        showSpeedHostOnlyMessage();
        return false;
    }
    // The field holds the adjusted rate, and that one goes to the engine and the record; callers
    // should read it back instead of assuming their own value.
    playbackSpeed = clampPlaybackSpeed(UserInfoService::isPremium(), rate);
    if (m_player)
        startDetached(m_player->setRate(playbackSpeed));
    saveSettings();
    notify();
    return true;
}

void VideoSettingsController::setVolume(double value)
{
    volume = value;
    if (m_player)
        startDetached(m_player->setVolume(value * 100));
    saveSettings();
    notify();
}

void VideoSettingsController::setSubtitlesEnabled(bool on)
{
    subtitleEnabled = on;
    if (m_player) {
        // Turning subtitles on selects a track again only if a real one is current; otherwise just
        // the flag changes. Turning them off selects the engine's "no" track.
        if (on && currentSubtitleTrack && !currentSubtitleTrack->isNo())
            startDetached(m_player->selectSubtitleTrack(*currentSubtitleTrack));
        else if (!on)
            startDetached(m_player->selectSubtitleTrack(PlayerTrack::noTrack()));
    }
    saveSettings();
    notify();
}

// Makes no engine call: the encoding is only stored and announced.
void VideoSettingsController::setSubtitleEncoding(SubtitleEncoding encoding)
{
    subtitleEncoding = encoding;
    saveSettings();
    notify();
}

void VideoSettingsController::selectSubtitleTrack(const PlayerTrack &track)
{
    currentSubtitleTrack = track;
    if (m_player)
        startDetached(m_player->selectSubtitleTrack(track));
    // Choosing a real track also switches subtitles on. Choosing the "no" track leaves the flag
    // untouched.
    if (!track.isNo())
        subtitleEnabled = true;
    saveSettings();
    notify();
}

// Does not save, because the audio track is not part of the stored record.
void VideoSettingsController::selectAudioTrack(const PlayerTrack &track)
{
    currentAudioTrack = track;
    if (m_player)
        startDetached(m_player->selectAudioTrack(track));
    notify();
}

// Only notes the file; no track is added to the engine here. The path is what makes
// hasExternalSubtitle() true.
void VideoSettingsController::setExternalSubtitle(const QString &name, const QString &path)
{
    externalSubtitleName = name;
    externalSubtitlePath = path;
    saveSettings();
    notify();
}

void VideoSettingsController::removeExternalSubtitle()
{
    externalSubtitlePath.reset();
    externalSubtitleName.reset();
    if (m_player)
        startDetached(m_player->selectSubtitleTrack(PlayerTrack::noTrack()));
    saveSettings();
    notify();
}

// For style fields that the engine is not told about: those who draw the subtitles learn of a
// change through changed().
#define LUNAVEO_SETTING_SETTER(name, field, type)                                                             \
    void VideoSettingsController::name(type value)                                                              \
    {                                                                                                           \
        field = value;                                                                                          \
        saveSettings();                                                                                         \
        notify();                                                                                               \
    }
LUNAVEO_SETTING_SETTER(setSubtitleFontSize, subtitleFontSize, double)
LUNAVEO_SETTING_SETTER(setSubtitleColor, subtitleColor, const QColor &)
LUNAVEO_SETTING_SETTER(toggleSubtitleBackground, subtitleBackgroundDark, bool)
LUNAVEO_SETTING_SETTER(setSubtitleOutline, subtitleOutline, bool)
LUNAVEO_SETTING_SETTER(setSubtitleShadow, subtitleShadow, bool)
LUNAVEO_SETTING_SETTER(setSubtitleForceRtl, subtitleForceRtl, bool)
#undef LUNAVEO_SETTING_SETTER

void VideoSettingsController::setSubtitleVerticalPosition(double value)
{
    // Keeping the value at or below 1 also matters for storage, since loadSettings() would read
    // anything larger as pixels.
    subtitleVerticalPosition = std::clamp(value, 0.0, 1.0);
    saveSettings();
    notify();
}

void VideoSettingsController::setSubtitleSyncOffset(double seconds)
{
    subtitleSyncOffset = std::clamp(seconds, -15.0, 15.0);
    applySubtitleDelay();
    saveSettings();
    notify();
}

// Goes through the setter so that repeated steps stay within 15 seconds either way: 14.8 + 0.5 is
// held at 15.
void VideoSettingsController::adjustSubtitleSync(double delta) { setSubtitleSyncOffset(subtitleSyncOffset + delta); }

void VideoSettingsController::resetSubtitleSync()
{
    subtitleSyncOffset = 0;
    applySubtitleDelay();
    saveSettings();
    notify();
}

// Repeats the initial values given in the class, so change both together. Each call saves and
// notifies by itself, so listeners see seven changes, with mixed old and new styles in between.
// Sync offset and encoding are not reset.
void VideoSettingsController::resetSubtitleStyle()
{
    setSubtitleFontSize(18);
    setSubtitleColor(QColor(255, 255, 255, 255));
    setSubtitleVerticalPosition(0.12);
    toggleSubtitleBackground(true);
    setSubtitleOutline(true);
    setSubtitleShadow(true);
    setSubtitleForceRtl(false);
}

void VideoSettingsController::setPerformanceMode(PlayerPerformanceMode mode)
{
    performanceMode = mode;
    applyPerformanceMode();
    saveSettings();
    notify();
}
