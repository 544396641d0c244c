/*
 * Picks the quota chip's colour and bar, and takes two colours from the app theme.
 */
#include "app/features/feature_ai_assistant/presentation/ai_look.h"

#include "app/config/app_theme.h"

#include <algorithm>

QColor AiLook::primary() { return QColor::fromRgba(AppColors::accent); }

QColor AiLook::error() { return QColor::fromRgba(AppColors::error); }

AiQuotaChipLook AiQuotaChipLook::of(int limit, int remaining, bool isLow, bool isDepleted)
{
    AiQuotaChipLook look;
    // Tested first, so an unlimited quota ignores both flags.
    if (limit == -1)
        look.color = AiLook::primary();
    else if (isDepleted || limit == 0)
        look.color = AiLook::error();
    else if (isLow)
        look.color = AiLook::amber();
    else
        look.color = AiLook::green();
    look.showBar = limit > 0;
    // A zero limit never reaches the division. 50 of 200 gives 0.25; -5 of 200 is clamped to 0.
    if (look.showBar)
        look.barValue = std::clamp(double(remaining) / double(limit), 0.0, 1.0);
    return look;
}
