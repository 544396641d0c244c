/*
 * Answers the reads that views make on the two list models, the picker choices and the episode
 * rows. A row and a role select one field of the stored entry, and roleNames gives QML delegates
 * the names for the same roles.
 */
#include "app/features/feature_video_player/presentation/player_list_models.h"

QVariant PlayerPickerOptionsModel::data(const QModelIndex &index, int role) const
{
    // A stale or foreign index yields an empty QVariant instead of reading past the list.
    if (!index.isValid() || index.row() < 0 || index.row() >= m_options.size())
        return {};
    const PlayerQuickPickerOption &option = m_options.at(index.row());
    switch (role) {
    case ValueRole:
        return option.value;
    // Views that ask for the standard display text get the label too.
    case Qt::DisplayRole:
    case LabelRole:
        return option.label;
    case SubtitleRole:
        return option.secondary;
    default:
        return {};
    }
}

QHash<int, QByteArray> PlayerPickerOptionsModel::roleNames() const
{
    // The name "subtitle" means the second line of a choice and is filled from its `secondary`
    // text.
    return {{ValueRole, "value"}, {LabelRole, "label"}, {SubtitleRole, "subtitle"}};
}

QVariant PlayerEpisodeEntriesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_entries.size())
        return {};
    const _EpisodeEntry &entry = m_entries.at(index.row());
    switch (role) {
    case IsHeaderRole:
        return entry.isHeader;
    case Qt::DisplayRole:
    case TitleRole:
        return entry.title;
    case EpisodeCountRole:
        return entry.episodeCount;
    case FlatIndexRole:
        // Header rows made by episodePanelEntries carry -1 here, so a delegate should check
        // isHeader before using it as an episode position.
        return entry.flatIndex;
    default:
        return {};
    }
}

QHash<int, QByteArray> PlayerEpisodeEntriesModel::roleNames() const
{
    return {{IsHeaderRole, "isHeader"}, {TitleRole, "title"}, {EpisodeCountRole, "episodeCount"}, {FlatIndexRole, "flatIndex"}};
}
