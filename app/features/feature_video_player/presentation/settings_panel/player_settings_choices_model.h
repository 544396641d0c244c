#pragma once

#include "app/core/models/counted_list_model.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// One row or chip of a settings page: what it stands for, its texts, an
// optional leading icon or colour swatch, and whether it shows as chosen or
// dimmed (a choice that is locked).
struct PlayerSettingsChoice
{
    QVariant value;
    QString label;
    QString subtitle;
    QString icon;
    QColor swatch;
    bool selected = false;
    bool dimmed = false;

    bool operator==(const PlayerSettingsChoice &) const = default;
};

// Marks the choices whose value equals `selected` (a chip group's rule):
// none when `highlight` is off or `selected` is invalid.
void markSelected(QList<PlayerSettingsChoice> &choices, const QVariant &selected, bool highlight = true);

// The rows of a settings page or the chips of a chip group.
class PlayerSettingsChoicesModel : public CountedListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the settings pages.")

public:
    enum Role { ValueRole = Qt::UserRole + 1, LabelRole, SubtitleRole, IconRole, SwatchRole, SelectedRole, DimmedRole };
    Q_ENUM(Role)

    using CountedListModel::CountedListModel;

    int count() const override { return int(m_choices.size()); }
    const QList<PlayerSettingsChoice> &choices() const { return m_choices; }
    void setChoices(const QList<PlayerSettingsChoice> &choices) { resetRows(m_choices, choices); }
    // The value of a row (invalid out of range).
    Q_INVOKABLE QVariant valueAt(int row) const;

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    QList<PlayerSettingsChoice> m_choices;
};
