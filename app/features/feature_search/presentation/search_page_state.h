#pragma once

#include "toolkit/page_controller.h"
#include "app/features/feature_search/presentation/search_page_controller.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

class HomeSearchBarController;
class LoadFooterState;
class MapListModel;
class QAbstractListModel;

// The search page's own state, made by its view (for the route "/search" and
// for the home's search tab). Once the app's start-up is done it binds the
// page to the search controller and the result filters, loads the history
// and the first explore page; until then the page shows a spinner. It also
// holds what only the page has: the form shown, the results' pull-up footer,
// the filter chips and the one filter menu open at a time.
class SearchPageState : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool ready READ ready NOTIFY readyChanged)
    Q_PROPERTY(SearchPageController *controller READ controller NOTIFY readyChanged)
    Q_PROPERTY(HomeSearchBarController *filterController READ filterController NOTIFY readyChanged)
    // "loading", "results", "suggestions", "explore" or "recent".
    Q_PROPERTY(QString form READ form NOTIFY formChanged)
    Q_PROPERTY(LoadFooterState *resultsFooter READ resultsFooter CONSTANT)
    Q_PROPERTY(QStringList historyChips READ historyChips NOTIFY historyChipsChanged)
    // Rows {key, label, icon, highlighted, locked}; the results' rows have
    // no highlight and are never locked.
    Q_PROPERTY(QAbstractListModel *exploreChips READ exploreChipsModel CONSTANT)
    Q_PROPERTY(QAbstractListModel *resultChips READ resultChipsModel CONSTANT)
    // The open menu's entries {value, text, current}, and its chip.
    Q_PROPERTY(QAbstractListModel *menuEntries READ menuEntriesModel CONSTANT)
    Q_PROPERTY(QString menuChip READ menuChip NOTIFY menuChanged)
    // Below the content of every scrolling form: 24, plus 88 in v2 mode.
    Q_PROPERTY(double bottomSpace READ bottomSpace CONSTANT)

public:
    explicit SearchPageState(QObject *parent = nullptr);
    ~SearchPageState() override;

    bool ready() const { return m_ready; }
    SearchPageController *controller() const { return m_controller; }
    HomeSearchBarController *filterController() const { return m_filters; }
    QString form() const;
    LoadFooterState *resultsFooter() const { return m_footer; }
    QStringList historyChips() const;
    QAbstractListModel *exploreChipsModel() const;
    QAbstractListModel *resultChipsModel() const;
    QAbstractListModel *menuEntriesModel() const;
    QString menuChip() const { return m_menuChip; }
    double bottomSpace() const;

    // Waits for the start-up, then binds (once).
    QCoro::Task<> start();
    // Runs the global controllers, finds the search controller and the
    // result filters (registering them when missing) and follows them.
    void bindControllers();

    // The search field's keyboard focus, once bound.
    Q_INVOKABLE void fieldFocusChanged(bool focused);
    // The results list pulled past its end.
    Q_INVOKABLE void pullResults();
    Q_INVOKABLE int resultColumns(double width) const;
    Q_INVOKABLE QString countLine(int totalCount) const;
    // Fills `menuEntries` with the chip's menu: explore chips "rating",
    // "year", "sort", "type"; result chips "resultType", "resultYear",
    // "resultImdb", "resultGenre". False for a chip without a menu.
    Q_INVOKABLE bool openMenu(const QString &chip);
    // The open menu's entry at `row` chosen: an explore filter changes only
    // when the entry is not the one in force; a result filter is stored and
    // searched again.
    Q_INVOKABLE void chooseMenuEntry(int row);

Q_SIGNALS:
    void readyChanged();
    void formChanged();
    void historyChipsChanged();
    void menuChanged();

private:
    void refreshChips();

    bool m_ready = false;
    QPointer<SearchPageController> m_controller;
    QPointer<HomeSearchBarController> m_filters;
    LoadFooterState *m_footer = nullptr;
    MapListModel *m_exploreChips = nullptr;
    MapListModel *m_resultChips = nullptr;
    MapListModel *m_menuEntries = nullptr;
    QString m_menuChip;
};
