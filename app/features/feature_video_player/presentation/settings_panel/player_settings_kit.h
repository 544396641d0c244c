#pragma once

#include "app/features/feature_video_player/presentation/video_settings_controller.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

class PlayerDisplayController;

// The settings panel's texts and measures, so its views only bind them.

// The accent that marks what is chosen or active, and the muted text.
inline const QColor playerSettingsAccent = QColor::fromRgba(0xFFD32F2F);
inline const QColor playerSettingsMuted = QColor::fromRgba(0xFFB3B3B3);

// "عادی (1x)" within 0.001 of 1; otherwise the speed snapped to a quarter,
// written as a whole number when it is one ("2x"), else with two decimals
// ("1.50x").
QString speedLabel(double speed);
// The hub's speed: speedLabel, with "عادی (1x)" shown as "1x".
QString speedHubValue(double speed);

// A subtitle delay in short: "0s", "+1.5 s", "−2 s" (U+2212 for minus).
QString formatSubtitleDelayShort(double seconds);
// The sync control's label of the offset as given: "0s", "+1.5s", "+20s".
QString syncOffsetLabel(double seconds);
// What the offset does to the subtitles, in a line under the label.
QString syncOffsetCaption(double seconds);
// The sync slider's value: the offset held within −15..15.
double syncSliderValue(double seconds);

// The subtitle position slider: a press at `y` in its 148-unit track sets
// 1 − y / 148 within 0..1; its label is "پایین" up to 0.02, "بالا" from
// 0.98, else the percentage ("50٪"); the thumb's top is (1 − position) × 120.
double subtitlePositionAt(double y);
QString subtitlePositionLabel(double position);
double subtitlePositionThumbTop(double position);

// The style preview's sample line: the font size × 0.55 within 11..16, and
// its space below in the 112-unit preview (8 + 72 × position).
double subtitlePreviewFontSize(double fontSize);
double subtitlePreviewBottomSpace(double position);

// The speed control: top 3.0 for a premium user, else 2.0, with a slider
// step of 0.25; a quick chip above 2.001 is locked without premium.
double speedControlTop(bool premium);
int speedControlSteps(bool premium);
bool speedChipLocked(double value, bool premium);
QList<double> speedChipValues();

// The hub's values: subtitles ("خاموش", the external file, the track's
// title, language or "فعال"), audio (title, language, "پیش‌فرض") and the
// picture ("پیش‌فرض" while brightness, contrast and saturation are neutral,
// else "سفارشی").
QString subtitleHubValue(const VideoSettingsController &settings);
QString audioHubValue(const VideoSettingsController &settings);
QString pictureHubValue(const PlayerDisplayController &display);

// What the performance page shows of a mode.
QString performanceModeLabel(PlayerPerformanceMode mode);
QString performanceModeDescription(PlayerPerformanceMode mode);
// The encoding page's label of an encoding.
QString subtitleEncodingLabel(SubtitleEncoding encoding);

class PlayerSettingsKit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QColor accent READ accent CONSTANT)
    Q_PROPERTY(QColor muted READ muted CONSTANT)

public:
    using QObject::QObject;

    static QColor accent() { return playerSettingsAccent; }
    static QColor muted() { return playerSettingsMuted; }
    Q_INVOKABLE static QString speedLabel(double speed) { return ::speedLabel(speed); }
    Q_INVOKABLE static QString formatSubtitleDelayShort(double s) { return ::formatSubtitleDelayShort(s); }
    Q_INVOKABLE static QString syncOffsetLabel(double s) { return ::syncOffsetLabel(s); }
    Q_INVOKABLE static QString syncOffsetCaption(double s) { return ::syncOffsetCaption(s); }
    Q_INVOKABLE static double syncSliderValue(double s) { return ::syncSliderValue(s); }
    Q_INVOKABLE static double subtitlePositionAt(double y) { return ::subtitlePositionAt(y); }
    Q_INVOKABLE static QString subtitlePositionLabel(double p) { return ::subtitlePositionLabel(p); }
    Q_INVOKABLE static double subtitlePositionThumbTop(double p) { return ::subtitlePositionThumbTop(p); }
    Q_INVOKABLE static double subtitlePreviewFontSize(double size) { return ::subtitlePreviewFontSize(size); }
    Q_INVOKABLE static double subtitlePreviewBottomSpace(double p) { return ::subtitlePreviewBottomSpace(p); }
};
