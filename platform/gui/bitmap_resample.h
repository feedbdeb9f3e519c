// Art for another density: a bitmap resampled by a factor, made the first
// time the editor draws the image at a scale it has no art for.
#pragma once

#include "platform/gui/bitmap.h"

// A new bitmap of source's size times factor (each side rounded, at least
// one pixel) whose density is source's times factor; null for a factor that
// is not finite and above 0 or a result beyond the decoder's limits.
// Shrinking averages the source pixels each new pixel covers (so a film
// strip whose frame edges land on whole pixels keeps its frames apart);
// enlarging interpolates linearly. Colours are mixed weighted by alpha.
CBitmap* ResampleBitmap(const CBitmap& source, double factor);
