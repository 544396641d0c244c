/*
 * Keeps the seasons section of a series page in step with its controller, the router and the
 * stored resume record. Controller updates, popped routes, accepted season choices and show-more
 * taps end in rebuild(), which refills the two row models and then emits changed so the bound
 * properties are read again. The labels, lock state and resume card are worked out on demand from
 * the controller's current data. Opening an episode is handed to the actions object.
 */
#include "app/features/feature_detail_page/presentation/detail_sessions_state.h"

#include "app/core/services/local_store.h"
#include "app/features/feature_detail_page/presentation/detail_page_actions.h"
#include "app/features/feature_detail_page/presentation/detail_page_controller.h"
#include "app/core/models/map_list_model.h"
#include "toolkit/async.h"
#include "toolkit/overlay_host.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

using namespace DetailPageRules;

namespace {
// Labels and counts are parallel lists in season order, so a position in them is the season index
// that the dialog has to answer with.
QVariantMap seasonDialogProperties(const QList<Eposiod> &seasons, int selected)
{
    QVariantList labels;
    QVariantList counts;
    for (int i = 0; i < seasons.size(); ++i) {
        labels.append(seasonLabel(seasons[i], i));
        counts.append(episodeCount(seasons[i]));
    }
    return QVariantMap{{QStringLiteral("labels"), labels},
                       {QStringLiteral("counts"), counts},
                       {QStringLiteral("selected"), selected}};
}
} // namespace

// The list is taken by reference and read again after the await, so the caller has to keep it
// alive until the task completes. chooseSeason() does this by holding it as a by-value parameter
// of its own coroutine.
QCoro::Task<std::optional<int>> SeasonSelectorPresentation::show(const QList<Eposiod> &seasons, int selected)
{
    OverlayHost *overlay = locator().find<OverlayHost>();
    if (!overlay)
        co_return std::nullopt;
    const QVariantMap properties = seasonDialogProperties(seasons, selected);
    QCoro::Task<QVariant> dialog = overlay->showDialog(view, properties);
    const QVariant answer = co_await std::move(dialog);
    bool ok = false;
    const int index = answer.toInt(&ok);
    // An invalid answer, one that is not a number and an index outside the list all count as no
    // choice, so a returned value can index the seasons directly.
    if (!answer.isValid() || !ok || index < 0 || index >= seasons.size())
        co_return std::nullopt;
    co_return index;
}

// The names given to the two models are the keys rebuild() writes into each row; a key changed in
// one place has to change in the other.
DetailSessionsState::DetailSessionsState(QObject *parent)
    : QObject(parent),
      m_episodes(new MapListModel({QStringLiteral("index"), QStringLiteral("label"), QStringLiteral("image"),
                                   QStringLiteral("isResume")},
                                  this)),
      m_seasons(new MapListModel({QStringLiteral("index"), QStringLiteral("label"), QStringLiteral("count"),
                                  QStringLiteral("selected")},
                                 this))
{
    // The episode opened from this section plays on a page above it: when
    // that page closes, the card shows the record the opening wrote.
    connect(&Router::instance(), &Router::popped, this, &DetailSessionsState::refresh);
}

void DetailSessionsState::setController(DetailPageController *controller)
{
    if (m_controller == controller)
        return;
    // Removes only what ties the old controller to this object, so its updates stop causing
    // refreshes while the router connection stays.
    if (m_controller)
        disconnect(m_controller, nullptr, this, nullptr);
    m_controller = controller;
    if (m_controller)
        connect(m_controller, &DetailPageController::updated, this, &DetailSessionsState::refresh);
    start();
}

void DetailSessionsState::setActions(DetailPageActions *actions)
{
    if (m_actions == actions)
        return;
    m_actions = actions;
    Q_EMIT changed();
}

// A missing controller, model or data all come out as an empty list, so callers have a single "no
// seasons" case to handle.
QList<Eposiod> DetailSessionsState::seasonList() const
{
    if (!m_controller || !m_controller->seasonModel())
        return {};
    return m_controller->seasonModel()->data.value_or(QList<Eposiod>());
}

// The clamping happens on reading and leaves m_selected as it was. With no seasons the result is
// still not a usable index, which is why callers compare it with the list size first.
int DetailSessionsState::selectedSeason() const { return clampSeason(m_selected, seasonCount()); }

int DetailSessionsState::selectedEpisodeCount() const
{
    const QList<Eposiod> seasons = seasonList();
    const int s = selectedSeason();
    return s < seasons.size() ? episodeCount(seasons[s]) : 0;
}

QString DetailSessionsState::summary() const
{
    return episodeSummary(selectedEpisodeCount(), selectedSeason(), seasonCount());
}

QString DetailSessionsState::selectedSeasonLabel() const
{
    const QList<Eposiod> seasons = seasonList();
    const int s = selectedSeason();
    return s < seasons.size() ? seasonLabel(seasons[s], s) : QString();
}

// Counts as locked until the video is known.
bool DetailSessionsState::locked() const
{
    if (!m_controller || !m_controller->video())
        return true;
    return isSeriesLocked(*m_controller->video(), currentUserIsPremium());
}

std::optional<Resume> DetailSessionsState::resumeTarget() const
{
    if (m_resume)
        return m_resume;
    // resumeTitle() and resumeImage() index the episodes with this target without a check of their
    // own, so episode 0 is offered only for a season that has episodes.
    if (selectedEpisodeCount() == 0)
        return std::nullopt;
    return Resume{selectedSeason(), 0};
}

QString DetailSessionsState::resumeCaption() const
{
    return m_resume ? QStringLiteral("ادامه تماشا") : QStringLiteral("شروع تماشا");
}

QString DetailSessionsState::resumeTitle() const
{
    const auto target = resumeTarget();
    if (!target)
        return QString();
    const QList<Eposiod> seasons = seasonList();
    return episodeLabel(seasons[target->season].episoids->at(target->episode), target->episode);
}

QString DetailSessionsState::resumeLine() const
{
    const auto target = resumeTarget();
    return target ? resumeSecondLine(seasonList(), *target) : QString();
}

QString DetailSessionsState::resumeImage() const
{
    const auto target = resumeTarget();
    if (!target || !m_controller || !m_controller->video())
        return QString();
    const QList<Eposiod> seasons = seasonList();
    return episodeImageUrl(seasons[target->season].episoids->at(target->episode), *m_controller->video());
}

QString DetailSessionsState::showMoreLabel() const
{
    // The namespace is spelled out because the member of the same name hides the free function
    // here.
    return DetailPageRules::showMoreLabel(m_visible, selectedEpisodeCount());
}

QString DetailSessionsState::pickerText() const
{
    switch (picker()) {
    case SeasonPicker::chips:
        return QStringLiteral("chips");
    case SeasonPicker::dialog:
        return QStringLiteral("dialog");
    case SeasonPicker::none:
        break;
    }
    return QStringLiteral("none");
}

QAbstractListModel *DetailSessionsState::episodesModel() const { return m_episodes; }
QAbstractListModel *DetailSessionsState::seasonsModel() const { return m_seasons; }

void DetailSessionsState::start()
{
    // Falls back to refresh() once started or while data is missing. refresh() calls back only
    // when not started and with video and seasons present, the very case this test lets through,
    // so the two cannot call each other endlessly.
    if (m_started || !m_controller || !m_controller->video() || seasonList().isEmpty()) {
        refresh();
        return;
    }
    // Set before rebuild() emits changed, so a refresh caused by that signal takes the ordinary
    // path.
    m_started = true;
    m_resume = readResume(localStoreRead(seriesResumeKey(*m_controller->video())), seasonList());
    // The selection follows the record only here, so later refreshes keep the season the user
    // picked. A record of season 2, episode 5 opens season index 2 and marks row 5 as isResume.
    if (m_resume)
        m_selected = m_resume->season;
    rebuild();
}

void DetailSessionsState::refresh()
{
    if (!m_started && m_controller && m_controller->video() && !seasonList().isEmpty()) {
        start();
        return;
    }
    // The record is matched against the current seasons; one that no longer fits gives none, and
    // the card falls back to the first episode of the selected season.
    if (m_controller && m_controller->video())
        m_resume = readResume(localStoreRead(seriesResumeKey(*m_controller->video())), seasonList());
    else
        m_resume.reset();
    rebuild();
}

// Both models are filled before changed goes out, so handlers of the signal find rows that match
// the selection.
void DetailSessionsState::rebuild()
{
    const QList<Eposiod> seasons = seasonList();
    const int selected = selectedSeason();
    QList<QVariantMap> seasonRows;
    for (int i = 0; i < seasons.size(); ++i) {
        seasonRows.append({{QStringLiteral("index"), i},
                           {QStringLiteral("label"), seasonLabel(seasons[i], i)},
                           {QStringLiteral("count"), episodeCount(seasons[i])},
                           {QStringLiteral("selected"), i == selected}});
    }
    m_seasons->setRows(seasonRows);

    QList<QVariantMap> episodeRows;
    // The size test covers the empty list, and the video is needed because each episode's image is
    // chosen with the series at hand. If a condition fails, the model is emptied rather than left
    // with old rows.
    if (selected < seasons.size() && seasons[selected].episoids && m_controller && m_controller->video()) {
        const QList<EpisoidsData> &episodes = *seasons[selected].episoids;
        const int shown = shownEpisodes(m_visible, int(episodes.size()));
        for (int i = 0; i < shown; ++i) {
            const bool isResume = m_resume && m_resume->season == selected && m_resume->episode == i;
            episodeRows.append({{QStringLiteral("index"), i},
                                {QStringLiteral("label"), episodeLabel(episodes[i], i)},
                                {QStringLiteral("image"), episodeImageUrl(episodes[i], *m_controller->video())},
                                {QStringLiteral("isResume"), isResume}});
        }
    }
    m_episodes->setRows(episodeRows);
    Q_EMIT changed();
}

void DetailSessionsState::selectSeason(int index)
{
    if (index == selectedSeason() || index < 0 || index >= seasonCount())
        return;
    m_selected = index;
    // The visible count is shared by the seasons, so it goes back to one page of 24 on a switch.
    // Without a stored record the resume card moves to the new season as well.
    m_visible = episodePage;
    rebuild();
}

void DetailSessionsState::showMore()
{
    m_visible = moreEpisodes(m_visible, selectedEpisodeCount());
    rebuild();
}

void DetailSessionsState::openResume()
{
    const auto target = resumeTarget();
    if (target && m_actions)
        m_actions->requestEpisode(target->season, target->episode);
}

void DetailSessionsState::openEpisode(int index)
{
    // Rows start at the season's first episode, so the row index is also the episode index.
    if (m_actions)
        m_actions->requestEpisode(selectedSeason(), index);
}

void DetailSessionsState::chooseSeason()
{
    QPointer<DetailSessionsState> self(this);
    // The values are passed as parameters, not captured: the coroutine frame keeps its parameters,
    // while the lambda object with its captures is gone once this statement ends and the dialog is
    // still open.
    startDetached([](QPointer<DetailSessionsState> me, QList<Eposiod> seasons, int selected) -> QCoro::Task<> {
        QCoro::Task<std::optional<int>> dialog = SeasonSelectorPresentation::show(seasons, selected);
        const std::optional<int> chosen = co_await std::move(dialog);
        // The page may have been closed while the dialog was up. selectSeason() checks the index
        // again, as the list may have changed meanwhile.
        if (me && chosen)
            me->selectSeason(*chosen);
    }(self, seasonList(), selectedSeason()),
                  QStringLiteral("[Detail] season dialog"));
}
