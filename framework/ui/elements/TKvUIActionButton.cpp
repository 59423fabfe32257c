/*
 * Ties a button to one data action of the page form. Outside loading, choosing a type copies that
 * action's texts and shortcut from a throwaway instance; the real action is made later by
 * CreateAction, which registers it with the page, gives it the data source name, binds it to the
 * control and hooks the handlers. That name comes from an ancestor first and from the stored value
 * second. SetupControl supplies the picture and the colours that depend on the type.
 */
#include "framework/ui/elements/TKvUIActionButton.h"

#include "framework/core/KvExceptions.h"
#include "framework/core/KvIntf.h"
#include "framework/core/model/TKvSchema.h"
#include "framework/ui/actions/KvProviderActions.h"
#include "framework/ui/elements/KvPageAction.h"
#include "framework/ui/elements/TKvUIContainer.h"
#include "framework/ui/gui/TkvGUIDataModule.h"
#include "platform/base/KvShortCut.h"
#include "platform/widgets/buttons/KvButton.h"

#include <memory>

QString KvBusinessObjectOfAncestors(const TKvUIElement* element) {
  // The walk starts at the parent, so the element itself is not asked. The first getter met ends
  // it even when its name is empty; one further out is not tried.
  for (TKvUIContainer* p = element ? element->Parent() : nullptr; p; p = p->Parent())
    if (auto* getter = dynamic_cast<IKvBusinessObjectGetter*>(p)) return getter->GetBusinessObjectNameIntf();
  return {};
}

void TKvUIActionButton::SetActionType(KvActions::TKvActionType v) {
  if (v == actionType_) return;
  actionType_ = v;
  TKvSchema* schema = SchemaIfAlive();
  // While a page is read, the caption, hint and shortcut being loaded must win, so the type's
  // standard texts are not put over them.
  const bool loading = IsReading() || (schema && schema->IsLoading());
  if (!loading) {
    // This instance has neither owner nor page link; it is only read for its defaults and is
    // deleted at the end of the block.
    std::unique_ptr<TKvProviderAction> probe(GetActionClass(v)(nullptr, nullptr));
    // An empty caption or shortcut 0 is not written: they stay defaults of the type.
    if (!probe->Caption().isEmpty()) SetCaption(probe->Caption());
    if (!probe->Hint().isEmpty()) SetHint(probe->Hint());
    const TShortCut sc = kvKeySequenceToShortCut(probe->shortcut());
    if (sc != 0) SetShortCut(sc);
  }
  Changed(ectLight);
}

QString TKvUIActionButton::Dataset() const {
  const QString fromParent = KvBusinessObjectOfAncestors(this);
  return fromParent.isEmpty() ? dataset_ : fromParent;
}

void TKvUIActionButton::SetDataset(const QString& v) {
  if (v == dataset_) return;
  dataset_ = v;
  Changed(ectLight);
}

void TKvUIActionButton::Assign(const QObject* source) {
  if (auto* s = qobject_cast<const TKvUIActionButton*>(source)) {
    SetActionType(s->ActionType());
    // Dataset() gives the resolved name, so a name supplied by an ancestor of the source becomes
    // the stored name of the copy.
    SetDataset(s->Dataset());
  }
  TKvUICustomButton::Assign(source);
}

int TKvUIActionButton::ImageOfType(KvActions::TKvActionType type) {
  using namespace KvActions;
  switch (type) {
    case atInsert:
    case atAppend: return 7;
    case atEdit: return 9;
    case atDelete: return 8;
    case atPost:
    case atApplyUpdates: return 6;
    case atRefresh:
    case atRebuild: return 3;
    case atDuplicateRow: return 1;
    default: return -1;
  }
}

bool TKvUIActionButton::SavingType(KvActions::TKvActionType type) {
  return type == KvActions::atPost || type == KvActions::atApplyUpdates || type == KvActions::atPostAndFormClose;
}

void TKvUIActionButton::SetupControl() {
  KvButton* b = Button();
  if (!b) return;
  const int size = KvButton::touchAdjusted(24);
  b->setGlyphSourceSize(QSize(size, size));
  // The type's picture is a fallback, used when neither the control nor the element has an index.
  // For example atEdit gives image 9, while atPostAndFormClose gives -1 and gets no picture,
  // though it still gets the saving colours.
  if (b->imageIndex() == -1 && ImageIndex() == -1) {
    const int image = ImageOfType(actionType_);
    if (image >= 0) b->setGlyph(SvgImage(image));
  }
  TKvUICustomButton::SetupControl();
  if (SavingType(actionType_)) {
    b->setNormalColor(QColor(248, 135, 29));
    b->setDisabledColor(QColor(248, 238, 180));
  }
}

void TKvUIActionButton::CreateAction() {
  QObject* form = GetHostForm();
  // A null form or one that is not a page ends here without an action and without an error; the
  // check for a data source applies to pages alone.
  if (!dynamic_cast<IKvPage*>(form)) return;
  const QString dataset = Dataset();
  if (dataset.isEmpty())
    throw EKvException(QStringLiteral("brak źródła danych dla przycisku [%1]").arg(Caption()));
  // The data action keeps its type's shortcut.
  TKvProviderAction* action = nullptr;
  KvPageAction::Create(
      form, [&] { return action = GetActionClass(actionType_)(nullptr, PageLink()); },
      {Caption(), Hint(), Enabled(), Visible(), ImageIndex(), std::nullopt});
  SetAction(action);
  action->SetDataset(dataset);
  BindActionToControl();
  action->SetAutoCheck(SpeedButtonOptions()->AutoCheck());
  HookHandlers(form, false);
}
