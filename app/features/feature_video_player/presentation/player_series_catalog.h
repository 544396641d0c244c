#pragma once

#include "app/core/models/eposiod.h"

#include <QList>
#include <QObject>
#include <QVariantMap>
#include <QCoro/QCoroTask>

#include <optional>

struct PlayerPageContext;

// The seasons and episodes a player page offers in its episodes panel: the
// ones the route brought, or for a series opened without them the v2
// catalogue's, fetched when the panel first opens.
class PlayerSeriesCatalog : public QObject
{
    Q_OBJECT

public:
    explicit PlayerSeriesCatalog(PlayerPageContext &page, QObject *parent = nullptr);

    bool isLoading() const { return m_loading; }
    // The panel's groups: the seasons as sent when they hold the episode
    // list, else the list as one group (kept until the lists change).
    QList<Eposiod> seasonsForPanel();
    // The panel can be offered: it has groups, or a v2 series can fetch them.
    bool showEpisodesEntry();
    // The episodes button's rule: a series title with `showEpisodesEntry`.
    bool episodesOffered();
    // Seasons without a flat list: the list becomes the seasons' episodes.
    void flattenSeasons();

    // Fetches a v2 series' seasons and their episodes (seasons without
    // episodes are left out) and places the manifest's episode by its
    // season's own number. Nothing while a list exists or a fetch runs.
    QCoro::Task<> loadSeriesCatalog();
    static EpisoidsData episodeFromV2(const QVariantMap &json);

Q_SIGNALS:
    void changed();

private:
    PlayerPageContext &m_page;
    std::optional<QList<Eposiod>> m_panelSeasons;
    bool m_loading = false;
};
