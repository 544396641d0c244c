#pragma once

#include "app/features/feature_video_player/presentation/settings_panel/player_settings_choices_model.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The speed control of the panel's kit: the speed shown (held within what
// the viewer may use), the slider's top and steps and the quick chips. The
// premium state is read again at every rebuild (and with every new speed).
class PlayerSettingsPlaybackSpeedControlState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double speed READ speed WRITE setSpeed NOTIFY rebuilt)
    Q_PROPERTY(bool premium READ premium NOTIFY rebuilt)
    Q_PROPERTY(double shownSpeed READ shownSpeed NOTIFY rebuilt)
    Q_PROPERTY(QString shownLabel READ shownLabel NOTIFY rebuilt)
    Q_PROPERTY(double top READ top NOTIFY rebuilt)
    Q_PROPERTY(int steps READ steps NOTIFY rebuilt)
    Q_PROPERTY(QString topLabel READ topLabel NOTIFY rebuilt)
    // value: the speed; dimmed: locked behind premium.
    Q_PROPERTY(PlayerSettingsChoicesModel *chips READ chips CONSTANT)

public:
    explicit PlayerSettingsPlaybackSpeedControlState(QObject *parent = nullptr);

    double speed() const { return m_speed; }
    void setSpeed(double speed);
    bool premium() const { return m_premium; }
    double shownSpeed() const { return m_shown; }
    QString shownLabel() const;
    double top() const;
    int steps() const;
    QString topLabel() const;
    PlayerSettingsChoicesModel *chips() { return &m_chips; }

    Q_INVOKABLE void rebuild();
    // A value from the slider or a chip: snapped to a quarter; above 2.001
    // without premium it asks for premium, else it is chosen (held).
    Q_INVOKABLE void _apply(double value);
    // A chip: a locked one asks for premium.
    Q_INVOKABLE void tapChip(double value);

Q_SIGNALS:
    void rebuilt();
    void speedChosen(double speed);
    void premiumRequired();

private:
    double m_speed = 1.0;
    bool m_premium = false;
    double m_shown = 1.0;
    PlayerSettingsChoicesModel m_chips;
};
