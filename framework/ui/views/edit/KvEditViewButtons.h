#pragma once
// The push buttons an edit-view field defines beside its editor. On a page
// form (IKvPage) each button runs an action of the page's action list whose
// execution calls "<view>_<field>_OnButtonExecute" (action, button index);
// elsewhere a click calls "<view>_<field>_OnButtonClick" (button, index).

class QPushButton;
class TKvEditButton;
class TKvEditViewItem;

namespace KvEditViewButtons {

// The narrowest push button.
inline constexpr int kMinWidth = 21;

// Makes the button for the definition at `index`, in its own layout item of
// the item's group (caption hidden, centred vertically).
QPushButton* Make(TKvEditViewItem* item, TKvEditButton* definition, int index);

}  // namespace KvEditViewButtons
