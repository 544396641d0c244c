/*
 * Backs the watch-history page: its texts count the cards in m_cards, and its actions find a card
 * there by index. The sign-in state is read once, at construction. A removal does not touch
 * m_cards; it deletes from the record store and then has the home controller reload its local
 * lists.
 */
#include "app/features/feature_home/presentation/last_player_screen_controller.h"

#include "app/core/config/api_mode.h"
#include "app/core/data/records/dictionary_database_helper.h"
#include "app/core/services/user_info_service.h"
#include "app/features/feature_home/presentation/home_page_controller.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "toolkit/controller_registry.h"
#include "toolkit/service_registry.h"

// m_loggedIn is set before the body runs, which relies on it. Nothing is loaded when the home
// controller is not registered, already has rows or nobody is signed in.
LastPlayerScreenController::LastPlayerScreenController(QObject *parent)
    : PageController(parent), m_loggedIn(UserInfoService::isLoggedIn())
{
    // Opened before the home ever loaded (a link, the start route), the
    // home's history rows are read now; the cards follow when they arrive.
    if (HomePageController *home = ControllerRegistry::instance().find<HomePageController>();
        home && home->historyRows().isEmpty() && m_loggedIn)
        startDetached(home->hasDataInLocalStorage(), QStringLiteral("hasDataInLocalStorage"));
}

QString LastPlayerScreenController::summaryTitle() const
{
    return QStringLiteral("%1 عنوان در حال تماشا").arg(m_cards.count());
}

QString LastPlayerScreenController::summaryPill() const { return QStringLiteral("%1 مورد").arg(m_cards.count()); }

void LastPlayerScreenController::open(int index) const
{
    // An index without a card is ignored.
    if (const std::optional<HistoryCard> card = m_cards.cardOf(index))
        openHistoryTitle(m_cards.rowOf(index), *card, useV2Api());
}

void LastPlayerScreenController::remove(int index)
{
    startDetached(removeCard(index), QStringLiteral("removeHistory"));
}

QCoro::Task<> LastPlayerScreenController::removeCard(int index)
{
    const std::optional<HistoryCard> card = m_cards.cardOf(index);
    if (!card)
        co_return;
    // The removal goes by tag, since indexes can shift while the coroutine is suspended.
    const QString tag = card->tag;
    // The shared pointer keeps the helper alive across the await below.
    std::shared_ptr<DictionaryDataBaseHelper> db = locator().find<DictionaryDataBaseHelper>()
                                                       ? locator().getShared<DictionaryDataBaseHelper>()
                                                       : nullptr;
    if (!db) {
        logWarning(QStringLiteral("[History] no record store: nothing removed"));
        co_return;
    }
    co_await db->removeHistory(tag);
    // Looked up only after the removal has finished, so the pointer is fresh and the reload no
    // longer finds the removed rows.
    if (HomePageController *home = ControllerRegistry::instance().find<HomePageController>())
        co_await home->hasDataInLocalStorage();
}
