#pragma once

#include "app/features/feature_video_player/presentation/settings_panel/player_settings_choices_model.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_host_state.h"

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

// The quality page: one choice per quality the playback offers ("Auto"
// alone when it offers none), the one in use chosen. A choice switches the
// stream; when it did, the feedback panel names it and the panel closes,
// else the page stays as it was.
class PlayerSettingsQualityViewState : public PlayerSettingsPageState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(PlayerSettingsChoicesModel *options READ options CONSTANT)

public:
    explicit PlayerSettingsQualityViewState(QObject *parent = nullptr);

    PlayerSettingsChoicesModel *options() { return &m_options; }
    void rebuild() override;
    Q_INVOKABLE void choose(const QString &label);
    QCoro::Task<bool> chooseQuality(QString label);

private:
    PlayerSettingsChoicesModel m_options;
};
