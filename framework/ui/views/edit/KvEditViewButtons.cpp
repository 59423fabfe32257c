/*
 * Builds the push buttons beside an editor and decides what a click leads to. Make places the
 * button in the item's row, tries to create a page action for it, and sizes it by kind. When an
 * action exists it is kept in the button's "kvAction" property and becomes the source of the
 * button's text, hint and state; the click handler and FollowEditor both look there first. Script
 * calls go through the item's RoutineName.
 */
#include "framework/ui/views/edit/KvEditViewButtons.h"

#include "framework/core/KvIntf.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/elements/KvPageAction.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/views/TKvEditViewField.h"
#include "framework/ui/views/edit/TKvEditViewItem.h"
#include "platform/widgets/bars/KvPopupMenu.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

namespace {

void callScript(TKvEditViewItem* item, const QString& suffix, QObject* sender, int index) {
  // The item may have been destroyed between the click and this call; the callers pass a guarded
  // pointer's value.
  if (!item) return;
  if (IKvScriptingProvider* sp = KvUiScripting::ProviderOf(item->PageForm()))
    sp->CallFunction(item->RoutineName(suffix), QVariantList{QVariant::fromValue(sender), qint32(index)});
}

// The popup menu of that name the page composed on its form (names without case).
KvPopupMenu* pageMenu(QObject* form, const QString& name) {
  // An empty name must stop here, or it would match the first menu without an object name.
  if (!form || name.isEmpty()) return nullptr;
  for (KvPopupMenu* menu : form->findChildren<KvPopupMenu*>())
    if (menu->objectName().compare(name, Qt::CaseInsensitive) == 0) return menu;
  return nullptr;
}

TKvAction* actionOf(const QPushButton* button) {
  // Gives null when no action was stored, which callers take as "use the button itself".
  return qobject_cast<TKvAction*>(button->property("kvAction").value<QObject*>());
}

// The button shows the action's caption, hint and state.
void bindAction(QPushButton* button, TKvAction* action) {
  auto sync = [button, action] {
    button->setText(action->text());
    button->setToolTip(action->Hint());
    button->setEnabled(action->isEnabled());
    button->setVisible(action->isVisible());
  };
  sync();
  // The button is the context object, so the connection ends with it and `sync` never touches a
  // deleted button.
  QObject::connect(action, &QAction::changed, button, sync);
}

}  // namespace

namespace KvEditViewButtons {

QPushButton* Make(TKvEditViewItem* item, TKvEditButton* def, int index) {
  auto* button = new QPushButton();
  button->setProperty("Tag", index);
  button->setText(def->Caption());
  button->setToolTip(def->Hint());
  button->setEnabled(def->Enabled());
  KvLayoutControlItem* ci = item->Row()->addControl(button, QString(), item->name() + QStringLiteral("_Button%1").arg(index));
  ci->setCaptionVisible(false);
  ci->setAlignVert(KvAlignVert::Center);
  ci->setVisible(def->Visible());

  // A click opens the button's popup menu, else runs its action; the
  // button's own routine only when no action is made for it.
  QPointer<TKvEditViewItem> owner(item);
  // Copied so that the click does not depend on the definition. The menu itself is searched for at
  // click time, so one composed after the button is still found.
  const QString menuName = def->PopupMenu();
  QObject::connect(button, &QPushButton::clicked, button, [owner, button, index, menuName] {
    if (KvPopupMenu* menu = pageMenu(owner ? owner->PageForm() : nullptr, menuName)) {
      // The point (0, height) is the button's lower left corner, so the menu drops down from it.
      menu->popup(button->mapToGlobal(QPoint(0, button->height())));
      return;
    }
    if (TKvAction* action = actionOf(button)) action->Execute();
    else callScript(owner.data(), QStringLiteral("OnButtonClick"), button, index);
  });
  QObject* form = item->PageForm();
  // Gives null where no action can be made; the button then keeps the definition's values set
  // above.
  if (TKvAction* action = KvPageAction::Create(form, [] { return new TKvAction(); },
                                               {def->Caption(), def->Hint(), def->Enabled(), def->Visible(),
                                                def->ImageIndex(), std::nullopt})) {
    action->setObjectName(item->name() + QStringLiteral("_Action%1").arg(index));
    action->setProperty("Tag", index);
    // The handler is stored in the action it refers to, so it holds the action weakly.
    QPointer<TKvAction> weak(action);
    action->SetOnExecute([owner, weak, index](QObject*) {
      callScript(owner.data(), QStringLiteral("OnButtonExecute"), weak.data(), index);
    });
    action->SetOnUpdate([](QObject*) {});
    // The click handler and FollowEditor find the action through this property.
    button->setProperty("kvAction", QVariant::fromValue<QObject*>(action));
    bindAction(button, action);
  }

  // Measured before the kind is applied. A glyph button uses this height as its width too, so a
  // hint of 80 by 24 becomes 24 by 24.
  const int height = button->sizeHint().height();
  int width = button->sizeHint().width();
  switch (def->Kind()) {
    case KvView::bkEllipsis:
      if (button->text().isEmpty()) button->setText(QStringLiteral("…"));
      // Measured again, since the text may just have changed.
      width = button->sizeHint().width();
      break;
    case KvView::bkDown:
      button->setIcon(button->style()->standardIcon(QStyle::SP_ArrowDown));
      width = button->sizeHint().width();
      break;
    case KvView::bkGlyph:
      // Only the glyph, never focused, square.
      button->setText(QString());
      button->setFlat(true);
      button->setFocusPolicy(Qt::NoFocus);
      width = height;
      break;
    case KvView::bkText:
      button->setFlat(true);
      width = button->sizeHint().width();
      break;
  }
  ci->setHeight(height);
  // A measured width of 15 becomes 21, while 40 stays 40.
  ci->setWidth(qMax(kMinWidth, width));
  return button;
}

void FollowEditor(QPushButton* button, const TKvEditButton* def, bool editorUsable) {
  if (!button || !def) return;
  // An enabled definition with DisableWithControl gives a disabled button while the editor is
  // unusable; without that flag the editor's state has no effect.
  const bool enabled = def->Enabled() && (!def->DisableWithControl() || editorUsable);
  // The state goes to the action, whose change signal passes it on. Set on the button alone, it
  // would be overwritten at the next sync.
  if (TKvAction* action = actionOf(button)) action->SetEnabled(enabled);
  else button->setEnabled(enabled);
}

}  // namespace KvEditViewButtons
