#pragma once
// Composing helpers every element kind uses, so that any kind composes into
// any owner it may meet:
// - a windowed control (toolbar, page control, panel) composed into a layout
//   group goes into a control item of that group, caption hidden, client
//   aligned both ways; composed into a widget it becomes a child of it;
// - a windowed container (tab sheet, group-box panel) hosts a layout control
//   of its own, root group hidden, and composes its children into that group,
//   since buttons, rows, labels and views compose only into layout groups.
// Composed objects may share names; lookups by name go through the element
// tree (TKvUIElement::FindElement), never through widget names.

class KvLayoutControlItem;
class KvLayoutGroup;
class QObject;
class QWidget;

namespace KvCompose {

// Puts control where owner says. Returns the control item made in a layout
// group, nullptr when owner is a widget (or neither, which leaves control alone).
KvLayoutControlItem* PlaceWindowed(QWidget* control, QObject* owner);

// The widget a windowed control composed for owner belongs to: owner itself
// when it is a widget, the widget that holds the layout control when owner is
// a layout item; nullptr otherwise.
QWidget* WindowedOwner(QObject* owner);

// The layout group children of host compose into: made on first use (a layout
// control filling host, its root group hidden and borderless), found after.
KvLayoutGroup* HostLayout(QWidget* host);

}  // namespace KvCompose
