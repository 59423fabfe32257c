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

// Where the tab-scroll, go and close buttons of a tab bar sit.
enum class KvTabNavigatorPosition { LeftTop, LeftBottom, RightTop, RightBottom };

// Options of a tab bar: one bit each, in this order.
namespace KvTabOption {
enum : unsigned {
  AlwaysShowGoDialogButton = 1u << 0,
  CloseButton = 1u << 1,               // a close button for the current tab beside the arrows
  FixedTabWidthWhenRotated = 1u << 2,  // the tab width also applies to tabs with horizontal text on the side
  GoDialog = 1u << 3,                  // a button that drops down the list of tabs
  Gradient = 1u << 4,
  GradientClientArea = 1u << 5,
  NoArrows = 1u << 6,           // tabs that do not fit are squeezed instead of scrolled
  RedrawOnResize = 1u << 7,
  Sort = 1u << 8,               // tabs shown in the order of their captions
  TopToBottomText = 1u << 9,    // vertical captions read downwards
  UsePageColorForTab = 1u << 10,
};
constexpr unsigned Defaults = AlwaysShowGoDialogButton | Gradient | GradientClientArea | RedrawOnResize;
}  // namespace KvTabOption

enum class KvGroupButtonsAlignment { Left, Right };
