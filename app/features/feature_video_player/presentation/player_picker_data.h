#pragma once

#include "app/core/models/eposiod.h"
#include "toolkit/clock_timer.h"
#include "platform/player_engine.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QObject>
#include <QRectF>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class PlayerOverlayController;
class PlayerQualityTarget;
class VideoSettingsController;

// One row of a quick picker list.
struct PlayerQuickPickerOption
{
    QString value;
    QString label;
    QString secondary;
    bool operator==(const PlayerQuickPickerOption &) const = default;
};

// The short badge on a picker button: "" for no badge (an empty label or
// one that names the default), else the label's first five characters.
QString pickerBadge(const QString &label);

// The quality picker's label: the chosen one when set, else the name of the
// link (the episode's, then the title's) that plays now, else "Auto".
QString qualityPickerLabel(const PlayerQualityTarget &player);
QList<PlayerQuickPickerOption> qualityPickerOptions(const QStringList &labels);

// Subtitles: "__off__", "track:<id>" per engine track, "__external__" for a
// loaded file; the selected value, none when nothing listed is in use.
QList<PlayerQuickPickerOption> subtitlePickerOptions(const VideoSettingsController &settings);
std::optional<QString> subtitlePickerValue(const VideoSettingsController &settings);

// Audio: one option per engine track; the current track's id and label.
QList<PlayerQuickPickerOption> audioPickerOptions(const VideoSettingsController &settings);
std::optional<QString> audioPickerValue(const VideoSettingsController &settings);
QString audioPickerLabel(const VideoSettingsController &settings);

// Where a picker's floating list goes for a button at `button` (global
// box) on a screen `screen` big: x, bottom (distance from the screen's
// bottom), width and maximum height.
struct PickerGeometry
{
    double left = 0;
    double bottom = 0;
    double width = 0;
    double maxHeight = 0;
};
PickerGeometry pickerGeometry(QSizeF screen, QRectF button);

// The episodes panel's rows: a header per season, then its episodes with
// their index across all seasons.
struct _EpisodeEntry
{
    bool isHeader = false;
    QString title;
    int episodeCount = 0;
    int flatIndex = -1;
    bool operator==(const _EpisodeEntry &) const = default;
};
QList<_EpisodeEntry> episodePanelEntries(const QList<Eposiod> &seasons);

// The resume card's position: hours, minutes and seconds, two digits each.
QString resumePositionText(int seconds);

// The top bar's line under the title: "فصل 2 · قسمت 5", either part only
// when its number is known; "" with neither.
QString episodeLineText(std::optional<qint64> season, std::optional<qint64> episode);

// The next-episode prompt's countdown: 10 down to 1 once a second, then the
// prompt closes without starting the next episode.
class NextEpisodeCountdown : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int countdown READ countdown NOTIFY countdownChanged)

public:
    explicit NextEpisodeCountdown(QObject *parent = nullptr);
    int countdown() const { return m_countdown; }
    // The play or close button: the countdown stops.
    Q_INVOKABLE void stop() { m_timer.stop(); }

Q_SIGNALS:
    void countdownChanged();
    void dismiss();

private:
    void tick();
    int m_countdown = 10;
    ClockTimer m_timer;
};

// The resume card's timer: left alone for 5 s it counts as dismissed.
class ResumeCardTimer : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ResumeCardTimer(QObject *parent = nullptr);
    static constexpr qint64 showMs = 5000;
    Q_INVOKABLE void stop() { m_timer.stop(); }

Q_SIGNALS:
    void timedOut();

private:
    ClockTimer m_timer;
};

// --- what a picker choice does ---

// Switches the page to the quality `label` through the quality service; on
// success the feedback panel (when there is one) names it. Answers whether
// the quality changed.
QCoro::Task<bool> switchQuality(QString label, QPointer<PlayerQualityTarget> target, QPointer<PlayerEngine> engine,
                                QPointer<PlayerOverlayController> overlay);

// "__off__" turns subtitles off, "__external__" reloads the loaded file,
// "track:<id>" selects that listed track; anything else does nothing.
void chooseSubtitle(VideoSettingsController &settings, QPointer<PlayerEngine> player, const QString &value);
// Selects the first listed audio track with that id and names it in the
// feedback panel (when there is one); answers false when no track has it.
bool chooseAudio(VideoSettingsController &settings, PlayerOverlayController *overlay, const QString &value);
// Loads the external subtitle file again (as auto-detected text), or tells
// the viewer that none was chosen.
QCoro::Task<> reloadExternalSubtitle(QPointer<VideoSettingsController> settings, QPointer<PlayerEngine> player);

// --- the page's side panel slot ---

enum class PlayerSidePanel { none, settings, episodes };
// Width of the panel beside the picture in a window `windowWidth` wide.
double sidePanelWidth(PlayerSidePanel panel, double windowWidth);
// A window taller than wide: the picture's height above the panel for a
// window `size` with `available` height, and the panel's height below it.
struct PortraitSplit
{
    double videoHeight = 0;
    double panelHeight = 0;
};
PortraitSplit portraitSplit(QSizeF size, double available);
