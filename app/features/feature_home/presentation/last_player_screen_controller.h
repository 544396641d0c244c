#pragma once

#include "app/features/feature_home/presentation/home_classic_views.h"
#include "toolkit/page_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

// The watch history ("/watch-history"): the home controller's history rows
// as cards, opened or removed from here.
class LastPlayerScreenController : public PageController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loggedIn READ loggedIn NOTIFY loggedInChanged)
    Q_PROPERTY(QAbstractListModel *cards READ cardsModel CONSTANT)

public:
    explicit LastPlayerScreenController(QObject *parent = nullptr);

    bool loggedIn() const { return m_loggedIn; }
    HistoryCardsModel *cards() { return &m_cards; }
    QAbstractListModel *cardsModel() { return &m_cards; }

    Q_INVOKABLE bool wide(double width) const { return width > 600; }
    Q_INVOKABLE int gridColumns(double width) const { return historyGridColumns(width); }
    // "<n> عنوان در حال تماشا" and the pill's "<n> مورد", n the cards shown.
    Q_INVOKABLE QString summaryTitle() const;
    Q_INVOKABLE QString summaryPill() const;

    // Opens card `index`'s title.
    Q_INVOKABLE void open(int index) const;
    // Removes every history row of card `index`'s tag, then reloads the
    // home's local lists.
    Q_INVOKABLE void remove(int index);
    QCoro::Task<> removeCard(int index);

Q_SIGNALS:
    void loggedInChanged();

private:
    bool m_loggedIn = false;
    HistoryCardsModel m_cards;
};
