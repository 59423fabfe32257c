#pragma once
// Every action a page element makes comes from here: made without an owner,
// it joins the action list of the page form, which owns it wherever its
// control shows it (a button, a bar, a pop-up menu, a tab), so the update
// pump and the shortcuts reach each one; then it takes the element's
// settings. A form that is no page form gets no action.

#include <QtCore/QString>

#include <functional>
#include <optional>

class QObject;
class TKvAction;

struct KvPageActionSettings {
  // An empty caption or hint keeps the one the action's type gives it.
  QString caption;
  QString hint;
  bool enabled = true;
  bool visible = true;
  int imageIndex = -1;
  // No shortcut given: the type's own stays.
  std::optional<int> shortCut;
};

namespace KvPageAction {
// `make` creates the action without owner (a TKvAction, or a data action of
// a type); nullptr when `form` is no page form (then nothing is made).
TKvAction* Create(QObject* form, const std::function<TKvAction*()>& make, const KvPageActionSettings& settings);
}  // namespace KvPageAction
