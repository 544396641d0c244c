/*
 * Keeps the load status of a paged list and gives its footers their texts. Pulling moves the
 * status between idle and can-load, startLoading claims the load, and the loader's result ends it.
 * Each change passes through setStatus, which signals only real changes.
 */
#include "app/core/widgets/load_footer_state.h"

#include <algorithm>

bool LoadFooterState::startLoading()
{
    if (m_status == loading || m_status == noMore)
        return false;
    setStatus(loading);
    return true;
}

// Ignored while loading, after a failure and at the end, so scrolling can't overwrite those
// states.
void LoadFooterState::setPulledPastEnd(bool pulled)
{
    if (m_status == idle && pulled)
        setStatus(canLoad);
    else if (m_status == canLoad && !pulled)
        setStatus(idle);
}

void LoadFooterState::setStatus(Status status)
{
    if (m_status == status)
        return;
    m_status = status;
    Q_EMIT statusChanged();
}

QString LoadFooterTexts::gridLoadingEndedText(int status)
{
    switch (status) {
    case LoadFooterState::loading:
        return QString();
    case LoadFooterState::failed:
        return QStringLiteral("خطا در بارگذاری");
    // Out-of-range numbers land here too, as this footer does not clamp.
    default:
        return QStringLiteral("بیشتر");
    }
}

QString LoadFooterTexts::pullFooterText(int status)
{
    // Clamping makes -1 count as idle and 7 as no more, the case left to the default branch.
    switch (std::clamp(status, int(LoadFooterState::idle), int(LoadFooterState::noMore))) {
    case LoadFooterState::idle:
        return QStringLiteral("برای بیشتر بکشید");
    case LoadFooterState::canLoad:
        return QStringLiteral("رها کنید");
    case LoadFooterState::loading:
        return QString();
    case LoadFooterState::failed:
        return QStringLiteral("خطا");
    default:
        return QStringLiteral("بیشتر نیست");
    }
}
