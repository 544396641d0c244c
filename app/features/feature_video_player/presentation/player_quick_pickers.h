#pragma once

#include "app/features/feature_video_player/presentation/player_list_models.h"
#include "platform/player_engine.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class PlayerOverlayController;
class PlayerQualityTarget;
class VideoSettingsController;

// The bottom bar's quality, subtitle and audio pickers of one player page:
// their choices, what each shows as chosen, and what a choice does. The
// page refreshes them whenever the playback or the settings change.
class PlayerQuickPickers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the player page.")
    Q_PROPERTY(PlayerPickerOptionsModel *qualityOptions READ qualityOptions CONSTANT)
    Q_PROPERTY(QString qualityLabel READ qualityLabel NOTIFY changed)
    Q_PROPERTY(PlayerPickerOptionsModel *subtitleOptions READ subtitleOptions CONSTANT)
    // The chosen subtitle's value, undefined while nothing listed is in use.
    Q_PROPERTY(QVariant subtitleValue READ subtitleValue NOTIFY changed)
    Q_PROPERTY(PlayerPickerOptionsModel *audioOptions READ audioOptions CONSTANT)
    Q_PROPERTY(QVariant audioValue READ audioValue NOTIFY changed)
    Q_PROPERTY(QString audioLabel READ audioLabel NOTIFY changed)

public:
    PlayerQuickPickers(PlayerQualityTarget *quality, VideoSettingsController *settings,
                       PlayerOverlayController *overlay, QObject *parent = nullptr);

    PlayerPickerOptionsModel *qualityOptions() { return &m_qualityOptions; }
    PlayerPickerOptionsModel *subtitleOptions() { return &m_subtitleOptions; }
    PlayerPickerOptionsModel *audioOptions() { return &m_audioOptions; }
    QString qualityLabel() const { return m_qualityLabel; }
    QVariant subtitleValue() const { return m_subtitleValue; }
    QVariant audioValue() const { return m_audioValue; }
    QString audioLabel() const { return m_audioLabel; }

    // The engine a choice acts on.
    void setEngine(PlayerEngine *engine) { m_engine = engine; }
    // Reads the choices and the chosen values again.
    void refresh();

    // Switches to the chosen quality; on success the feedback panel names it.
    Q_INVOKABLE void chooseQuality(const QString &label);
    Q_INVOKABLE void chooseSubtitle(const QString &value);
    Q_INVOKABLE void chooseAudio(const QString &value);

Q_SIGNALS:
    void changed();

private:
    QPointer<PlayerQualityTarget> m_quality;
    QPointer<VideoSettingsController> m_settings;
    QPointer<PlayerOverlayController> m_overlay;
    QPointer<PlayerEngine> m_engine;
    PlayerPickerOptionsModel m_qualityOptions;
    PlayerPickerOptionsModel m_subtitleOptions;
    PlayerPickerOptionsModel m_audioOptions;
    QString m_qualityLabel = QStringLiteral("Auto");
    QVariant m_subtitleValue;
    QVariant m_audioValue;
    QString m_audioLabel = QStringLiteral("پیش‌فرض");
};
