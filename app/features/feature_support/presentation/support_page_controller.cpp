/*
 * Runs a support chat: it loads history page by page, takes in polls and socket events, sends
 * messages and pictures, asks for AI replies and hands the talk over to a human. Each server
 * record passes through _syncFlags for the ticket's state and _orderForDisplay for its messages
 * before it reaches the list model. The ids in m_shownIds decide whether a bubble types itself
 * out, so they are updated before new rows are added. start() comes first; in v2 mode the first
 * page then opens the channel and the poll, and onClose() stops both. Coroutines hold a QPointer
 * to the controller and test it after an await before they touch its members.
 */
#include "app/features/feature_support/presentation/support_page_controller.h"

#include "platform/clock.h"
#include "platform/debug_log.h"
#include "toolkit/async.h"
#include "app/core/api/support_socket_client.h"
#include "app/core/config/api_mode.h"
#include "app/core/services/seams_messages.h"
#include "app/core/utils/utils.h"
#include "app/core/widgets/app_dialogs.h"
#include "app/core/widgets/my_snack_bar.h"
#include "app/features/feature_support/domain/support_use_case.h"
#include "app/features/feature_support/presentation/support_picked_image.h"

#include <algorithm>

namespace {
const QString kSendFailed = QStringLiteral("ارسال پیام ناموفق بود.");
const QString kNoConnection = QStringLiteral("اتصال برقرار نشد. دوباره تلاش کنید.");
const QString kEscalateFailed = QStringLiteral("اتصال به پشتیبان انسانی ناموفق بود.");
const QString kPickFailed = QStringLiteral("انتخاب تصویر ناموفق بود.");

// Items with no id or an empty one are left out, so two lists that differ only in such items give
// equal sets. The poll relies on these sets to tell whether anything changed.
QSet<QString> idSetOf(const QList<MessageItem> &items)
{
    QSet<QString> ids;
    for (const MessageItem &item : items) {
        if (item.id && !item.id->isEmpty())
            ids.insert(*item.id);
    }
    return ids;
}
} // namespace

SupportPageController::SupportPageController(std::shared_ptr<SupportUseCase> useCase, QObject *parent)
    : QObject(parent), m_useCase(std::move(useCase))
{
    // The model asks this for its animate flags. It reads m_shownIds at the time of the call, so
    // after that set changes, refreshAnimateFlags() has to run for the rows to follow.
    m_list.setAnimatePredicate([this](const MessageItem &item) {
        return item.id && !item.id->isEmpty() && !m_shownIds.contains(*item.id) && item.isAnimatable();
    });
}

// Closing here covers an owner that never called onClose(). The timers and the channel are stopped
// while the members they use still exist.
SupportPageController::~SupportPageController()
{
    if (!m_closed)
        onClose();
}

QStringList SupportPageController::quickReplies()
{
    return {
        QStringLiteral("اشتراکم فعال نیست"),
        QStringLiteral("پخش نمی‌شود"),
        QStringLiteral("دانلود/ADM مشکل دارد"),
        QStringLiteral("ورود/OTP مشکل دارد"),
        QStringLiteral("ارسال به تلویزیون/Cast"),
    };
}

bool SupportPageController::v2Mode() const { return useV2Api(); }

// The three flags cover the stages of one AI reply: awaited, waiting out the delay, and being
// requested. A ticket handed to a human hides the indicator whatever the flags say.
bool SupportPageController::showTypingIndicator() const
{
    return v2Mode() && !m_escalated && (m_awaitingAiReply || m_aiReplyScheduled || m_generatingReply);
}

// Text of spaces alone does not count, but a picture without text is enough. sendMessageTask()
// applies the same test.
bool SupportPageController::canSend() const
{
    return !m_composer.trimmed().isEmpty() || !m_pendingImagePath.isEmpty();
}

void SupportPageController::setComposerText(const QString &text)
{
    // An unchanged text emits nothing, which keeps a two-way binding with the input field from
    // echoing the same value back and forth.
    if (text == m_composer)
        return;
    m_composer = text;
    _onComposerChanged();
}

void SupportPageController::_onComposerChanged()
{
    if (!m_closed)
        Q_EMIT composerChanged();
}

void SupportPageController::rebuildMessage()
{
    // The typing row is part of the list, so it is brought in line with the flags before the views
    // are told to read again. Code that changes one of those flags has to come through here for
    // the row to follow.
    m_list.setTypingRow(showTypingIndicator());
    Q_EMIT messageChanged();
}

void SupportPageController::showError(const QString &message)
{
    MySnackBar::Options options;
    options.title = QStringLiteral("خطا");
    options.mode = AlertMode::error;
    options.durationMs = 2000;
    MySnackBar::show(message, options);
}

// --- Loading ----------------------------------------------------------------

void SupportPageController::start()
{
    if (m_started || m_closed)
        return;
    m_started = true;
    refreshAgain();
}

// Puts the conversation back to its state before the first page and loads that page again. The
// composer's text and the picked image are kept, so a draft survives a refresh.
void SupportPageController::refreshAgain()
{
    if (m_closed)
        return;
    // A page request still under way compares its own copy of this number after the await and
    // drops its answer if they differ. Without the step, an old page could land in the emptied
    // list.
    ++m_generation;
    m_pageCounter = -1;
    m_list.replaceAll({});
    m_pageStatus = PageStatus::loading;
    m_escalateSuggested = false;
    m_escalated = false;
    m_awaitingAiReply = false;
    m_aiReplyTimer.stop();
    m_aiReplyScheduled = false;
    m_escalateStatus = PageStatus::empty;
    stopPollTimer();
    tearDownSocket();
    m_shownIds.clear();
    rebuildMessage();
    Q_EMIT bannerChanged();
    Q_EMIT composerChanged();
    startDetached(_loadPage(), QStringLiteral("[Support] first page"));
}

void SupportPageController::loadOlder()
{
    // A counter below 0 means no first page was asked for yet. The signal is sent even when
    // nothing is loaded, as the footer would otherwise keep waiting.
    if (m_closed || m_olderInFlight || m_pageCounter < 0) {
        Q_EMIT olderPageFinished();
        return;
    }
    m_olderInFlight = true;
    QPointer<SupportPageController> self(this);
    // The pointer is passed as a parameter, not captured: parameters are copied into the
    // coroutine's frame, while captures live in the lambda object, which is gone once loadOlder()
    // returns.
    auto run = [](QPointer<SupportPageController> controller) -> QCoro::Task<> {
        co_await controller->_loadPage();
        if (!controller)
            co_return;
        controller->m_olderInFlight = false;
        Q_EMIT controller->olderPageFinished();
    };
    startDetached(run(self), QStringLiteral("[Support] older page"));
}

QCoro::Task<> SupportPageController::_loadPage()
{
    // The counter holds the last page asked for, starting at -1. The first call therefore requests
    // page 0 and the next one page 1, and the counter moves before the await.
    const int previous = m_pageCounter;
    m_pageCounter = previous + 1;
    const int generation = m_generation;
    const bool first = previous == -1;
    if (first) {
        m_pageStatus = PageStatus::loading;
        rebuildMessage();
    }
    // The last row is the oldest message held, so its id tells the server where the older page
    // begins. The first page has no anchor.
    std::optional<QString> anchor;
    if (!first && !m_list.items().isEmpty())
        anchor = m_list.items().last().id;

    QPointer<SupportPageController> self(this);
    std::optional<MessageClassModel> record;
    try {
        QCoro::Task<DataState<MessageClassModel>> request = m_useCase->getMessages(previous + 1, anchor);
        const DataState<MessageClassModel> answer = co_await withTimeout(std::move(request), pageTimeoutMs);
        record = answer.data();
    } catch (...) {
        debugLog(QStringLiteral("[Support] page failed: ") + describeException(std::current_exception()));
    }
    // The pointer has to be tested first, because m_closed and m_generation cannot be read once
    // the controller is destroyed.
    if (!self || m_closed || generation != m_generation)
        co_return;

    if (!record) {
        // Only a failed first load with nothing on screen becomes the error state. When messages
        // are already shown, they stay as they are.
        if (first && m_list.items().isEmpty()) {
            m_pageStatus = PageStatus::error;
            rebuildMessage();
        }
        co_return;
    }
    if (first) {
        // The first page counts as history, so all its messages are drawn at once and none types
        // itself out.
        _applyResponse(*record, true, true);
        if (v2Mode()) {
            // The channel is set up on its own, so the page just loaded is shown without waiting
            // for the connection.
            startDetached(_connectSocket(), QStringLiteral("[Support] socket"));
            if (!m_polling)
                startPollTimer();
        }
        _scrollToNewest();
    } else if (record->data.value_or(QList<MessageItem>()).isEmpty()) {
        // An empty older page means there is nothing to add. It is not applied, so the flags and
        // the list stay untouched.
        m_pageStatus = PageStatus::success;
    } else {
        // Older messages are new to the list and could pass for fresh replies. Handing over their
        // ids as already shown stops them from typing out while the user scrolls back.
        _applyResponse(*record, false, false, idSetOf(*record->data));
    }
    rebuildMessage();
    Q_EMIT bannerChanged();
}

QList<MessageItem> SupportPageController::_orderForDisplay(const std::optional<QList<MessageItem>> &list) const
{
    if (!list || list->isEmpty())
        return {};
    QList<MessageItem> ordered = *list;
    // A v2 page is turned round so that its last message becomes row 0: 1, 2, 3 is shown as 3, 2,
    // 1. A legacy page keeps the order it came in.
    if (v2Mode())
        std::reverse(ordered.begin(), ordered.end());
    return ordered;
}

// Overwrites values set locally, such as m_awaitingAiReply. A caller that needs another value has
// to set it after this has run, and it also has to emit the signals, as none is sent here.
void SupportPageController::_syncFlags(const MessageClassModel &r)
{
    m_escalateSuggested = r.escalate_suggested;
    m_escalated = r.escalated;
    m_awaitingAiReply = r.awaiting_ai_reply;
    m_humanAgentSuggestion = r.human_agent_suggestion_en;
}

// With `replace`, or when the list is empty, the record becomes the whole list apart from the
// user's pending copies. Otherwise its unknown messages are added at the oldest end.
void SupportPageController::_applyResponse(const MessageClassModel &r, bool replace, bool historical,
                                           const QSet<QString> &alsoShown)
{
    _syncFlags(r);
    const QList<MessageItem> previous = m_list.items();
    const QList<MessageItem> incoming = _orderForDisplay(r.data);
    // What is shown at once is known before the views meet the messages, so
    // a bubble never starts typing what was already there.
    const bool replacing = replace || previous.isEmpty();
    QList<MessageItem> result;
    QList<MessageItem> older;
    if (replacing) {
        const QSet<QString> ids = idSetOf(incoming);
        for (const MessageItem &item : previous) {
            // A message still being sent is not in the server's page yet, so replacing the list
            // would make it vanish. Kept copies stay in front, at the newest end.
            if (item.isPendingLocal() && !ids.contains(*item.id))
                result.append(item);
        }
        result += incoming;
    } else {
        QSet<QString> ids = idSetOf(previous);
        for (const MessageItem &item : incoming) {
            // Pages can overlap when messages arrive between two requests. A known id is skipped,
            // and ids seen in this page are added to the set, so a repeat within the page is
            // dropped too. Items without an id are kept.
            if (item.id && ids.contains(*item.id))
                continue;
            if (item.id)
                ids.insert(*item.id);
            older.append(item);
        }
        result = previous + older;
    }
    m_shownIds.unite(alsoShown);
    if (historical)
        m_shownIds.unite(idSetOf(result));
    else
        _markNewForAnimation(previous, result);
    if (replacing) {
        m_model = r;
        m_model.data = incoming;
        m_list.replaceAll(result);
    } else {
        m_list.appendOlder(older);
    }
    m_list.refreshAnimateFlags();
    m_pageStatus = result.isEmpty() ? PageStatus::empty : PageStatus::success;
}

// Works by exclusion: an id is marked as shown if it was in the list before or cannot be animated.
// What stays unmarked is new and animatable, and those are the bubbles that type out.
void SupportPageController::_markNewForAnimation(const QList<MessageItem> &previous, const QList<MessageItem> &current)
{
    const QSet<QString> before = idSetOf(previous);
    for (const MessageItem &item : current) {
        if (!item.id || item.id->isEmpty())
            continue;
        if (!before.contains(*item.id) && item.isAnimatable())
            continue;
        m_shownIds.insert(*item.id);
    }
}

// A poll's newest page laid over a list that holds older history too: the
// page's messages replace their copies, new ones join at the newest end
// (after the user's pending copies), and everything older stays.
void SupportPageController::_mergeNewestPage(const MessageClassModel &r, const QList<MessageItem> &incoming)
{
    _syncFlags(r);
    const QList<MessageItem> previous = m_list.items();
    QList<MessageItem> fresh;
    for (const MessageItem &item : incoming) {
        // Replacing a known message in place keeps its row, so the older history below does not
        // move. An item without an id cannot be matched and counts as new.
        const int at = item.id ? m_list.indexOfId(*item.id) : -1;
        if (at >= 0)
            m_list.replaceAt(at, item);
        else
            fresh.append(item);
    }
    // Counts the pending copies at the top; the new messages go in just below them. With two
    // pending, the first new one lands in row 2.
    int head = 0;
    while (head < m_list.items().size() && m_list.items().at(head).isPendingLocal())
        ++head;
    // The finished list is worked out on a copy first, so that the new ids can be judged for
    // animation before the model shows their rows.
    QList<MessageItem> result = m_list.items();
    for (auto it = fresh.crbegin(); it != fresh.crend(); ++it)
        result.insert(head, *it);
    _markNewForAnimation(previous, result);
    // Going backwards while inserting at one fixed row keeps the order: for fresh A, B, first B
    // goes in at head, then A, which pushes B down.
    for (auto it = fresh.crbegin(); it != fresh.crend(); ++it)
        m_list.insertAt(head, *it);
    m_list.refreshAnimateFlags();
    m_pageStatus = m_list.items().isEmpty() ? PageStatus::empty : PageStatus::success;
}

void SupportPageController::startPollTimer()
{
    m_polling = true;
    QPointer<SupportPageController> self(this);
    m_pollTimer.start(pollIntervalMs, [self] {
        if (!self || !self->m_polling)
            return;
        // Each tick sets up the next one before polling, so a slow or failed request does not
        // delay or end the series. An overlap is caught by m_pollInFlight in _poll().
        self->startPollTimer();
        startDetached(self->_poll(), QStringLiteral("[Support] poll"));
    });
}

void SupportPageController::stopPollTimer()
{
    m_polling = false;
    m_pollTimer.stop();
}

QCoro::Task<> SupportPageController::_poll()
{
    // No poll is started while a reply is being generated, since that answer brings the messages
    // itself.
    if (m_closed || !v2Mode() || m_pollInFlight || m_generatingReply)
        co_return;
    m_pollInFlight = true;
    QPointer<SupportPageController> self(this);
    std::optional<MessageClassModel> record;
    try {
        const DataState<MessageClassModel> answer = co_await m_useCase->getMessages(0, std::nullopt);
        record = answer.data();
    } catch (...) {
        debugLog(QStringLiteral("[Support] poll failed: ") + describeException(std::current_exception()));
    }
    if (!self)
        co_return;
    // Cleared on success and failure alike, as both paths meet here. If it stayed set, later polls
    // would return at once.
    m_pollInFlight = false;
    if (!record || m_closed)
        co_return;

    const QList<MessageItem> incoming = _orderForDisplay(record->data);
    const QSet<QString> incomingIds = idSetOf(incoming);
    if (m_pageCounter >= 1) {
        // Older pages are in the list: compare with as many of its newest
        // server messages as the page holds.
        QList<MessageItem> newest;
        for (const MessageItem &item : m_list.items()) {
            if (newest.size() >= incoming.size())
                break;
            if (!item.isLocal())
                newest.append(item);
        }
        // Suppose the list holds 60 server messages and the page 20: only the newest 20 are
        // compared, as the full set could never match. Local copies are passed over because the
        // server does not know their ids.
        if (idSetOf(newest) == incomingIds) {
            _syncFlags(*record);
            Q_EMIT bannerChanged();
        } else {
            _mergeNewestPage(*record, incoming);
            rebuildMessage();
            Q_EMIT bannerChanged();
        }
        co_return;
    }
    // Equal ids mean no new message, so only the flags are taken over and the rows are left alone.
    // A local copy in the list makes the sets differ, and the page is then applied with pending
    // copies kept.
    if (idSetOf(m_list.items()) == incomingIds) {
        _syncFlags(*record);
        Q_EMIT bannerChanged();
        co_return;
    }
    _applyResponse(*record, true);
    // The list now holds the newest page alone, so the next loadOlder() asks for page 1.
    m_pageCounter = 0;
    rebuildMessage();
    Q_EMIT bannerChanged();
}

// --- Real-time channel ------------------------------------------------------

void SupportPageController::tearDownSocket()
{
    if (SupportSocketClient *client = m_socketClient.data()) {
        // The member is cleared before the client is shut down, so nothing reached from dispose()
        // finds a half-closed channel. The signals are cut next, so no late event arrives, and
        // deleteLater() lets a call still running inside the client return first.
        m_socketClient.clear();
        client->disconnect(this);
        client->dispose();
        client->deleteLater();
    }
}

QCoro::Task<> SupportPageController::_connectSocket()
{
    // There is one channel at a time; an earlier client is removed before the new one is stored.
    tearDownSocket();
    auto *client = new SupportSocketClient(this);
    m_socketClient = client;
    connect(client, &SupportSocketClient::messageEvent, this, &SupportPageController::_handleSocketMessage);
    connect(client, &SupportSocketClient::ticketEvent, this, &SupportPageController::_handleSocketTicket);
    QPointer<SupportPageController> self(this);
    QPointer<SupportSocketClient> mine(client);
    try {
        co_await client->connect();
    } catch (...) {
        // Without the channel the poll alone brings new messages.
        debugLog(QStringLiteral("[Support] real-time channel not set up: ")
                 + describeException(std::current_exception()));
        // A refresh may have put another client in place during the await. Only the client that
        // failed here is taken down, never its successor.
        if (self && mine && m_socketClient == mine)
            tearDownSocket();
    }
}

void SupportPageController::_handleSocketMessage(const QVariantMap &payload)
{
    const QVariant message = payload.value(QStringLiteral("message"));
    if (message.typeId() != QMetaType::QVariantMap || m_closed)
        return;
    const MessageItem item = MessageItem::fromJson(message.toMap());
    // The user's own message also comes back over the channel, often while its local copy is still
    // being sent. That copy is removed so the text does not appear twice.
    if (item.from == MessageItem::fromUser) {
        const QString text = item.trimmedText();
        if (!text.isEmpty()) {
            const QList<MessageItem> &items = m_list.items();
            for (int i = 0; i < items.size(); ++i) {
                const MessageItem &candidate = items.at(i);
                if (candidate.isLocal() && candidate.localStatus == SupportLocalSendStatus::sending
                    && candidate.trimmedText() == text) {
                    m_list.removeAt(i);
                    // One event removes one copy: if the same text was sent twice, the second copy
                    // waits for its own event. The loop also has to end here because the list it
                    // walks has just changed.
                    break;
                }
            }
        }
    }
    // The same message may already have come with a poll or a send answer, so a known id is not
    // inserted again.
    if (item.id && m_list.indexOfId(*item.id) >= 0)
        return;
    // With an empty earlier list, only a message that cannot be animated is marked as shown. An
    // animatable one stays unmarked and types out.
    _markNewForAnimation({}, {item});
    m_list.insertNewest(item);
    m_pageStatus = PageStatus::success;
    _scrollToNewest();
    rebuildMessage();
    Q_EMIT composerChanged();
    Q_EMIT bannerChanged();
}

void SupportPageController::_handleSocketTicket(const QVariantMap &payload)
{
    const QVariant ticket = payload.value(QStringLiteral("ticket"));
    if (ticket.typeId() != QMetaType::QVariantMap || m_closed)
        return;
    m_escalated = MessageClassModel::ticketEscalated(ticket);
    // Once a human has the ticket, a reply still waiting for its delay is cancelled. Its flags are
    // cleared as well, since they also feed the typing indicator.
    if (m_escalated) {
        m_escalateSuggested = false;
        m_awaitingAiReply = false;
        m_aiReplyTimer.stop();
        m_aiReplyScheduled = false;
    }
    rebuildMessage();
    Q_EMIT composerChanged();
    Q_EMIT bannerChanged();
}

void SupportPageController::_scrollToNewest()
{
    if (!m_closed)
        Q_EMIT scrollToNewestRequested();
}

bool SupportPageController::shouldAnimate(const QString &id) const
{
    const int at = m_list.indexOfId(id);
    if (at < 0)
        return false;
    const MessageItem &item = m_list.items().at(at);
    return !m_shownIds.contains(id) && item.isAnimatable();
}

void SupportPageController::markAnimationDone(const QString &id)
{
    // A repeated report for one id ends here, so the views are not rebuilt again.
    if (id.isEmpty() || m_shownIds.contains(id))
        return;
    m_shownIds.insert(id);
    m_list.refreshAnimateFlags();
    Q_EMIT messageChanged();
}

// --- Sending ----------------------------------------------------------------

QString SupportPageController::_addOptimisticMessage(const std::optional<QString> &imagePath, const QString &text)
{
    const QDateTime now = Clock::instance().now();
    MessageItem item;
    // The id is the time in milliseconds times 1000, which leaves room to count up. At
    // 1700000000000 ms it ends in 1700000000000000, and if that is taken, the loop tries
    // 1700000000000001.
    item.id = MessageItem::localIdPrefix + QString::number(now.toMSecsSinceEpoch() * 1000);
    // Two copies made within one millisecond still get their own ids.
    while (m_list.indexOfId(*item.id) >= 0)
        item.id = MessageItem::localIdPrefix + QString::number(item.id->mid(6).toLongLong() + 1);
    item.msg = text;
    item.from = MessageItem::fromUser;
    item.time = now.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    item.localStatus = SupportLocalSendStatus::sending;
    item.localImagePath = imagePath;
    m_list.insertNewest(item);
    // The user's own copy is marked as shown from the start, so it appears whole.
    m_shownIds.insert(*item.id);
    m_pageStatus = PageStatus::success;
    _scrollToNewest();
    rebuildMessage();
    Q_EMIT composerChanged();
    return *item.id;
}

void SupportPageController::sendMessage() { startDetached(sendMessageTask(), QStringLiteral("[Support] send")); }

QCoro::Task<> SupportPageController::sendMessageTask()
{
    // Text and image are copied before anything changes, because the composer is emptied before
    // the request is sent and the user may type a new draft during the await.
    const QString text = m_composer.trimmed();
    const QString image = m_pendingImagePath;
    if (m_closed || (text.isEmpty() && image.isEmpty()))
        co_return;
    const QString localId = _addOptimisticMessage(image.isEmpty() ? std::nullopt : std::optional<QString>(image), text);
    m_composer.clear();
    m_pendingImagePath.clear();
    Q_EMIT composerChanged();

    QPointer<SupportPageController> self(this);
    try {
        std::optional<QString> body;
        if (!text.isEmpty())
            body = text;
        QCoro::Task<DataState<MessageClassModel>> request =
            image.isEmpty() ? m_useCase->sendMessage(text) : m_useCase->sendImageMessage(body, image);
        const DataState<MessageClassModel> answer = co_await std::move(request);
        if (!self || m_closed)
            co_return;
        if (const std::optional<MessageClassModel> record = answer.data()) {
            // The answer replaces the list, including any older pages loaded before, so paging
            // starts again from page 0.
            m_pageCounter = 0;
            _applySendResult(localId, *record, !text.isEmpty());
        } else {
            _markFailed(localId);
            showError(kSendFailed);
        }
    } catch (...) {
        if (!self || m_closed)
            co_return;
        _markFailed(localId);
        showError(kNoConnection);
    }
}

// Swaps the local copy for the server's messages. The copy named by localId is dropped, as its
// sending is done, while copies of other messages still pending stay in front.
void SupportPageController::_applySendResult(const QString &localId, const MessageClassModel &r, bool sentText)
{
    _syncFlags(r);
    const QList<MessageItem> previous = m_list.items();
    const QList<MessageItem> incoming = _orderForDisplay(r.data);
    QList<MessageItem> pending;
    for (const MessageItem &item : previous) {
        if (item.isPendingLocal() && item.id != localId)
            pending.append(item);
    }
    const QList<MessageItem> result = pending + incoming;
    _markNewForAnimation(previous, result);
    m_list.replaceAll(result);
    m_pageStatus = m_list.items().isEmpty() ? PageStatus::empty : PageStatus::success;
    _scrollToNewest();
    rebuildMessage();
    Q_EMIT composerChanged();
    Q_EMIT bannerChanged();
    // An AI reply is asked for only when there was text. A picture alone gets none, but a picture
    // with a caption does.
    if (v2Mode() && !r.escalated && sentText)
        _scheduleAiReply();
}

void SupportPageController::_markFailed(const QString &localId)
{
    // The copy may be gone already, for example when the channel brought the server's version
    // before the request failed. There is then nothing to mark.
    const int at = m_list.indexOfId(localId);
    if (at < 0)
        return;
    m_list.replaceAt(at, m_list.items().at(at).withLocalStatus(SupportLocalSendStatus::failed));
    rebuildMessage();
    Q_EMIT composerChanged();
}

void SupportPageController::retryMessage(const QString &id)
{
    startDetached(retryMessageTask(id), QStringLiteral("[Support] retry"));
}

// The id is taken by value because the coroutine can outlive the caller's string across the await.
QCoro::Task<> SupportPageController::retryMessageTask(QString id)
{
    const int at = m_list.indexOfId(id);
    if (m_closed || at < 0 || m_list.items().at(at).localStatus != SupportLocalSendStatus::failed)
        co_return;
    const MessageItem message = m_list.items().at(at);
    const QString text = message.trimmedText();
    const QString path = message.localImagePath.value_or(QString());
    if (text.isEmpty() && path.isEmpty())
        co_return;
    // Setting the row back to sending also blocks a second retry, since only failed rows pass the
    // check above.
    m_list.replaceAt(at, message.withLocalStatus(SupportLocalSendStatus::sending));
    rebuildMessage();

    QPointer<SupportPageController> self(this);
    std::optional<MessageClassModel> record;
    try {
        std::optional<QString> body;
        if (!text.isEmpty())
            body = text;
        QCoro::Task<DataState<MessageClassModel>> request =
            path.isEmpty() ? m_useCase->sendMessage(text) : m_useCase->sendImageMessage(body, path);
        const DataState<MessageClassModel> answer = co_await std::move(request);
        record = answer.data();
    } catch (...) {
    }
    if (!self || m_closed)
        co_return;
    if (record)
        _applySendResult(id, *record, !text.isEmpty());
    else
        _markFailed(id);
}

void SupportPageController::sendQuickReply(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || m_closed)
        return;
    m_composer = trimmed;
    Q_EMIT composerChanged();
    sendMessage();
}

void SupportPageController::_scheduleAiReply()
{
    if (!v2Mode() || m_escalated)
        return;
    // A new message restarts the wait, so quick messages share one reply. With texts applied at 0
    // s and 1.5 s and a delay of 2 s, the request goes out at 3.5 s.
    m_aiReplyTimer.stop();
    m_awaitingAiReply = true;
    m_aiReplyScheduled = true;
    rebuildMessage();
    Q_EMIT composerChanged();
    Q_EMIT bannerChanged();
    QPointer<SupportPageController> self(this);
    m_aiReplyTimer.start(aiReplyDelayMs, [self] {
        if (!self || self->m_closed)
            return;
        self->m_aiReplyScheduled = false;
        startDetached(self->_requestAiReply(), QStringLiteral("[Support] AI reply"));
    });
}

QCoro::Task<> SupportPageController::_requestAiReply()
{
    if (m_closed || !v2Mode() || m_escalated || m_generatingReply) {
        // A due reply skipped: the indicator follows the flags as they are.
        rebuildMessage();
        co_return;
    }
    // Set before the await, this keeps a second reply request and new polls from starting until
    // the answer is in.
    m_generatingReply = true;
    m_aiReplyScheduled = false;
    rebuildMessage();
    Q_EMIT composerChanged();

    QPointer<SupportPageController> self(this);
    std::optional<MessageClassModel> record;
    try {
        const DataState<MessageClassModel> answer = co_await m_useCase->generateReply();
        record = answer.data();
    } catch (...) {
    }
    if (!self)
        co_return;
    // Cleared before the closed check and on failure too, as the flag would otherwise block later
    // replies and polls.
    m_generatingReply = false;
    if (m_closed)
        co_return;
    if (record) {
        m_pageCounter = 0;
        _applyResponse(*record, true);
        // _applyResponse() has just copied this flag from the record. It is cleared afterwards so
        // that the indicator goes away once the reply is in.
        m_awaitingAiReply = false;
        _scrollToNewest();
        rebuildMessage();
        Q_EMIT composerChanged();
        Q_EMIT bannerChanged();
    } else {
        m_awaitingAiReply = false;
        rebuildMessage();
        Q_EMIT composerChanged();
    }
}

void SupportPageController::escalateToHuman() { startDetached(escalateTask(), QStringLiteral("[Support] hand-over")); }

QCoro::Task<> SupportPageController::escalateTask()
{
    if (m_closed || m_escalated || m_escalateStatus == PageStatus::loading)
        co_return;
    // A reply that is due soon is cancelled before the hand-over is requested, so its timer cannot
    // fire during the await.
    m_aiReplyTimer.stop();
    m_aiReplyScheduled = false;
    m_awaitingAiReply = false;
    m_escalateStatus = PageStatus::loading;
    Q_EMIT bannerChanged();
    Q_EMIT composerChanged();

    QPointer<SupportPageController> self(this);
    std::optional<MessageClassModel> record;
    try {
        const DataState<MessageClassModel> answer = co_await m_useCase->escalate();
        record = answer.data();
    } catch (...) {
    }
    if (!self || m_closed)
        co_return;
    if (record) {
        m_pageCounter = 0;
        _applyResponse(*record, true);
        // Has to follow _applyResponse(), which would put the record's value back. m_escalated
        // itself is taken from the record and not set here.
        m_escalateSuggested = false;
        m_escalateStatus = PageStatus::success;
        rebuildMessage();
    } else {
        // Only the loading state blocks a new attempt, so after an error the user can ask again.
        m_escalateStatus = PageStatus::error;
        showError(kEscalateFailed);
    }
    Q_EMIT bannerChanged();
    Q_EMIT composerChanged();
}

// --- Pictures ---------------------------------------------------------------

void SupportPageController::showImageSourceSheet()
{
    startDetached(imageSourceTask(), QStringLiteral("[Support] image source"));
}

QCoro::Task<> SupportPageController::imageSourceTask()
{
    DialogPresenter *dialogs = m_closed ? nullptr : findSeam<DialogPresenter>();
    if (!dialogs)
        co_return;
    QPointer<SupportPageController> self(this);
    QVariantMap properties;
    properties.insert(QStringLiteral("cameraEnabled"), false);
    const QVariant answer = co_await dialogs->showDialog(imageSourceSheet, properties);
    if (!self || m_closed)
        co_return;
    // An answer other than these two, such as the empty one of a closed sheet, picks nothing.
    if (answer.toString() == QLatin1String("gallery"))
        co_await _pickImage(false);
    else if (answer.toString() == QLatin1String("camera"))
        co_await _pickImage(true);
}

void SupportPageController::pickImageFromCamera() { startDetached(_pickImage(true), QStringLiteral("[Support] camera")); }

void SupportPageController::pickImageFromGallery()
{
    startDetached(_pickImage(false), QStringLiteral("[Support] gallery"));
}

// Takes a file through three steps: choose, copy to the cache at a limited size, compress. The
// pending path is set only at the end, so a cancelled or failed pick leaves an earlier picture in
// place.
QCoro::Task<> SupportPageController::_pickImage(bool camera)
{
    // The desktop has no camera to offer: nothing is picked.
    if (camera || m_closed)
        co_return;
    QPointer<SupportPageController> self(this);
    try {
        const FileDialogKinds pictures = FileDialogKinds::pictures();
        const std::optional<QString> picked = co_await pickImageFile(pictures);
        if (!self || !picked)
            co_return;
        const QString copy = co_await copyPickedImageToCache(*picked, pickedImageSide, pickedImageQuality);
        if (!self)
            co_return;
        const std::optional<QString> compressed = co_await Utils::compressImage(copy, compressQuality);
        if (!self || m_closed)
            co_return;
        // If compression gives no result, the cached copy is used as it is.
        m_pendingImagePath = compressed.value_or(copy);
        Q_EMIT composerChanged();
    } catch (...) {
        debugLog(QStringLiteral("[Support] picking failed: ") + describeException(std::current_exception()));
        if (self && !m_closed)
            showError(kPickFailed);
    }
}

void SupportPageController::clearPendingImage()
{
    m_pendingImagePath.clear();
    _onComposerChanged();
}

void SupportPageController::onClose()
{
    // Set first, so coroutines that resume later see it and stop without changing the list.
    // Calling this again finds the timers stopped and no client left.
    m_closed = true;
    stopPollTimer();
    m_aiReplyTimer.stop();
    tearDownSocket();
}
