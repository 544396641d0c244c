/*
 * Serves a list of choices to QML by role name, and works out which of them show as selected.
 */
#include "app/features/feature_video_player/presentation/settings_panel/player_settings_choices_model.h"

void markSelected(QList<PlayerSettingsChoice> &choices, const QVariant &selected, bool highlight)
{
    // Each flag is overwritten, so old marks are cleared too. The isValid() test matters because
    // two invalid QVariants compare equal, and a choice without a value would otherwise be marked
    // when nothing is selected.
    for (PlayerSettingsChoice &choice : choices)
        choice.selected = highlight && selected.isValid() && choice.value == selected;
}

QVariant PlayerSettingsChoicesModel::valueAt(int row) const
{
    return row >= 0 && row < m_choices.size() ? m_choices.at(row).value : QVariant();
}

QVariant PlayerSettingsChoicesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= m_choices.size())
        return {};
    const PlayerSettingsChoice &choice = m_choices.at(index.row());
    switch (role) {
    case ValueRole:
        return choice.value;
    case Qt::DisplayRole:
    case LabelRole:
        return choice.label;
    case SubtitleRole:
        return choice.subtitle;
    case IconRole:
        return choice.icon;
    case SwatchRole:
        // An unset colour goes out as an invalid QVariant, which QML sees as undefined and not as
        // a colour.
        return choice.swatch.isValid() ? QVariant(choice.swatch) : QVariant();
    case SelectedRole:
        return choice.selected;
    case DimmedRole:
        return choice.dimmed;
    default:
        return {};
    }
}

QHash<int, QByteArray> PlayerSettingsChoicesModel::roleNames() const
{
    // This replaces the default names, so Qt::DisplayRole is answered by data() but has no name
    // for QML delegates to use.
    return {{ValueRole, "value"},   {LabelRole, "label"},       {SubtitleRole, "subtitle"}, {IconRole, "icon"},
            {SwatchRole, "swatch"}, {SelectedRole, "selected"}, {DimmedRole, "dimmed"}};
}
