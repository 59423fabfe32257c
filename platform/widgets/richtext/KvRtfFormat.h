#pragma once
// Units shared by the RTF reader and writer: RTF measures in twips (1/20
// point), the document in pixels of 96 per inch, so one pixel is 15 twips.

#include <cmath>

namespace KvRtfFormat {
inline double twipsToPx(int twips) { return twips / 15.0; }
inline int pxToTwips(double px) { return static_cast<int>(std::lround(px * 15.0)); }
}  // namespace KvRtfFormat
