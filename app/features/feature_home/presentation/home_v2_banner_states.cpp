/*
 * Keeps the state behind two home cards: the hero carousel with its bookmark, and the watch-party
 * card. The hero copies its slides from the content controller, derives the texts QML shows from
 * the current slide, and runs one timed loop that moves it on. Its bookmark compares the slide's
 * key with a local set of keys, filled by a load and changed after a successful toggle. The party
 * card loads the active party when it is made, and a static pointer lets code elsewhere reload it.
 * The network coroutines hold a QPointer to their object and check it after waiting, since the
 * view may destroy the object meanwhile.
 */
#include "app/features/feature_home/presentation/home_v2_banner_states.h"

#include "app/core/api/v2_lists_service.h"
#include "app/core/api/v2_watch_party_service.h"
#include "app/core/routes/app_routes.h"
#include "app/core/services/seams_watch_party.h"
#include "app/core/services/user_info_service.h"
#include "app/core/utils/constants.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_home/presentation/home_v2_content_controller.h"
#include "app/features/feature_home/presentation/home_v2_hero_rules.h"
#include "platform/clock.h"
#include "toolkit/async.h"
#include "toolkit/router.h"
#include "toolkit/service_registry.h"

#include "platform/debug_log.h"
#include <QJsonObject>

#include <exception>

// --- Hero banner -------------------------------------------------------------

HomeV2HeroBannerState::HomeV2HeroBannerState(QObject *parent) : QObject(parent) {}

void HomeV2HeroBannerState::setItems(const QList<HomeItemData> &items)
{
    // With an equal count the position is kept, even if the titles differ: on index 3, five new
    // slides leave it at 3, while four reset it to 0. The index thus stays within the new list.
    const bool otherCount = items.size() != m_items.size();
    m_items = items;
    if (otherCount)
        m_index = 0;
    Q_EMIT itemsChanged();
    Q_EMIT currentChanged();
    Q_EMIT watchlistChanged();
}

void HomeV2HeroBannerState::setContent(HomeV2ContentController *content)
{
    if (m_content == content)
        return;
    // Without this the former content would go on replacing the slides whenever its hero titles
    // change.
    if (m_content)
        disconnect(m_content, nullptr, this, nullptr);
    m_content = content;
    if (m_content) {
        connect(m_content, &HomeV2ContentController::heroChanged, this,
                [this] { setItems(m_content->heroItemList()); });
        // The signal reports later changes only, so the titles already there are taken over now.
        setItems(m_content->heroItemList());
    }
}

QString HomeV2HeroBannerState::imageAt(int index) const
{
    if (index < 0 || index >= count())
        return QString();
    return m_items.at(index).posterUrl(PosterImageTier::hero);
}

void HomeV2HeroBannerState::setCurrentIndex(int index)
{
    // Also ends the echo when a view writes back an index it has just been given.
    if (index == m_index || index < 0 || index >= count())
        return;
    m_index = index;
    Q_EMIT currentChanged();
    Q_EMIT watchlistChanged();
}

void HomeV2HeroBannerState::setVisibleFraction(double fraction)
{
    // qFuzzyCompare is relative and does not work against 0, so both sides are shifted by 1: 0 and
    // 0.5 compare as 1 and 1.5, and a fully hidden banner is compared properly.
    if (qFuzzyCompare(fraction + 1, m_visibleFraction + 1))
        return;
    m_visibleFraction = fraction;
    Q_EMIT visibleChanged();
}

void HomeV2HeroBannerState::setPressed(bool pressed)
{
    if (pressed == m_pressed)
        return;
    m_pressed = pressed;
    Q_EMIT visibleChanged();
}

std::optional<HomeItemData> HomeV2HeroBannerState::currentItem() const
{
    // An empty list ends here as well, since index 0 is not below a count of 0.
    if (m_index < 0 || m_index >= count())
        return std::nullopt;
    return m_items.at(m_index);
}

QVariantMap HomeV2HeroBannerState::current() const
{
    const std::optional<HomeItemData> item = currentItem();
    return item ? item->toJson().toVariantMap() : QVariantMap();
}

QString HomeV2HeroBannerState::badge() const
{
    // Without a slide the rules receive a default item; the chips, rating and meta getters below
    // do the same.
    return HomeV2HeroRules::kindBadge(currentItem().value_or(HomeItemData{}));
}

QStringList HomeV2HeroBannerState::chips() const
{
    return HomeV2HeroRules::tagChips(currentItem().value_or(HomeItemData{}));
}

QString HomeV2HeroBannerState::rating() const
{
    return HomeV2HeroRules::metaRow(currentItem().value_or(HomeItemData{})).rating;
}

bool HomeV2HeroBannerState::metaSeparator() const
{
    return HomeV2HeroRules::metaRow(currentItem().value_or(HomeItemData{})).separator;
}

QString HomeV2HeroBannerState::metaText() const
{
    return HomeV2HeroRules::metaRow(currentItem().value_or(HomeItemData{})).metaText;
}

bool HomeV2HeroBannerState::bookmarked() const
{
    const std::optional<HomeItemData> item = currentItem();
    // Stays false until the keys are known, so the answer before the load is "not bookmarked" and
    // watchlistLoaded tells the two cases apart.
    return m_loaded && item && m_keys.contains(HomeV2HeroRules::itemWatchlistKey(*item));
}

void HomeV2HeroBannerState::start()
{
    // A second call would start a second loop, and the slides would advance twice per interval.
    if (m_started)
        return;
    m_started = true;
    startDetached(_loadWatchlist(), QStringLiteral("[Home] hero banner watch list"));
    startDetached(advanceLoop(), QStringLiteral("[Home] hero banner advance"));
}

// Runs until the object is gone. The conditions are examined only at the end of each interval, so
// a press that began and ended in between delays nothing, and a skipped step waits a whole
// interval before the next try.
QCoro::Task<> HomeV2HeroBannerState::advanceLoop()
{
    QPointer<HomeV2HeroBannerState> self(this);
    for (;;) {
        co_await Clock::instance().delay(HomeV2HeroRules::advanceIntervalMs);
        if (!self)
            co_return;
        if (!HomeV2HeroRules::autoAdvances(count(), m_visibleFraction, m_pressed))
            continue;
        // Another page over the home page: this step is skipped.
        const QString route = Router::instance().currentRoute();
        // An empty route name does not count as another page, so the banner still advances then.
        if (!route.isEmpty() && route != homeRoute)
            continue;
        // Set directly and not through setCurrentIndex, because only an automatic step emits
        // advanced; a change made by the view needs no request to move the carousel.
        m_index = HomeV2HeroRules::nextIndex(m_index, count());
        Q_EMIT currentChanged();
        Q_EMIT watchlistChanged();
        Q_EMIT advanced(m_index);
    }
}

QCoro::Task<> HomeV2HeroBannerState::_loadWatchlist()
{
    QPointer<HomeV2HeroBannerState> self(this);
    if (UserInfoService::isLoggedIn()) {
        try {
            V2WatchlistService &service = locator().get<V2WatchlistService>();
            const QList<SearchVideo> entries = co_await service.fetchWatchlist();
            if (!self)
                co_return;
            // The old keys go only once the new list has arrived, so a failed load keeps what was
            // known.
            m_keys.clear();
            for (const SearchVideo &entry : entries)
                if (const std::optional<QString> key = HomeV2HeroRules::entryWatchlistKey(entry))
                    m_keys.insert(*key);
        } catch (const std::exception &error) {
            logWarning(QStringLiteral("[Home] hero banner: the watch list did not load: ") + QString::fromUtf8(error.what()));
        }
    }
    // Checked again because a failed request also gets here, possibly after the banner was
    // destroyed.
    if (!self)
        co_return;
    // Set after a failure and for a signed-out user too: it means the attempt is over, not that
    // keys were found.
    m_loaded = true;
    Q_EMIT watchlistChanged();
}

void HomeV2HeroBannerState::toggleWatchlist()
{
    startDetached(_toggleWatchlist(), QStringLiteral("[Home] hero banner watch-list change"));
}

QCoro::Task<> HomeV2HeroBannerState::_toggleWatchlist()
{
    if (!UserInfoService::isLoggedIn()) {
        MySnackBar::showMessage(QStringLiteral("ورود"), QStringLiteral("برای افزودن به لیست تماشا ابتدا وارد شوید"),
                                AlertMode::info);
        Router::instance().toNamed(AppRoutes::loginScreen);
        co_return;
    }
    const std::optional<HomeItemData> item = currentItem();
    if (!item || !item->id || item->id->isEmpty())
        co_return;
    // Id, key and type are copied before the request, because the carousel may advance while it
    // runs. The result is then recorded for the title that was tapped, not for the one now
    // showing.
    const QString id = *item->id;
    const QString key = HomeV2HeroRules::itemWatchlistKey(*item);
    const QString contentType = HomeV2HeroRules::watchlistContentType(*item);
    const bool listed = m_keys.contains(key);
    QPointer<HomeV2HeroBannerState> self(this);
    try {
        V2WatchlistService &service = locator().get<V2WatchlistService>();
        if (listed)
            co_await service.remove(id, contentType);
        else
            co_await service.add(id, contentType);
        if (!self)
            co_return;
        // The set changes only after the service call returned without throwing, so a refused
        // change leaves the bookmark as it was. The direction comes from the value read before the
        // call.
        if (listed)
            m_keys.remove(key);
        else
            m_keys.insert(key);
        // Makes the bookmark visible even when the first load has not finished.
        m_loaded = true;
        Q_EMIT watchlistChanged();
    } catch (const std::exception &error) {
        MySnackBar::showMessage(QStringLiteral("خطا"), QString::fromUtf8(error.what()), AlertMode::error);
    }
}

void HomeV2HeroBannerState::play()
{
    const std::optional<HomeItemData> item = currentItem();
    if (!item)
        return;
    // A missing tag is passed as empty text and a missing type as "video".
    Constants::openDetailPage(HomeV2HeroRules::playPicture(*item), item->tag.value_or(QString()),
                              item->type.value_or(QStringLiteral("video")), std::nullopt,
                              HomeV2HeroRules::heroTag(*item));
}

// --- Watch-party card --------------------------------------------------------

namespace {
// Returned by reference so that callers can assign to it. Being a QPointer, it reads as null once
// the card is destroyed.
QPointer<HomeV2WatchPartyBannerState> &currentBanner()
{
    static QPointer<HomeV2WatchPartyBannerState> banner;
    return banner;
}
}

HomeV2WatchPartyBannerState::HomeV2WatchPartyBannerState(QObject *parent) : QObject(parent)
{
    currentBanner() = this;
    startDetached(_loadActive(), QStringLiteral("[Home] watch-party card"));
}

HomeV2WatchPartyBannerState::~HomeV2WatchPartyBannerState()
{
    // When the view is rebuilt, a new card may be made before the old one goes; the old one must
    // then leave the newer registration alone.
    if (currentBanner() == this)
        currentBanner() = nullptr;
}

QString HomeV2WatchPartyBannerState::title() const
{
    return HomeV2HeroRules::watchPartyTitle(hasParty());
}

QString HomeV2WatchPartyBannerState::subtitle() const
{
    return HomeV2HeroRules::watchPartySubtitle(m_party ? std::optional<QString>(m_party->inviteCode) : std::nullopt);
}

// Serves both the first load and later refreshes. Loading is not switched on again, so a refresh
// leaves the card as it is until the answer comes, and a failed request keeps the party last
// loaded.
QCoro::Task<> HomeV2WatchPartyBannerState::_loadActive()
{
    QPointer<HomeV2WatchPartyBannerState> self(this);
    if (!UserInfoService::isLoggedIn()) {
        m_loading = false;
        Q_EMIT changed();
        co_return;
    }
    try {
        V2WatchPartyService &service = locator().get<V2WatchPartyService>();
        const std::optional<WatchPartyModel> party = co_await service.fetchActive();
        if (!self)
            co_return;
        m_party = party;
    } catch (const std::exception &error) {
        logWarning(QStringLiteral("[Home] watch-party card: the active party did not load: ") + QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    m_loading = false;
    Q_EMIT changed();
}

void HomeV2WatchPartyBannerState::open()
{
    openSheet(m_party);
}

void HomeV2WatchPartyBannerState::openSheet(std::optional<WatchPartyModel> activeParty)
{
    // The entry is looked up on each call and may be absent; the tap is then only logged.
    WatchPartyHomeEntry *entry = findSeam<WatchPartyHomeEntry>();
    if (!entry) {
        logInfo(QStringLiteral("[Home] watch-party button tapped; the party sheet is not part of this build"));
        return;
    }
    entry->openWatchPartyFromHome(std::move(activeParty));
}

HomeV2WatchPartyBannerState *HomeV2WatchPartyBannerState::current()
{
    return currentBanner();
}

void HomeV2WatchPartyBannerState::refreshActive()
{
    if (HomeV2WatchPartyBannerState *banner = currentBanner())
        startDetached(banner->_loadActive(), QStringLiteral("[Home] watch-party card"));
}
