#include "framework/ui/views/edit/KvEditViewButtons.h"

#include "framework/core/KvIntf.h"
#include "framework/ui/actions/TKvAction.h"
#include "framework/ui/actions/TKvActionList.h"
#include "framework/ui/elements/KvComposedForm.h"
#include "framework/ui/elements/KvUiScripting.h"
#include "framework/ui/views/TKvEditViewField.h"
#include "framework/ui/views/edit/TKvEditViewItem.h"
#include "platform/widgets/layout/KvLayoutItems.h"

#include <QtCore/QPointer>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStyle>

namespace {

void callScript(TKvEditViewItem* item, const QString& suffix, QObject* sender, int index) {
  if (!item) return;
  if (IKvScriptingProvider* sp = KvUiScripting::ProviderOf(KvFormOfComposed(item)))
    sp->CallFunction(item->RoutineName(suffix), QVariantList{QVariant::fromValue(sender), qint32(index)});
}

// The button shows the action's caption, hint and state, and runs it when clicked.
void bindAction(QPushButton* button, TKvAction* action) {
  auto sync = [button, action] {
    button->setText(action->text());
    button->setToolTip(action->Hint());
    button->setEnabled(action->isEnabled());
    button->setVisible(action->isVisible());
  };
  sync();
  QObject::connect(action, &QAction::changed, button, sync);
  QObject::connect(button, &QPushButton::clicked, action, [action] { action->Execute(); });
}

}  // namespace

namespace KvEditViewButtons {

QPushButton* Make(TKvEditViewItem* item, TKvEditButton* def, int index) {
  auto* button = new QPushButton();
  button->setProperty("Tag", index);
  button->setText(def->Caption());
  button->setToolTip(def->Hint());
  button->setEnabled(def->Enabled());
  KvLayoutControlItem* ci = item->addControl(button, QString(), item->name() + QStringLiteral("_Button%1").arg(index));
  ci->setCaptionVisible(false);
  ci->setAlignVert(KvAlignVert::Center);
  ci->setVisible(def->Visible());

  // The button's own click stays in force only when no action is made for it.
  QPointer<TKvEditViewItem> owner(item);
  QObject::connect(button, &QPushButton::clicked, button, [owner, button, index] {
    if (!button->property("kvAction").isValid()) callScript(owner.data(), QStringLiteral("OnButtonClick"), button, index);
  });
  QObject* form = KvFormOfComposed(item);
  if (auto* page = dynamic_cast<IKvPage*>(form)) {
    auto* action = new TKvAction(form);
    action->setObjectName(item->name() + QStringLiteral("_Action%1").arg(index));
    TKvActionList::Join(page->GetPageActionList(), action, qobject_cast<QWidget*>(form));
    action->SetCaption(def->Caption());
    action->SetEnabled(def->Enabled());
    action->SetHint(def->Hint());
    action->SetImageIndex(def->ImageIndex());
    action->SetVisible(def->Visible());
    action->setProperty("Tag", index);
    QPointer<TKvAction> weak(action);
    action->SetOnExecute([owner, weak, index](QObject*) {
      callScript(owner.data(), QStringLiteral("OnButtonExecute"), weak.data(), index);
    });
    action->SetOnUpdate([](QObject*) {});
    button->setProperty("kvAction", QVariant::fromValue<QObject*>(action));
    bindAction(button, action);
  }

  const int height = button->sizeHint().height();
  int width = button->sizeHint().width();
  switch (def->Kind()) {
    case KvView::bkEllipsis:
      if (button->text().isEmpty()) button->setText(QStringLiteral("…"));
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
  ci->setWidth(qMax(kMinWidth, width));
  return button;
}

}  // namespace KvEditViewButtons
