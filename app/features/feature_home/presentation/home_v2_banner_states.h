#pragma once

#include "app/features/feature_home/presentation/home_v2_content_controller.h"
#include "app/core/models/home_catagory.h"
#include "app/core/models/watch_party_model.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <QCoro/QCoroTask>

#include <optional>


// The state of the home hero banner: the current slide, whether it advances
// by itself (every five seconds on the app clock, with two or more slides,
// while more than 1 % is on screen, not held and not covered by another
// page), and the watch-list keys its bookmark reads.
class HomeV2HeroBannerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    // The content whose hero titles the banner shows.
    Q_PROPERTY(HomeV2ContentController *content READ content WRITE setContent NOTIFY itemsChanged)
    Q_PROPERTY(int count READ count NOTIFY itemsChanged)
    Q_PROPERTY(int currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentChanged)
    Q_PROPERTY(double visibleFraction READ visibleFraction WRITE setVisibleFraction NOTIFY visibleChanged)
    Q_PROPERTY(bool pressed READ pressed WRITE setPressed NOTIFY visibleChanged)
    // The current item as QML draws it.
    Q_PROPERTY(QVariantMap current READ current NOTIFY currentChanged)
    Q_PROPERTY(QString badge READ badge NOTIFY currentChanged)
    Q_PROPERTY(QStringList chips READ chips NOTIFY currentChanged)
    Q_PROPERTY(QString rating READ rating NOTIFY currentChanged)
    Q_PROPERTY(bool metaSeparator READ metaSeparator NOTIFY currentChanged)
    Q_PROPERTY(QString metaText READ metaText NOTIFY currentChanged)
    Q_PROPERTY(bool bookmarked READ bookmarked NOTIFY watchlistChanged)
    Q_PROPERTY(bool watchlistLoaded READ watchlistLoaded NOTIFY watchlistChanged)

public:
    explicit HomeV2HeroBannerState(QObject *parent = nullptr);

    // New slides: another count shows the first slide again.
    void setItems(const QList<HomeItemData> &items);
    HomeV2ContentController *content() const { return m_content; }
    void setContent(HomeV2ContentController *content);
    // Slide `index`'s picture (the hero tier).
    Q_INVOKABLE QString imageAt(int index) const;
    const QList<HomeItemData> &items() const { return m_items; }
    int count() const { return int(m_items.size()); }

    int currentIndex() const { return m_index; }
    void setCurrentIndex(int index);
    double visibleFraction() const { return m_visibleFraction; }
    void setVisibleFraction(double fraction);
    bool pressed() const { return m_pressed; }
    void setPressed(bool pressed);

    QVariantMap current() const;
    QString badge() const;
    QStringList chips() const;
    QString rating() const;
    bool metaSeparator() const;
    QString metaText() const;
    bool bookmarked() const;
    bool watchlistLoaded() const { return m_loaded; }
    const QSet<QString> &watchlistKeys() const { return m_keys; }

    // Starts the watch-list load and the automatic advance; the view calls it
    // once when the banner is made.
    Q_INVOKABLE void start();
    QCoro::Task<> _loadWatchlist();
    QCoro::Task<> _toggleWatchlist();
    Q_INVOKABLE void toggleWatchlist();
    // Opens the current title's page.
    Q_INVOKABLE void play();

    // The route the banner lives on; a step is skipped while another covers it.
    QString homeRoute = QStringLiteral("/home");

Q_SIGNALS:
    void itemsChanged();
    void currentChanged();
    void visibleChanged();
    void watchlistChanged();
    // An automatic step: the carousel moves to `index`.
    void advanced(int index);

private:
    QCoro::Task<> advanceLoop();
    std::optional<HomeItemData> currentItem() const;

    QPointer<HomeV2ContentController> m_content;
    QList<HomeItemData> m_items;
    int m_index = 0;
    double m_visibleFraction = 1.0;
    bool m_pressed = false;
    bool m_started = false;
    QSet<QString> m_keys;
    bool m_loaded = false;
};

// The state of the home's watch-party card: the user's active party as last
// loaded. The card made last is the current one, which a party change
// reloads through refreshActive.
class HomeV2WatchPartyBannerState : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasParty READ hasParty NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

public:
    explicit HomeV2WatchPartyBannerState(QObject *parent = nullptr);
    ~HomeV2WatchPartyBannerState() override;

    bool loading() const { return m_loading; }
    bool hasParty() const { return m_party.has_value(); }
    const std::optional<WatchPartyModel> &activeParty() const { return m_party; }
    QString title() const;
    QString subtitle() const;

    QCoro::Task<> _loadActive();
    // The card's tap.
    Q_INVOKABLE void open();
    // The party sheet, with the card's party when it has one (the home's
    // party buttons open it without); nothing while the app has no watch
    // party.
    static void openSheet(std::optional<WatchPartyModel> activeParty = std::nullopt);

    // The card made last, while it lives.
    static HomeV2WatchPartyBannerState *current();
    // Reloads the current card's party; nothing without a card.
    static void refreshActive();

Q_SIGNALS:
    void changed();

private:
    std::optional<WatchPartyModel> m_party;
    bool m_loading = true;
};
