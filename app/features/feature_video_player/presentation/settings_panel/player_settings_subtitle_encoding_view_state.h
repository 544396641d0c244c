#pragma once

#include "app/features/feature_video_player/presentation/settings_panel/player_settings_choices_model.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_host_state.h"
#include "app/features/feature_video_player/presentation/video_settings_controller.h"

#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

// The subtitle encoding page: the five encodings, the one in use chosen.
// A choice is stored; a recorded external file is then read again with it.
// The page stays open.
class PlayerSettingsSubtitleEncodingViewState : public PlayerSettingsPageState
{
    Q_OBJECT
    QML_ELEMENT
    // value: the SubtitleEncoding as an integer.
    Q_PROPERTY(PlayerSettingsChoicesModel *rows READ rows CONSTANT)

public:
    explicit PlayerSettingsSubtitleEncodingViewState(QObject *parent = nullptr);

    PlayerSettingsChoicesModel *rows() { return &m_rows; }
    void rebuild() override;
    Q_INVOKABLE void choose(int encoding);
    QCoro::Task<> chooseEncoding(SubtitleEncoding encoding);

private:
    PlayerSettingsChoicesModel m_rows;
};
