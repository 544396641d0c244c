/*
 * Runs the entry sheet's create flow: make the room, ask about guest controls, close the sheet,
 * open the lobby. The session controller does the requests and outlives the sheet, so the flow
 * keeps a local pointer to it and a QPointer to the sheet, which it tests after an await before
 * touching members. Busy blocks a second create, the join button and a change of visibility.
 */
#include "app/features/feature_watch_party/presentation/watch_party_entry_sheet_state.h"

#include "toolkit/async.h"
#include "app/features/feature_watch_party/data/watch_party_error_message.h"
#include "app/features/feature_watch_party/presentation/watch_party_controller.h"
#include "app/features/feature_watch_party/presentation/watch_party_entry.h"

#include <QPointer>

namespace {
const QString kCreateFailedText = QStringLiteral("ایجاد اتاق انجام نشد. دوباره تلاش کنید.");

void dropLeftoverLoading(WatchPartyController *session)
{
    if (session && session->isLoading())
        session->clearLoading();
}
} // namespace

WatchPartyEntrySheetState::WatchPartyEntrySheetState(QObject *parent)
    : QObject(parent), _ctrl(ensureWatchPartyController())
{
}

void WatchPartyEntrySheetState::setInitialPublic(bool value)
{
    // Both values are compared, so setting the same initial value again still resets a choice the
    // user has changed: initial false, chosen true, set false gives false. During a create the
    // choice stays, because setIsPublic refuses while busy.
    if (m_initialPublic == value && m_isPublic == value)
        return;
    m_initialPublic = value;
    Q_EMIT contentChanged();
    setIsPublic(value);
}

void WatchPartyEntrySheetState::setIsPublic(bool value)
{
    if (m_isPublic == value || m_busy)
        return;
    m_isPublic = value;
    Q_EMIT isPublicChanged();
}

void WatchPartyEntrySheetState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

void WatchPartyEntrySheetState::setErrorText(const QString &text)
{
    if (m_errorText == text)
        return;
    m_errorText = text;
    Q_EMIT errorTextChanged();
}

void WatchPartyEntrySheetState::createRoom()
{
    startDetached(_createRoomAndOpenLobby(), QStringLiteral("[WatchParty] create room"));
}

void WatchPartyEntrySheetState::joinByCode()
{
    if (m_busy)
        return;
    Q_EMIT closeRequested();
    openWatchPartyJoinPage();
}

QCoro::Task<> WatchPartyEntrySheetState::_createRoomAndOpenLobby()
{
    // No await lies between this test and setBusy, so a second tap cannot start another room.
    if (m_busy)
        co_return;
    setBusy(true);
    setErrorText(QString());
    // The sheet may close at any await; what outlives it is kept in locals.
    QPointer<WatchPartyEntrySheetState> mounted(this);
    WatchPartyController *const session = _ctrl;
    try {
        const QString visibility = m_isPublic ? QStringLiteral("public") : QStringLiteral("private");
        std::optional<WatchPartyModel> party = co_await session->createParty(m_contentId, m_contentType, visibility);
        if (!mounted) {
            dropLeftoverLoading(session);
            co_return;
        }
        if (party && !party->id.isEmpty()) {
            const bool accepted = co_await showGuestControlsPrompt();
            // An answer that arrives after the sheet has gone sends no request.
            if (accepted && mounted) {
                co_await session->setGuestControls();
                // The session's copy may have changed during the call, so the lobby gets that one;
                // if the session holds no party any more, the created one is kept.
                if (session->currentParty())
                    party = session->currentParty();
            }
            if (!mounted) {
                dropLeftoverLoading(session);
                co_return;
            }
            const WatchPartyModel opened = *party;
            // Closing may destroy this object, which is why the party was copied before and
            // mounted is tested again before busy is cleared.
            Q_EMIT closeRequested();
            dropLeftoverLoading(session);
            // The sheet is closing: only locals from here on.
            openWatchPartyLobby(opened);
            if (mounted)
                setBusy(false);
            co_return;
        }
        // createParty reports failure by an empty result, not by throwing, so the reason is taken
        // from the session; the fixed text stands in when it has none.
        setErrorText(session->takeLastError().value_or(kCreateFailedText));
    } catch (...) {
        const QString message = watchPartyErrorMessage(std::current_exception());
        if (mounted)
            setErrorText(message);
    }
    if (mounted)
        setBusy(false);
    dropLeftoverLoading(session);
}
