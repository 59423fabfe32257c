#pragma once
// Settings of bar items and their links.

enum class KvBarItemAlign { Left, Center, Right, Client };
enum class KvBarItemPosition { BeginsNewRow, BeginsNewColumn, ContinuesRow };
enum class KvBarPaintStyle { Standard, Caption, CaptionInMenu, CaptionGlyph };
enum class KvBarMenuItemSize { Normal, Large };
