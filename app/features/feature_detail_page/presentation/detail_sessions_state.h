#pragma once

#include "app/features/feature_detail_page/presentation/detail_page_rules.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

class DetailPageActions;
class DetailPageController;
class MapListModel;
#include <QAbstractListModel>

// The season dialog of the seasons section, shown by the overlay host:
// completes with the chosen season, nothing when dismissed.
namespace SeasonSelectorPresentation {
inline const QString view = QStringLiteral("SeasonSelectorDialog");
QCoro::Task<std::optional<int>> show(const QList<Eposiod> &seasons, int selected);
}

// The view state of a series' seasons section: the selected season, how many
// of its episodes show, and what the resume card, the picker and the
// episode list show for them. The resume record is read again at every
// refresh, so the captions follow the stored value.
class DetailSessionsState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_MOC_INCLUDE("app/features/feature_detail_page/presentation/detail_page_controller.h")
    Q_MOC_INCLUDE("app/features/feature_detail_page/presentation/detail_page_actions.h")
    Q_PROPERTY(DetailPageController *controller READ controller WRITE setController NOTIFY changed)
    Q_PROPERTY(DetailPageActions *actions READ actions WRITE setActions NOTIFY changed)
    Q_PROPERTY(int selectedSeason READ selectedSeason NOTIFY changed)
    Q_PROPERTY(int visibleCount READ visibleCount NOTIFY changed)
    Q_PROPERTY(int seasonCount READ seasonCount NOTIFY changed)
    Q_PROPERTY(int episodeCount READ selectedEpisodeCount NOTIFY changed)
    Q_PROPERTY(QString picker READ pickerText NOTIFY changed)
    Q_PROPERTY(QString summary READ summary NOTIFY changed)
    Q_PROPERTY(QString selectedSeasonLabel READ selectedSeasonLabel NOTIFY changed)
    Q_PROPERTY(bool locked READ locked NOTIFY changed)
    Q_PROPERTY(bool hasResume READ hasResume NOTIFY changed)
    Q_PROPERTY(QString resumeCaption READ resumeCaption NOTIFY changed)
    Q_PROPERTY(QString resumeTitle READ resumeTitle NOTIFY changed)
    Q_PROPERTY(QString resumeLine READ resumeLine NOTIFY changed)
    Q_PROPERTY(QString resumeImage READ resumeImage NOTIFY changed)
    Q_PROPERTY(QString showMoreLabel READ showMoreLabel NOTIFY changed)
    Q_PROPERTY(QAbstractListModel *episodes READ episodesModel CONSTANT)
    Q_PROPERTY(QAbstractListModel *seasons READ seasonsModel CONSTANT)

public:
    explicit DetailSessionsState(QObject *parent = nullptr);

    DetailPageController *controller() const { return m_controller; }
    void setController(DetailPageController *controller);
    DetailPageActions *actions() const { return m_actions; }
    void setActions(DetailPageActions *actions);

    QList<Eposiod> seasonList() const;
    int selectedSeason() const;
    int visibleCount() const { return m_visible; }
    int seasonCount() const { return int(seasonList().size()); }
    int selectedEpisodeCount() const;
    DetailPageRules::SeasonPicker picker() const { return DetailPageRules::seasonPickerFor(seasonCount()); }
    QString summary() const;
    QString selectedSeasonLabel() const;
    bool locked() const;
    std::optional<DetailPageRules::Resume> resume() const { return m_resume; }
    bool hasResume() const { return m_resume.has_value(); }
    // The resume card's episode: the stored one, else the first of the
    // selected season.
    std::optional<DetailPageRules::Resume> resumeTarget() const;
    QString resumeCaption() const;
    QString resumeTitle() const;
    QString resumeLine() const;
    QString resumeImage() const;
    QString showMoreLabel() const;

    // Re-reads the resume record and rebuilds the lists.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void selectSeason(int index);
    Q_INVOKABLE void showMore();
    Q_INVOKABLE void openResume();
    Q_INVOKABLE void openEpisode(int index);
    // The season dialog (seven seasons and more).
    Q_INVOKABLE void chooseSeason();

Q_SIGNALS:
    void changed();

private:
    QString pickerText() const;
    QAbstractListModel *episodesModel() const;
    QAbstractListModel *seasonsModel() const;
    void start();
    void rebuild();

    QPointer<DetailPageController> m_controller;
    QPointer<DetailPageActions> m_actions;
    int m_selected = 0;
    int m_visible = DetailPageRules::episodePage;
    bool m_started = false;
    std::optional<DetailPageRules::Resume> m_resume;
    MapListModel *m_episodes;
    MapListModel *m_seasons;
};
