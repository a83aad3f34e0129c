#pragma once

#include <QtGlobal>

// RTF gives lengths in twips, twentieths of a point; the document lays out in pixels at 96 dots
// per inch.
constexpr qreal twipsPerPixel = 15.0;
// Lengths are kept within 22 inches.
constexpr int maxTwips = 31680;
