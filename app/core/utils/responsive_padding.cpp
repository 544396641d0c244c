/*
 * Picks the side padding by width; exactly 600 still gives 16.
 */
#include "app/core/utils/responsive_padding.h"

double responsiveHorizontalPadding(double width) { return width > 600 ? 24 : 16; }
