/*
 * Gathers the theme's text styles into one value for C++ callers.
 */
#include "app/core/design_system/ds_typography.h"

DsTypography::Styles DsTypography::of()
{
    const TextTheme &t = AppTheme::textTheme();
    // Filled by position: the order must match the fields of Styles.
    return Styles{t.titleLarge, t.titleMedium, t.bodyMedium, t.bodySmall, t.labelLarge, t.labelMedium};
}
