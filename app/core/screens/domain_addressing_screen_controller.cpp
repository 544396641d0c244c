/*
 * Runs the search for an API base again and again until one can be applied, then hands the user on
 * through StartRoad. Opening the screen and the retry button both reach _attempt, which searches,
 * lets _onResolved continue on success and otherwise ends in showFailure, which arms the next
 * timed attempt. m_busy keeps two attempts from overlapping, and m_retryGeneration decides which
 * sleeping timer may still act. The coroutines can outlive the screen, so each holds a QPointer
 * and tests it after an await before touching members.
 */
#include "app/core/screens/domain_addressing_screen_controller.h"

#include "app/core/screens/start_road.h"
#include "app/core/services/domain_directory.h"
#include "app/core/services/seams_server.h"
#include "platform/clock.h"
#include "toolkit/async.h"

#include <QPointer>

namespace AddressingTexts {
const QString searching = QStringLiteral("در حال جستجوی سرور در دسترس...");
const QString testing = QStringLiteral("در حال آزمایش دامنه‌ها...");
const QString checkingDomain = QStringLiteral("در حال بررسی دامنه ");
const QString offline = QStringLiteral("اتصال اینترنت برقرار نیست. فهرست دامنه‌ها نگه داشته شد.");
const QString unreachable = QStringLiteral("دامنه‌های API در دسترس نیستند. آخرین فهرست دامنه‌ها نگه داشته شد.");
}

DomainAddressingScreenController::DomainAddressingScreenController(QObject *parent)
    : PageController(parent), m_statusText(AddressingTexts::searching)
{
}

DomainAddressingScreenController::~DomainAddressingScreenController()
{
    // Cancels the pending retry.
    ++m_retryGeneration;
}

void DomainAddressingScreenController::onRoute(const RouteEntry &route)
{
    // The route hands over true only for a boolean true.
    m_isFirstLaunch = route.screenArguments.value(QStringLiteral("isFirstLaunch")).toBool();
    Q_EMIT stateChanged();
}

void DomainAddressingScreenController::start()
{
    if (m_started)
        return;
    m_started = true;
    retry();
}

// A pending timer is left alone here: if it fires during this search, _attempt returns at its
// m_busy test, and a failure arms a new one.
void DomainAddressingScreenController::retry()
{
    startDetached(_attempt(true), QStringLiteral("[Addressing] attempt"));
}

void DomainAddressingScreenController::setStatus(const QString &text)
{
    if (m_statusText == text)
        return;
    m_statusText = text;
    Q_EMIT stateChanged();
}

qint64 DomainAddressingScreenController::retryDelayMs(const std::optional<QDateTime> &nextRetryAt,
                                                      const QDateTime &now)
{
    if (!nextRetryAt)
        return 5000;
    // A time 1500 ms ahead gives 1500 and one 1 ms past gives 2000, but a time equal to now gives
    // 0, a retry without waiting.
    const qint64 delay = now.msecsTo(*nextRetryAt);
    return delay < 0 ? 2000 : delay;
}

QCoro::Task<> DomainAddressingScreenController::_attempt(bool manual)
{
    if (m_busy)
        co_return;
    QPointer<DomainAddressingScreenController> self(this);
    m_busy = true;
    m_failed = false;
    // Set directly rather than through setStatus, so one signal announces busy, failed and text
    // together.
    m_statusText = AddressingTexts::testing;
    Q_EMIT stateChanged();

    bool found = false;
    try {
        ApiBaseBootstrap *bases = findSeam<ApiBaseBootstrap>();
        // A missing service throws inside the try, so it ends like a failed search and is retried.
        if (!bases)
            throw std::runtime_error("no API base resolution installed");
        auto progress = [self](int index, int) {
            if (self)
                self->setStatus(AddressingTexts::checkingDomain + QString::number(index));
        };
        found = co_await bases->resolve(m_isFirstLaunch, progress, Abandonment());
    } catch (...) {
        logWarning(QStringLiteral("[Addressing] search failed: ") + describeException(std::current_exception()));
        found = false;
    }
    if (!self)
        co_return;
    // On true the next step is already taken or the screen is gone, so m_busy stays set and no
    // further attempt can start.
    if (found && co_await _onResolved())
        co_return;
    if (!self)
        co_return;
    showFailure(manual);
}

void DomainAddressingScreenController::showFailure(bool manual)
{
    m_busy = false;
    m_failed = true;
    DomainDirectory &directory = locator().get<DomainDirectory>();
    m_statusText = directory.lastOutage() == DomainOutageKind::offline ? AddressingTexts::offline
                                                                        : AddressingTexts::unreachable;
    Q_EMIT stateChanged();
    // The reset must precede _scheduleRetry, which reads nextRetryAt from the same directory.
    if (manual)
        directory.resetBackoff();
    _scheduleRetry();
}

void DomainAddressingScreenController::_scheduleRetry()
{
    // Each arming outdates the earlier ones: a timer armed as 1 wakes, finds 2 and ends without
    // searching.
    const quint64 generation = ++m_retryGeneration;
    const qint64 delay = retryDelayMs(locator().get<DomainDirectory>().nextRetryAt(), Clock::instance().now());
    m_retryArmed = true;
    QPointer<DomainAddressingScreenController> self(this);
    // The lambda takes parameters instead of captures because they are copied into the coroutine's
    // frame, while the lambda object is gone before the delay ends.
    startDetached(
        [](QPointer<DomainAddressingScreenController> screen, quint64 armed, qint64 ms) -> QCoro::Task<> {
            co_await Clock::instance().delay(ms);
            if (!screen || screen->m_retryGeneration != armed)
                co_return;
            screen->m_retryArmed = false;
            co_await screen->_attempt(false);
        }(self, generation, delay),
        QStringLiteral("[Addressing] retry"));
}

QCoro::Task<bool> DomainAddressingScreenController::_onResolved()
{
    QPointer<DomainAddressingScreenController> self(this);
    const StartRoad road(this, [self](const QString &text) {
        if (self)
            self->setStatus(text);
    });
    try {
        // False means that the login page was opened or the screen is gone; both count as handled,
        // so no retry follows.
        if (!co_await StartRoad::applyFoundBase(road))
            co_return true;
    } catch (...) {
        // A base that cannot be applied counts as a failed attempt: the
        // screen shows the failure and retries, never searching for ever.
        logWarning(QStringLiteral("[Addressing] applying the API base failed: ")
                   + describeException(std::current_exception()));
        co_return false;
    }
    if (!self)
        co_return true;
    co_await StartRoad::finish(road, m_isFirstLaunch, StartRoad::Replace::stack);
    co_return true;
}
