#pragma once
// The push buttons an edit-view field defines beside its editor. On a page
// form (IKvPage) each button runs an action of the page's action list whose
// execution calls "<view>_<field>_OnButtonExecute" (action, button index);
// elsewhere a click calls "<view>_<field>_OnButtonClick" (button, index).
// A button naming a popup menu of the page (PopupMenu) opens that menu under
// itself instead; a button set to DisableWithControl can be pressed only
// while its editor can be changed.

class QPushButton;
class TKvEditButton;
class TKvEditViewItem;

namespace KvEditViewButtons {

// The narrowest push button.
inline constexpr int kMinWidth = 21;

// Makes the button for the definition at `index`, in its own layout item of
// the item's group (caption hidden, centred vertically).
QPushButton* Make(TKvEditViewItem* item, TKvEditButton* definition, int index);

// Enables the button as its definition says, and for DisableWithControl only
// while `editorUsable` (the editor is enabled and editable).
void FollowEditor(QPushButton* button, const TKvEditButton* definition, bool editorUsable);

}  // namespace KvEditViewButtons
