/*
 * Two read-only list models that hand the player's picker choices and episode rows to QML. Each
 * keeps its own copy of a list built elsewhere, which the setter swaps as a whole. Reads then go
 * through data() with the roles declared here.
 */
#pragma once

#include "app/core/models/counted_list_model.h"
#include "app/features/feature_video_player/presentation/player_picker_data.h"

#include <QList>
#include <QtQml/qqmlregistration.h>

// The choices of one quick picker (quality, subtitle or audio).
class PlayerPickerOptionsModel : public CountedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the player's pickers.")

public:
    // Custom roles start after Qt::UserRole so that they cannot collide with Qt's own, such as
    // DisplayRole, which data() also answers.
    enum Role { ValueRole = Qt::UserRole + 1, LabelRole, SubtitleRole };
    Q_ENUM(Role)

    using CountedListModel::CountedListModel;

    int count() const override { return int(m_options.size()); }
    const QList<PlayerQuickPickerOption> &options() const { return m_options; }
    // Goes through resetRows and not a plain assignment, since attached views learn of new rows
    // only through the model's own notifications.
    void setOptions(const QList<PlayerQuickPickerOption> &options) { resetRows(m_options, options); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<PlayerQuickPickerOption> m_options;
};

// The episodes panel's rows: a header per season, then its episodes.
class PlayerEpisodeEntriesModel : public CountedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the player page's controller.")

public:
    enum Role { IsHeaderRole = Qt::UserRole + 1, TitleRole, EpisodeCountRole, FlatIndexRole };
    Q_ENUM(Role)

    using CountedListModel::CountedListModel;

    int count() const override { return int(m_entries.size()); }
    // A reference into the model: its contents change with the next setEntries, so copy the list
    // to keep it longer.
    const QList<_EpisodeEntry> &entries() const { return m_entries; }
    void setEntries(const QList<_EpisodeEntry> &entries) { resetRows(m_entries, entries); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<_EpisodeEntry> m_entries;
};
