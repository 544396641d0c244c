#pragma once

#include "app/core/models/counted_list_model.h"
#include "app/core/models/grid_model.h"
#include "app/core/models/home_catagory.h"
#include "app/features/feature_home/presentation/home_classic_rules.h"
#include "platform/http_client.h"
#include "toolkit/clock_timer.h"
#include "toolkit/controller_registry.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>

class HomePageController;
class ServiceRegistry;

// The classic rows' decisions for QML (singleton `HomeClassicRules`). A row
// is named by its index in the home controller's rows; each answer is one of
// the tested rules of home_classic_rules.h.
class HomeClassicRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit HomeClassicRules(QObject *parent = nullptr) : QObject(parent) {}

    // {view, signedIn, bannerIndex (-1: none), banner (the card map)}.
    Q_INVOKABLE QVariantMap rowChoice(int rowIndex) const;
    Q_INVOKABLE QColor rowColor(int rowIndex) const;
    // {width, height} of "view_width" / "view_height".
    Q_INVOKABLE QVariantMap rowSize(int rowIndex) const;
    // {cardWidth, scale}.
    Q_INVOKABLE QVariantMap gridMetrics(double cardWidth, double windowWidth) const;
    // {back, forward}.
    Q_INVOKABLE QVariantMap gridArrows(int itemCount, double offset, double maxOffset) const;
    Q_INVOKABLE QString formatWatchTime(qint64 seconds) const;
    // {device, cardWidth, rowHeight, maxCards, headingSize, textSize, gap,
    // marginHorizontal, marginVertical}.
    Q_INVOKABLE QVariantMap continueConfig(double availableWidth) const;
    Q_INVOKABLE bool showsTopRating(const QVariant &imdb) const;
    Q_INVOKABLE QString posterUrl(const QVariantMap &card, const QString &tier) const;
    Q_INVOKABLE QString resolveImage(const QString &path) const;

    // The tap on item `itemIndex` of a row (its "thumbnail_1x" as picture).
    Q_INVOKABLE void openItem(int rowIndex, int itemIndex) const;
    // A card's title page under `heroTag`.
    Q_INVOKABLE void openCard(const QVariantMap &card, const QString &heroTag) const;
    // The grid row's "more" link: "/play_list" while signed in.
    Q_INVOKABLE void openMore(int rowIndex) const;
    // A genre tile of the strip: the legacy genre page, or the v2 genre page.
    Q_INVOKABLE void openGenre(const QVariantMap &genre, const QString &heroTag) const;
    Q_INVOKABLE QString genreImage(const QVariant &id) const;
    // An artist of the artists row.
    Q_INVOKABLE QString artistPhoto(const QVariant &artistTag) const;
    Q_INVOKABLE void openArtist(const QVariantMap &artist) const;
    Q_INVOKABLE void openArtistList() const;
    // The gallery of a carousel row: the app-wide controller, made on first
    // use, given this row.
    Q_INVOKABLE QObject *gallery(int rowIndex) const;
    Q_INVOKABLE void releaseGallery() const;

    static std::optional<HomeCatagoryItemModel> rowAt(int rowIndex);
};

// The classic home's carousel: the shown item and its 5-second advance on
// the process clock. One for the app, registered by type while a gallery is
// on screen.
class GalleryController : public QObject, public ClosableController
{
    Q_OBJECT
    Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QVariantMap currentItem READ currentItem NOTIFY changed)

public:
    explicit GalleryController(QObject *parent = nullptr) : QObject(parent) {}

    // Another row takes the place of the one held (the home was reloaded);
    // an index past its items goes back to 0.
    void setRow(const HomeCatagoryItemModel &row);
    const HomeCatagoryItemModel &row() const { return m_row; }
    int currentIndex() const { return m_currentIndex; }
    int count() const;
    QVariantMap currentItem() const;
    bool timerRunning() const { return m_timer.isActive(); }

    // The first start: the advance begins.
    void onStart();
    // The page shown changed (swipe or animation).
    Q_INVOKABLE void pageChanged(int index);
    void onClose() override;

    static constexpr qint64 advanceMs = 5000;

Q_SIGNALS:
    void changed();
    // The timer moved on: the page view animates to `index`.
    void advanced(int index);

private:
    void restartTimer();
    void tick();

    HomeCatagoryItemModel m_row;
    int m_currentIndex = 0;
    ClockTimer m_timer;
};

// A grid row's load-more: asks "play_list.php" for cards after the ones
// shown and appends them to the home controller's row. `footerStatus` is the
// footer's state (0 idle, 2 loading, 3 failed, 4 no more).
class GridHomeViewController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int rowIndex READ rowIndex WRITE setRowIndex NOTIFY changed)
    Q_PROPERTY(int footerStatus READ footerStatus NOTIFY changed)

public:
    explicit GridHomeViewController(QObject *parent = nullptr);

    int rowIndex() const { return m_rowIndex; }
    void setRowIndex(int index);
    int footerStatus() const { return m_footerStatus; }

    // The ids of the row's cards, in order; an absent id stays absent.
    static QList<std::optional<QString>> itemIdsOf(const HomeCatagoryItemModel &row);
    // "[12, 34]", null for an absent id.
    static QString idsListText(const QList<std::optional<QString>> &ids);
    // The arrows of a strip: none for 2 cards or fewer; forward only when it
    // cannot scroll; else each while 20 pixels are left that way.
    static GridArrows _updateArrowVisibility(int itemCount, double offset, double maxOffset);

    // Fetches and appends; a failure (no answer, an unreadable one) is
    // logged and appends nothing. Answers whether the request was answered
    // (any status).
    QCoro::Task<bool> loadMore(HomeCatagoryItemModel row);
    // The footer's callback: nothing more in v2 mode; else the loading
    // state, the load, then idle (failed when no answer could be read).
    Q_INVOKABLE void requestMore();

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<> runFooterLoad();
    void setFooterStatus(int status);

    HttpClient m_client;
    int m_rowIndex = -1;
    int m_footerStatus = 0;
    bool m_lastLoadFailed = false;
};

// The history rows as cards (the watch history and the continue-watching
// row): rebuilt from the home controller's history rows on each change,
// unreadable rows left out.
class HistoryCardsModel : public CountedListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int maxCards READ maxCards WRITE setMaxCards NOTIFY countChanged)

public:
    enum Role {
        TagRole = Qt::UserRole + 1,
        ImageRole,
        ImageUrlRole,
        TitleRole,
        PositionTextRole,
        DurationTextRole,
        ProgressRole,
        BarColorRole,
        CheckBadgeRole,
        RowIndexRole,
    };
    Q_ENUM(Role)

    explicit HistoryCardsModel(QObject *parent = nullptr);

    int maxCards() const { return m_maxCards; }
    void setMaxCards(int max);
    int count() const override { return int(m_cards.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Reads `rows` again (the home controller's history rows).
    void rebuildFrom(const QList<QVariantMap> &rows);
    // The history row behind card `index`.
    QVariantMap rowOf(int index) const;
    // The card's history entry.
    std::optional<HistoryCard> cardOf(int index) const;
    // The continue-watching row's tap on card `index`: the series of an
    // episode, the title otherwise.
    Q_INVOKABLE void openContinue(int index) const;

private:
    void follow();

    struct Entry
    {
        HistoryCard card;
        int rowIndex = 0;
    };
    QList<Entry> m_cards;
    QList<QVariantMap> m_rows;
    int m_maxCards = -1;
    QPointer<HomePageController> m_home;
};

// A repeating tick on the process clock for the classic sliders (a test
// moves the clock by hand); paused while `running` is false.
class HomeCarouselTicker : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int interval READ interval WRITE setInterval NOTIFY changed)
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY changed)

public:
    explicit HomeCarouselTicker(QObject *parent = nullptr) : QObject(parent) {}
    int interval() const { return m_interval; }
    void setInterval(int interval);
    bool running() const { return m_running; }
    void setRunning(bool running);
    // Starts the wait for the next tick again.
    Q_INVOKABLE void restart();

Q_SIGNALS:
    void changed();
    void triggered();

private:
    int m_interval = 3000;
    bool m_running = false;
    ClockTimer m_timer;
};

// Opening a history card's title: the series of an episode, the title
// otherwise (see historyOpenTag), with the entry's own picture.
void openHistoryTitle(const QVariantMap &historyRow, const HistoryCard &card, bool v2);

// The home's classic row views as the legacy column finds them.
void registerHomeClassicViews(ServiceRegistry &registry);
