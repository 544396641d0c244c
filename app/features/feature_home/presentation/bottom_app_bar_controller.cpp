#include "app/features/feature_home/presentation/bottom_app_bar_controller.h"

void BottomAppBarController::setIsCompact(bool compact)
{
    if (m_isCompact == compact)
        return;
    m_isCompact = compact;
    Q_EMIT isCompactChanged();
}

void BottomAppBarController::selectTab(int index)
{
    if (index == m_selectedTab)
        return;
    m_selectedTab = index;
    Q_EMIT selectedTabChanged();
}
