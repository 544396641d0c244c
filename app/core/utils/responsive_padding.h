#pragma once

// The side margin of the catalogue pages' blocks: 24 on a window wider than
// 600, else 16.
double responsiveHorizontalPadding(double width);
