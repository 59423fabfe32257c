#pragma once

// Enumerations of the layout control: alignment, caption placement, direction and tabs.

enum class KvAlignHorz { Left, Center, Right, Client, ParentManaged };
enum class KvAlignVert { Top, Center, Bottom, Client, ParentManaged };

// Where an item's caption sits relative to its control (for groups: to the content).
enum class KvCaptionLayout { Left, Top, Right, Bottom };

// Text alignment of a caption inside the room it gets.
enum class KvTextAlign { Left, Right, Center };
enum class KvTextAlignVert { Top, Center, Bottom };

enum class KvLayoutDirection { Horizontal, Vertical, Tabbed };

enum class KvTabPosition { Top, Bottom, Left, Right };

// Which tabs show a close button.
enum class KvCloseButtonMode { None, ActiveTab, EveryTab, ActiveAndHoverTabs };

enum class KvGroupButtonsAlignment { Left, Right };
