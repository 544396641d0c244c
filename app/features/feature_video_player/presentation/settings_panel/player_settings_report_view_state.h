#pragma once

#include "app/features/feature_video_player/presentation/settings_panel/player_settings_choices_model.h"
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_host_state.h"

#include <QString>
#include <QStringList>
#include <QCoro/QCoroTask>
#include <QtQml/qqmlregistration.h>

// The twelve report categories in the order shown: key and label.
struct PlayerReportCategory
{
    QString key;
    QString label;
};
const QList<PlayerReportCategory> &playerReportCategories();
// The service's smaller set for a page key: the service's own keys are sent
// as they are; the others map to "subtitle_issue", "audio_issue" or
// "other".
QString serverReportCategory(const QString &key);

// The problem report page: the categories the viewer ticks (kept in the
// order ticked), an optional note and the send. A send without a category
// only asks for one. Each ticked category goes out as one report carrying
// the playback's diagnostics and the note; the panel thanks and closes only
// when every report went out, and otherwise stays open with the choices.
class PlayerSettingsReportViewState : public PlayerSettingsPageState
{
    Q_OBJECT
    QML_ELEMENT
    // value: the category's key; selected: ticked.
    Q_PROPERTY(PlayerSettingsChoicesModel *categories READ categories CONSTANT)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY noteChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)

public:
    explicit PlayerSettingsReportViewState(QObject *parent = nullptr);

    PlayerSettingsChoicesModel *categories() { return &m_categories; }
    QString note() const { return m_note; }
    void setNote(const QString &note);
    bool sending() const { return m_sending; }
    const QStringList &chosen() const { return m_chosen; }
    void rebuild() override;

    // Ticks or unticks a category.
    Q_INVOKABLE void toggle(const QString &key);
    // The send button; ignored while a send runs.
    Q_INVOKABLE void _send();
    QCoro::Task<> send();

Q_SIGNALS:
    void noteChanged();
    void sendingChanged();

private:
    void setSending(bool sending);

    PlayerSettingsChoicesModel m_categories;
    QStringList m_chosen;
    QString m_note;
    bool m_sending = false;
};
